// Command values: words, 32-bit integers, clock bases and fractional seconds.

#include "driver/values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Feeds command text to splitWords and to the number, clock and seconds parsers, and compares the
// results with values worked out by hand. The parsers run through tables that pair a text with an
// optional int, where nullopt means the text must be refused. splitWords fills an array owned by
// the caller and returns how many slots it used, so its checks look at both.
TEST(CommandValues, WordsSplitAtEveryBlankKind) {
    std::string_view words[4];
    // Blanks that follow each other, such as the space and form feed before 5, yield no empty
    // word. ASSERT ends the test on a wrong count, before slots that were not filled are read.
    ASSERT_EQ(splitWords(" level\t40 \f5\r\n0 ", words, 4), 4u);
    EXPECT_EQ(words[0], "level");
    EXPECT_EQ(words[1], "40");
    EXPECT_EQ(words[2], "5");
    EXPECT_EQ(words[3], "0");
    // Stops at the room given; a vertical tab is no separator.
    EXPECT_EQ(splitWords("a b c d e", words, 2), 2u);
    EXPECT_EQ(words[1], "b");
    EXPECT_EQ(splitWords("st\v5", words, 4), 1u);
    EXPECT_EQ(splitWords("", words, 4), 0u);
    EXPECT_EQ(splitWords(" \t ", words, 4), 0u);
}

TEST(CommandValues, Int32) {
    // The smallest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit
    // int. One step past either limit is refused, not wrapped.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {"5x", std::nullopt},
        {"1.5", std::nullopt},
        {"--5", std::nullopt},
        {" 5", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseInt32(text), expected) << text;
}

TEST(CommandValues, BaseInMinutesOrMinutesAndSeconds) {
    // 5:30 gives 5 * 60000 + 30 * 1000 = 330000. Seconds may reach 60: 35791:60 is 2147460000 +
    // 60000, the same product as 35792 minutes.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"5", 300000},
        {"0:30", 30000},
        {"5:30", 330000},
        {"0", 0},
        {"2:", std::nullopt},
        {":30", std::nullopt},
        {"1:2:3", std::nullopt},
        {"x", std::nullopt},
        {"1.5", std::nullopt},
        // 32-bit products wrap: 35792 minutes are 2147520000 ms.
        {"35792", 2147520000 - 4294967296LL},
        {"35791:60", 2147520000 - 4294967296LL},
        {"-1", -60000},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseBaseMillis(text), expected) << text;
}

TEST(CommandValues, SecondsWithAFractionToTheMillisecond) {
    // Digits past the third are cut, not rounded, so 1.2345 gives 1234. The whole seconds must fit
    // 32 bits by themselves: 2147483648 is refused, while 2147484 is accepted and only its product
    // wraps.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"0", 0},
        {"12", 12000},
        {"0.1", 100},
        {"2.25", 2250},
        {"1.2345", 1234},
        {"0.0009", 0},
        {"-0.5", -500},
        {"-3", -3000},
        // 2147484 s are 2147484000 ms, which wraps.
        {"2147484", 2147484000 - 4294967296LL},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,5", std::nullopt},
        {"", std::nullopt},
        {"2147483648", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseSecondsMillis(text), expected) << text;
}

}  // namespace
}  // namespace kestrova

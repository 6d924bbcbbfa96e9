// Splitting the input into lines.

#include "driver/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Collects lines until the first result other than LINE, so END stops it and so would TOO_LONG;
// the inputs here are all short. A last piece without a terminator still counts, as "d" does
// below.
std::vector<std::string> allLines(const std::string& input) {
    std::istringstream in(input);
    LineReader reader(in);
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line) == LineReader::Result::LINE) lines.push_back(line);
    return lines;
}

TEST(LineReader, EndsLinesAtLfCrLfAndLoneCr) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(allLines("a\nb\r\nc\rd"), (Lines{"a", "b", "c", "d"}));
    // Blank lines are lines; "\n\r" is two line ends, "\r\n" one.
    EXPECT_EQ(allLines("\n\r\n\r\r\n\n\r"), (Lines{"", "", "", "", "", ""}));
    // The first CR ends "x"; the second pairs with the LF as one end, which leaves a single blank
    // line before "y".
    EXPECT_EQ(allLines("x\r\r\ny"), (Lines{"x", "", "y"}));
    // Only the terminator goes: blanks and other control bytes stay.
    EXPECT_EQ(allLines(" post\t\f\n"), (Lines{" post\t\f"}));
    // The explicit lengths keep the NUL inside the strings; built from the bare literal, they
    // would stop at "a".
    EXPECT_EQ(allLines(std::string("a\0b\n", 4)), (Lines{std::string("a\0b", 3)}));
    EXPECT_EQ(allLines(""), Lines{});
    EXPECT_EQ(allLines("\r"), (Lines{""}));
}

TEST(LineReader, LongLinesAreCutAndTheirRestDropped) {
    const std::string longLine(LineReader::MAX_LINE_LENGTH + 1000, 'y');
    std::istringstream in(longLine + "\r\nnext\n" + std::string(LineReader::MAX_LINE_LENGTH, 'z') + "\n");
    LineReader reader(in);
    std::string line;
    // A cut line still hands over its first MAX_LINE_LENGTH characters. The rest goes with its CR
    // LF, so the following call starts cleanly at "next".
    ASSERT_EQ(reader.next(line), LineReader::Result::TOO_LONG);
    EXPECT_EQ(line, longLine.substr(0, LineReader::MAX_LINE_LENGTH));
    ASSERT_EQ(reader.next(line), LineReader::Result::LINE);
    EXPECT_EQ(line, "next");
    // Exactly the limit still fits.
    ASSERT_EQ(reader.next(line), LineReader::Result::LINE);
    EXPECT_EQ(line.size(), LineReader::MAX_LINE_LENGTH);
    EXPECT_EQ(reader.next(line), LineReader::Result::END);
    EXPECT_EQ(reader.next(line), LineReader::Result::END);
}

}  // namespace
}  // namespace kestrova

// The reading thread: every line reaches the command loop in order, the
// watcher sees each as it arrives, and nothing is read past the last line.

#include "driver/input_queue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(InputQueue, HandsOverEveryLineInOrderThenTheEnd) {
    std::string input;
    std::vector<std::string> expected;
    for (int i = 0; i < 2000; ++i) {
        expected.push_back("line " + std::to_string(i));
        input += expected.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
    }
    std::istringstream in("first\r\n" + input + "last");
    LineReader reader(in);
    std::string line;
    // The first line read before the queue, as the protocol choice does.
    ASSERT_EQ(reader.next(line), LineReader::Result::LINE);
    EXPECT_EQ(line, "first");
    expected.push_back("last");

    std::vector<std::string> watched;
    int endsWatched = 0;
    InputQueue queue(reader, [&](LineReader::Result kind, const std::string& text) {
        if (kind == LineReader::Result::END) {
            ++endsWatched;
        } else {
            watched.push_back(text);
        }
        return true;
    });
    std::vector<std::string> got;
    while (queue.next(line) == LineReader::Result::LINE) got.push_back(line);
    EXPECT_EQ(got, expected);
    // Past the end it stays at the end.
    EXPECT_EQ(queue.next(line), LineReader::Result::END);
    EXPECT_EQ(watched, expected);
    // The watcher hears of the end too, once.
    EXPECT_EQ(endsWatched, 1);
}

TEST(InputQueue, ReadsNothingAfterTheLastLine) {
    std::istringstream in("isready\nquit\nafter\n");
    LineReader reader(in);
    std::string line;
    {
        InputQueue queue(reader, [](LineReader::Result, const std::string& text) { return text != "quit"; });
        ASSERT_EQ(queue.next(line), LineReader::Result::LINE);
        EXPECT_EQ(line, "isready");
        ASSERT_EQ(queue.next(line), LineReader::Result::LINE);
        EXPECT_EQ(line, "quit");
        // A loop that went on past it would find the end, not wait.
        EXPECT_EQ(queue.next(line), LineReader::Result::END);
    }
    ASSERT_EQ(reader.next(line), LineReader::Result::LINE);
    EXPECT_EQ(line, "after");
}

}  // namespace
}  // namespace kestrova

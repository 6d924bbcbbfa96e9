// The terminal session shown in the README, typed into the built engine:
// the engine must answer what the README shows, except for the centiseconds
// of the thinking lines and the book's random reply after "new".

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_process.h"

namespace kestrova::testing {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

// The indented block that starts with "$ ./build/kestrova", unindented.
std::vector<std::string> readmeSession() {
    std::ifstream readme(KESTROVA_SOURCE_DIR "/README.md");
    std::vector<std::string> block;
    bool inBlock = false;
    for (std::string line; std::getline(readme, line);) {
        if (!inBlock) {
            inBlock = line == "    $ ./build/kestrova";
            continue;
        }
        if (!line.empty() && line.rfind("    ", 0) != 0) break;
        block.push_back(line.empty() ? line : line.substr(4));
    }
    while (!block.empty() && block.back().empty()) block.pop_back();
    return block;
}

bool isMoveLine(const std::string& line) {
    return line.size() == 9 && line.rfind("move ", 0) == 0 && line[5] >= 'a' && line[5] <= 'h' &&
           line[6] >= '1' && line[6] <= '8' && line[7] >= 'a' && line[7] <= 'h' && line[8] >= '1' && line[8] <= '8';
}

// A thinking line without its third field, the centiseconds.
std::string withoutTime(const std::string& line) {
    if (line.empty() || line[0] < '0' || line[0] > '9') return line;
    const std::size_t second = line.find(' ', line.find(' ') + 1);
    const std::size_t third = second == std::string::npos ? second : line.find(' ', second + 1);
    if (third == std::string::npos) return line;
    return line.substr(0, second) + line.substr(third);
}

TEST(ReadmeExample, TheEngineAnswersWhatTheReadmeShows) {
    const std::vector<std::string> session = readmeSession();
    ASSERT_GT(session.size(), 10u) << "no terminal session found in README.md";

    // Typed as a person types: each line once the answers shown before it
    // have come.
    EngineProcess engine;
    std::string input;
    std::vector<std::string> expected;
    std::vector<std::string> actual;
    // Index into expected of the first line after "new": the book's answers.
    std::size_t bookFrom = SIZE_MAX;
    for (const std::string& line : session) {
        if (line.rfind("> ", 0) == 0) {
            while (actual.size() < expected.size()) {
                const std::optional<std::string> answer = engine.readLine(120000);
                ASSERT_TRUE(answer) << "no answer before " << line;
                actual.push_back(*answer);
            }
            input += line.substr(2) + "\n";
            ASSERT_TRUE(engine.send(line.substr(2)));
            if (line == "> new") bookFrom = expected.size();
        } else {
            expected.push_back(line);
        }
    }
    ASSERT_NE(input.find("quit\n"), std::string::npos) << "the session should end with quit";
    const std::optional<std::string> rest = engine.exchange("", 120000);
    ASSERT_TRUE(rest);
    for (const std::string& line : split(*rest, '\n')) actual.push_back(line);
    ASSERT_EQ(actual.size(), expected.size()) << input;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1) + " of the engine's output");
        if (i >= bookFrom && isMoveLine(expected[i])) {
            EXPECT_TRUE(isMoveLine(actual[i])) << actual[i];
        } else {
            EXPECT_EQ(withoutTime(actual[i]), withoutTime(expected[i]));
        }
    }
}

}  // namespace
}  // namespace kestrova::testing

// Every session the README and the man page show, typed into the built
// engine as a person types it: each line once the answers shown before it
// have come. The engine must answer what the page shows, except what the
// page says may vary: the centiseconds and the speed of the thinking lines,
// the book's replies after "new", the move a "stop" ends on and the
// progress figures of "stat01". A "..." stands for any lines, and "(the six
// banner lines)" and "(the id and option lines)" for those lines. The
// command lines they show run too.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_process.h"

namespace kestrova::testing {
namespace {

struct Step {
    enum Kind { TYPE, EXPECT, SKIP, BANNER_LINES, OPTION_LINES } kind;
    std::string text;
};

struct Example {
    std::string where;
    std::vector<std::string> arguments;
    std::vector<Step> steps;
};

std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

Step stepOf(const std::string& line) {
    if (startsWith(line, "> ")) return {Step::TYPE, line.substr(2)};
    if (line == "...") return {Step::SKIP, ""};
    if (line == "(the six banner lines)") return {Step::BANNER_LINES, ""};
    if (line == "(the id and option lines)") return {Step::OPTION_LINES, ""};
    return {Step::EXPECT, line};
}

// The indented blocks of the README that start the engine ("    $
// ./build/kestrova [ARGUMENTS]"), unindented.
std::vector<Example> readmeExamples() {
    std::ifstream readme(KESTROVA_SOURCE_DIR "/README.md");
    std::vector<Example> examples;
    bool inBlock = false;
    int number = 0;
    for (std::string line; std::getline(readme, line);) {
        if (startsWith(line, "    $ ./build/kestrova")) {
            std::vector<std::string> words = wordsOf(line);
            examples.push_back({"README session " + std::to_string(++number),
                                std::vector<std::string>(words.begin() + 2, words.end()), {}});
            inBlock = true;
            continue;
        }
        if (!inBlock) continue;
        if (!line.empty() && !startsWith(line, "    ")) {
            inBlock = false;
            continue;
        }
        examples.back().steps.push_back(stepOf(line.empty() ? line : line.substr(4)));
    }
    for (Example& example : examples) {
        while (!example.steps.empty() && example.steps.back().kind == Step::EXPECT && example.steps.back().text.empty())
            example.steps.pop_back();
    }
    return examples;
}

// The man page's unfilled blocks with typed lines in them, after the banner
// the page leaves out; "\-" is a plain "-" there.
std::vector<Example> manExamples() {
    std::ifstream page(KESTROVA_SOURCE_DIR "/doc/kestrova.6.in");
    std::vector<Example> examples;
    std::vector<Step> block;
    bool inBlock = false;
    bool typed = false;
    for (std::string line; std::getline(page, line);) {
        if (line == ".nf") {
            inBlock = true;
            typed = false;
            block = {{Step::BANNER_LINES, ""}};
            continue;
        }
        if (line == ".fi") {
            if (inBlock && typed) examples.push_back({"man page session " + std::to_string(examples.size() + 1), {}, block});
            inBlock = false;
            continue;
        }
        if (!inBlock) continue;
        std::string plain;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') continue;
            plain += line[i];
        }
        line = plain;
        typed = typed || startsWith(line, "> ");
        block.push_back(stepOf(line));
    }
    return examples;
}

bool isMove(const std::string& word) {
    return (word.size() == 4 || word.size() == 5) && word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' &&
           word[1] <= '8' && word[2] >= 'a' && word[2] <= 'h' && word[3] >= '1' && word[3] <= '8';
}

bool isNumber(const std::string& word) {
    return !word.empty() && word.find_first_not_of("-0123456789") == std::string::npos;
}

// An XBoard thinking line: depth, score, centiseconds, nodes, moves.
bool isThinking(const std::vector<std::string>& w) {
    return w.size() >= 4 && isNumber(w[0]) && isNumber(w[1]) && isNumber(w[2]) && isNumber(w[3]);
}

// The line without what varies from run to run: the centiseconds of a
// thinking line, the speed and time of an info line.
std::string withoutTime(const std::string& line) {
    std::vector<std::string> w = wordsOf(line);
    if (isThinking(w)) {
        w.erase(w.begin() + 2);
    } else if (!w.empty() && w[0] == "info") {
        for (std::size_t i = 0; i + 1 < w.size();) {
            if (w[i] == "nps" || w[i] == "time") {
                w.erase(w.begin() + static_cast<std::ptrdiff_t>(i), w.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            } else {
                ++i;
            }
        }
    }
    std::string text;
    for (const std::string& word : w) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

// "bestmove M [ponder M]" or "move M", as a shape.
bool isAnswer(const std::vector<std::string>& w, const std::string& word) {
    if (w.size() < 2 || w[0] != word || !isMove(w[1])) return false;
    return w.size() == 2 || (w.size() == 4 && w[2] == "ponder" && isMove(w[3]));
}

struct State {
    bool book = false;     // "new" came: the book answers
    bool stopped = false;  // "stop" came: the move is the last finished depth's
};

bool matches(const std::string& expected, const std::string& actual, const State& state) {
    if (withoutTime(expected) == withoutTime(actual)) return true;
    const std::vector<std::string> e = wordsOf(expected);
    const std::vector<std::string> a = wordsOf(actual);
    if (!e.empty() && e[0] == "stat01:") {
        if (a.size() != 7 || a[0] != "stat01:" || !isMove(a[6])) return false;
        for (int i = 1; i < 6; ++i) {
            if (!isNumber(a[i])) return false;
        }
        return true;
    }
    if (state.book && isAnswer(e, "move")) return isAnswer(a, "move");
    if (state.stopped && isAnswer(e, "bestmove")) return isAnswer(a, "bestmove");
    return false;
}

// Lines of the engine, with a line given back to be read again.
struct Lines {
    EngineProcess& engine;
    std::deque<std::string> back;
    std::optional<std::string> next() {
        if (!back.empty()) {
            std::string line = back.front();
            back.pop_front();
            return line;
        }
        return engine.readLine(20000);
    }
};

void run(const Example& example) {
    SCOPED_TRACE(example.where);
    ASSERT_FALSE(example.steps.empty());
    EngineProcess engine(example.arguments);
    Lines lines{engine, {}};
    State state;
    bool skipping = false;
    std::vector<std::string> banner;
    std::istringstream bannerText(BANNER);
    for (std::string line; std::getline(bannerText, line);) banner.push_back(line);
    for (const Step& step : example.steps) {
        switch (step.kind) {
            case Step::TYPE:
                ASSERT_TRUE(engine.send(step.text)) << step.text;
                if (step.text == "new") state.book = true;
                if (step.text == "stop") state.stopped = true;
                break;
            case Step::SKIP: skipping = true; break;
            case Step::BANNER_LINES:
                for (const std::string& expected : banner) EXPECT_EQ(lines.next(), expected);
                break;
            case Step::OPTION_LINES:
                for (std::optional<std::string> line; (line = lines.next());) {
                    if (!startsWith(*line, "id ") && !startsWith(*line, "option ")) {
                        lines.back.push_front(*line);
                        break;
                    }
                }
                break;
            case Step::EXPECT:
                for (;;) {
                    const std::optional<std::string> line = lines.next();
                    ASSERT_TRUE(line) << "the engine said no more before: " << step.text;
                    if (matches(step.text, *line, state)) break;
                    // Out of the book the engine thinks before its move.
                    const bool thinking = state.book && isThinking(wordsOf(*line)) && startsWith(step.text, "move ");
                    if (!skipping && !thinking) {
                        ADD_FAILURE() << "expected: " << step.text << "\n  actual: " << *line;
                        return;
                    }
                }
                skipping = false;
                break;
        }
    }
    // The session ends with "quit": nothing more, unless the page says so.
    const std::optional<std::string> rest = engine.exchange("", 120000);
    ASSERT_TRUE(rest);
    std::string unshown;
    for (const std::string& line : lines.back) unshown += line + "\n";
    unshown += *rest;
    if (!skipping) {
        EXPECT_EQ(unshown, "");
    }
}

// The words of a command line as the shell splits them (double quotes keep
// a FEN together), without the comment after "#".
std::vector<std::string> shellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool any = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && c == '#') {
            break;
        } else if (!quoted && c == ' ') {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// The engine's command lines the pages show: the README's lines of
// "./build/kestrova ..." and the man page's "kestrova ..." lines in its
// unfilled blocks.
std::vector<std::vector<std::string>> commandExamples() {
    std::vector<std::vector<std::string>> commands;
    std::ifstream readme(KESTROVA_SOURCE_DIR "/README.md");
    for (std::string line; std::getline(readme, line);) {
        if (startsWith(line, "    ./build/kestrova ")) commands.push_back(shellWords(line.substr(4)));
    }
    std::ifstream page(KESTROVA_SOURCE_DIR "/doc/kestrova.6.in");
    bool unfilled = false;
    for (std::string line; std::getline(page, line);) {
        if (line == ".nf" || line == ".fi") unfilled = line == ".nf";
        if (!unfilled || !startsWith(line, "kestrova ")) continue;
        std::string plain;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') continue;
            plain += line[i];
        }
        commands.push_back(shellWords(plain));
    }
    for (auto& words : commands) words.erase(words.begin());
    return commands;
}

// Each runs to its end (a session at the end of its input) and succeeds; the
// bench and perft print the counts the README gives for them.
TEST(ReadmeExample, EveryCommandLineOfThePagesRuns) {
    const std::vector<std::vector<std::string>> commands = commandExamples();
    ASSERT_GE(commands.size(), 8u);
    for (std::vector<std::string> arguments : commands) {
        std::string shown;
        for (const std::string& a : arguments) shown += a + " ";
        SCOPED_TRACE(shown);
        // The pages' datagen runs for an hour: the same words, but two games
        // of two threads into a file of the test's own.
        if (arguments.front() == "datagen") {
            for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
                if (arguments[i] == "--games" || arguments[i] == "--threads") arguments[i + 1] = "2";
                if (arguments[i] == "--out") arguments[i + 1] = ::testing::TempDir() + "/readme_datagen.txt";
            }
        }
        const ProgramRun run = runWithArguments(arguments, 600000);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // datagen's progress goes to standard error.
        if (arguments.front() != "datagen") {
            EXPECT_EQ(run.err, "");
        }
        if (arguments == std::vector<std::string>{"--version"}) {
            EXPECT_EQ(run.out, "Kestrova 0.6.1\n");
        }
        if (arguments == std::vector<std::string>{"bench"}) {
            EXPECT_NE(run.out.find("\n24507209 nodes "), std::string::npos) << run.out;
        }
        if (arguments == std::vector<std::string>{"perft", "5"}) {
            EXPECT_EQ(run.out.rfind("nodes: 4865609\n", 0), 0u) << run.out;
        }
    }
}

TEST(ReadmeExample, EverySessionOfTheReadmeAnswersAsShown) {
    const std::vector<Example> examples = readmeExamples();
    // The terminal session, analysis, UCI and the strong search.
    ASSERT_GE(examples.size(), 4u);
    for (const Example& example : examples) run(example);
}

TEST(ReadmeExample, EverySessionOfTheManPageAnswersAsShown) {
    const std::vector<Example> examples = manExamples();
    ASSERT_GE(examples.size(), 1u);
    for (const Example& example : examples) run(example);
}

}  // namespace
}  // namespace kestrova::testing

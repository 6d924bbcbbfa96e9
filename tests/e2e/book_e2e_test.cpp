// The opening book as the front end sees it, through the engine's pipes.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "e2e/engine_process.h"

namespace {

using kestrova::testing::EngineProcess;

// Lines up to and including the first one that satisfies done; empty if the
// engine never writes one.
std::vector<std::string> readUntil(EngineProcess& engine,
                                   const std::function<bool(const std::string&)>& done) {
    std::vector<std::string> lines;
    while (const auto line = engine.readLine(20000)) {
        lines.push_back(*line);
        if (done(*line)) return lines;
    }
    ADD_FAILURE() << "engine output ended or timed out after " << lines.size() << " lines";
    return {};
}

std::vector<std::string> readUntilMove(EngineProcess& engine) {
    return readUntil(engine, [](const std::string& l) { return l.rfind("move ", 0) == 0; });
}

// Past the banner: the feature lines answer protover.
void handshake(EngineProcess& engine) {
    engine.send("xboard");
    engine.send("protover 2");
    readUntil(engine, [](const std::string& l) { return l.ends_with("done=1"); });
}

const std::set<std::string> FIRST_MOVES{"d2d4", "g1f3", "e2e4", "c2c4", "g2g3", "a2a3"};
const std::set<std::string> REPLIES_TO_E4{"c7c5", "e7e5", "c7c6", "e7e6",
                                          "d7d6", "g8f6", "d7d5", "g7g6"};

bool isThinkingLine(const std::string& line, int depth) {
    return line.rfind(std::to_string(depth) + " ", 0) == 0;
}

// A book move is played at once: the move line is the only output.
void expectBookMove(const std::vector<std::string>& lines, const std::set<std::string>& allowed) {
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.front());
    EXPECT_EQ(lines[0].substr(0, 5), "move ");
    EXPECT_TRUE(allowed.count(lines[0].substr(5))) << lines[0];
}

TEST(BookEndToEnd, FirstMoveAndHintComeFromTheBook) {
    EngineProcess engine;
    handshake(engine);
    for (int game = 0; game < 10; ++game) {
        engine.send("new");
        engine.send("go");
        expectBookMove(readUntilMove(engine), FIRST_MOVES);
    }
    engine.send("new");
    engine.send("hint");
    const auto lines =
        readUntil(engine, [](const std::string& l) { return l.rfind("Hint: ", 0) == 0; });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(FIRST_MOVES.count(lines[0].substr(6))) << lines[0];
}

TEST(BookEndToEnd, ReplyToE4ComesFromTheBookOnBothPaths) {
    EngineProcess engine;
    handshake(engine);
    for (const char* depthLimit : {"sd 0", "sd 3"}) {
        SCOPED_TRACE(depthLimit);
        engine.send(depthLimit);
        for (int game = 0; game < 5; ++game) {
            engine.send("new");
            engine.send("e2e4");
            expectBookMove(readUntilMove(engine), REPLIES_TO_E4);
        }
    }
}

TEST(BookEndToEnd, ShortLineAfterA3IsReportedAndTheEngineSearches) {
    EngineProcess engine;
    handshake(engine);
    engine.send("new");
    engine.send("post");
    engine.send("sd 2");
    engine.send("a2a3");
    const auto lines = readUntilMove(engine);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Book error:*a2a3 a6a*");
    EXPECT_TRUE(isThinkingLine(lines[1], 1)) << lines[1];
    EXPECT_TRUE(isThinkingLine(lines[2], 2)) << lines[2];
    EXPECT_EQ(lines[3].size(), 9u) << lines[3];
}

// XBoard sends "force" before every game and feeds the moves so far: the
// book follows them from the start position (it was once switched off by
// "force" until "new", so XBoard games never saw a book move).
TEST(BookEndToEnd, MovesFedInForceModeAreAnsweredFromTheBook) {
    EngineProcess engine;
    handshake(engine);
    engine.send("post");
    // Fixed depth, then the timed path with no clock.
    engine.send("new");
    engine.send("sd 2");
    engine.send("force");
    engine.send("e2e4");
    engine.send("e7e5");
    engine.send("go");
    expectBookMove(readUntilMove(engine), {"g1f3", "b1c3", "f2f4"});

    engine.send("new");
    engine.send("sd 0");
    engine.send("force");
    engine.send("d2d4");
    engine.send("go");
    expectBookMove(readUntilMove(engine), {"d7d5", "d7d6", "e7e6", "f7f5", "g7g6", "g8f6"});

    // As XBoard starts a game with the engine as White (from its debug log).
    for (const char* line : {"new", "force", "computer", "black", "time 500", "otim 500", "white", "go"}) {
        engine.send(line);
    }
    const auto lines = readUntilMove(engine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Unknown command: computer");
    EXPECT_TRUE(FIRST_MOVES.count(lines[1].substr(5))) << lines[1];
}

// "option Book=0" (the check box of the feature line) switches the book off
// for the games that follow, "option Book=1" on again.
TEST(BookEndToEnd, TheBookOptionSwitchesTheBook) {
    EngineProcess engine;
    handshake(engine);
    engine.send("post");
    engine.send("sd 1");
    engine.send("option Book=0");
    for (int game = 0; game < 2; ++game) {
        engine.send("new");
        engine.send("e2e4");
        const auto lines = readUntilMove(engine);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(isThinkingLine(lines[0], 1)) << lines[0];
    }
    engine.send("option Book=1");
    engine.send("new");
    engine.send("e2e4");
    expectBookMove(readUntilMove(engine), REPLIES_TO_E4);
}

// A set-up turns the book off until "new", "force" or not.
TEST(BookEndToEnd, ASetUpTurnsTheBookOffUntilNew) {
    EngineProcess engine;
    handshake(engine);
    engine.send("post");
    engine.send("sd 1");
    engine.send("new");
    engine.send("force");
    engine.send("setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    engine.send("force");
    engine.send("go");
    const auto lines = readUntilMove(engine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(isThinkingLine(lines[0], 1)) << lines[0];
    engine.send("new");
    engine.send("force");
    engine.send("go");
    expectBookMove(readUntilMove(engine), FIRST_MOVES);
}

}  // namespace

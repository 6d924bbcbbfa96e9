// XBoard commands that reach the engine while it searches, through its
// pipes: "?" (move now) during a move, and the analysis mode with its
// restarts, statistics and exit.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_process.h"

namespace kestrova::testing {
namespace {

// A thinking line: depth, score, centiseconds, nodes and the line of moves.
struct Thinking {
    int depth = 0;
    std::vector<std::string> pv;
};

std::optional<Thinking> thinkingOf(const std::string& line) {
    std::istringstream words(line);
    Thinking thinking;
    long long score = 0;
    long long centis = 0;
    long long nodes = 0;
    if (!(words >> thinking.depth >> score >> centis >> nodes)) return std::nullopt;
    for (std::string move; words >> move;) thinking.pv.push_back(move);
    return thinking;
}

struct XBoardEngine : EngineProcess {
    XBoardEngine() {
        for (int i = 0; i < 6; ++i) EXPECT_TRUE(readLine());
    }

    // Reads up to a thinking line of at least this depth; its line, or none.
    std::optional<Thinking> readThinking(int minDepth, std::vector<std::string>* seen = nullptr) {
        for (;;) {
            const std::optional<std::string> line = readLine(60000);
            if (!line) return std::nullopt;
            if (seen != nullptr) seen->push_back(*line);
            const std::optional<Thinking> thinking = thinkingOf(*line);
            if (thinking && thinking->depth >= minDepth) return thinking;
        }
    }

    // Lines up to and including the first that begins with prefix.
    std::vector<std::string> readUntil(const std::string& prefix) {
        std::vector<std::string> lines;
        for (;;) {
            const std::optional<std::string> line = readLine(60000);
            if (!line) {
                ADD_FAILURE() << "nothing beginning with " << prefix;
                return lines;
            }
            lines.push_back(*line);
            if (line->rfind(prefix, 0) == 0) return lines;
        }
    }
};

TEST(XBoardSearch, MoveNowPlaysTheLastCompleteIterationAtOnce) {
    XBoardEngine engine;
    ASSERT_TRUE(engine.send("xboard"));
    ASSERT_TRUE(engine.send("setboard r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"));
    ASSERT_TRUE(engine.send("st 60"));
    ASSERT_TRUE(engine.send("go"));
    std::optional<Thinking> last = engine.readThinking(4);
    ASSERT_TRUE(last);
    const Clock::time_point sent = Clock::now();
    ASSERT_TRUE(engine.send("?"));
    const std::vector<std::string> lines = engine.readUntil("move ");
    const std::int64_t elapsed = millisSince(sent);
    EXPECT_LT(elapsed, 50 * SLOWDOWN);
    for (const std::string& line : lines) {
        if (const std::optional<Thinking> thinking = thinkingOf(line)) last = thinking;
    }
    ASSERT_FALSE(lines.empty());
    ASSERT_FALSE(last->pv.empty());
    EXPECT_EQ(lines.back(), "move " + last->pv[0]);
    // The "?" itself is no command afterwards: nothing but the pong.
    ASSERT_TRUE(engine.send("force"));
    ASSERT_TRUE(engine.send("ping 1"));
    EXPECT_EQ(engine.readLine(), "pong 1");
}

TEST(XBoardSearch, AnalysisFollowsThePositionAndPlaysNothing) {
    XBoardEngine engine;
    std::vector<std::string> seen;
    auto fromRank = [](const Thinking& thinking) { return thinking.pv.empty() ? '?' : thinking.pv[0][1]; };
    for (const char* line : {"xboard", "protover 2", "new", "force", "post", "analyze"}) ASSERT_TRUE(engine.send(line));
    std::optional<Thinking> thinking = engine.readThinking(3, &seen);
    ASSERT_TRUE(thinking);
    EXPECT_TRUE(fromRank(*thinking) == '1' || fromRank(*thinking) == '2');

    // The statistics of the search under way: all twenty first moves.
    const Clock::time_point asked = Clock::now();
    ASSERT_TRUE(engine.send("."));
    std::vector<std::string> lines = engine.readUntil("stat01: ");
    EXPECT_LT(millisSince(asked), 50 * SLOWDOWN);
    std::istringstream stat(lines.back().substr(8));
    long long centis = -1, nodes = -1;
    int depth = -1, left = -1, total = -1;
    std::string current;
    ASSERT_TRUE(stat >> centis >> nodes >> depth >> left >> total >> current) << lines.back();
    EXPECT_GT(nodes, 0);
    EXPECT_GE(depth, 3);
    EXPECT_EQ(total, 20);
    EXPECT_LT(left, 20);
    EXPECT_TRUE(current[1] == '1' || current[1] == '2') << current;

    // A move, undo and a new position each start the analysis again.
    ASSERT_TRUE(engine.send("e2e4"));
    thinking = engine.readThinking(1, &seen);
    while (thinking && thinking->depth != 1) thinking = engine.readThinking(1, &seen);
    ASSERT_TRUE(thinking);
    EXPECT_TRUE(fromRank(*thinking) == '7' || fromRank(*thinking) == '8') << thinking->pv[0];
    ASSERT_TRUE(engine.send("undo"));
    do {
        thinking = engine.readThinking(1, &seen);
    } while (thinking && thinking->depth != 1);
    ASSERT_TRUE(thinking);
    EXPECT_TRUE(fromRank(*thinking) == '1' || fromRank(*thinking) == '2') << thinking->pv[0];
    ASSERT_TRUE(engine.send("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"));
    do {
        thinking = engine.readThinking(1, &seen);
    } while (thinking && thinking->depth != 1);
    ASSERT_TRUE(thinking);
    EXPECT_EQ(thinking->pv, std::vector<std::string>{"a1a8"});

    // exit ends it: after the pong nothing more comes.
    ASSERT_TRUE(engine.send("new"));
    ASSERT_TRUE(engine.send("exit"));
    ASSERT_TRUE(engine.send("ping 9"));
    lines = engine.readUntil("pong 9");
    seen.insert(seen.end(), lines.begin(), lines.end());
    EXPECT_FALSE(engine.readLine(300 * SLOWDOWN));
    for (const std::string& line : seen) EXPECT_NE(line.rfind("move ", 0), 0u) << line;

    const Clock::time_point quit = Clock::now();
    ASSERT_TRUE(engine.send("analyze"));
    ASSERT_TRUE(engine.readThinking(2));
    ASSERT_TRUE(engine.send("quit"));
    const auto status = engine.waitExit(5000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_LT(millisSince(quit), 5000);
}

// Analysis with the strong search chosen by option: its lines, two per
// depth with MultiPV 2, each a thinking line of its own; the option set
// during analysis restarts it with the new setting.
TEST(XBoardSearch, AnalysisShowsTheStrongSearchsLines) {
    XBoardEngine engine;
    for (const char* line : {"xboard", "protover 2", "new", "force", "post", "option Search=strong", "analyze"}) {
        ASSERT_TRUE(engine.send(line));
    }
    ASSERT_TRUE(engine.readThinking(3));
    ASSERT_TRUE(engine.send("option MultiPV=2"));
    // From the restart: depth 1 twice, then depth 2 twice, different moves.
    std::optional<Thinking> thinking;
    do {
        thinking = engine.readThinking(1);
    } while (thinking && thinking->depth != 1);
    ASSERT_TRUE(thinking);
    std::vector<Thinking> lines{*thinking};
    while (lines.size() < 4) {
        thinking = engine.readThinking(1);
        ASSERT_TRUE(thinking);
        lines.push_back(*thinking);
    }
    EXPECT_EQ(lines[1].depth, 1);
    EXPECT_EQ(lines[2].depth, 2);
    EXPECT_EQ(lines[3].depth, 2);
    ASSERT_FALSE(lines[2].pv.empty());
    ASSERT_FALSE(lines[3].pv.empty());
    EXPECT_NE(lines[2].pv[0], lines[3].pv[0]);
    ASSERT_TRUE(engine.send("exit"));
    ASSERT_TRUE(engine.send("quit"));
    const auto status = engine.waitExit(5000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

}  // namespace
}  // namespace kestrova::testing

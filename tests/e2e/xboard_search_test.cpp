// XBoard commands that reach the engine while it searches, through its
// pipes: "?" (move now) during a move, the lines and the signal that end a
// move or the program, and the analysis mode with its restarts, statistics
// and exit.

#include <gtest/gtest.h>

#include <signal.h>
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

constexpr const char* MIDDLEGAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

// A search that would run for minutes: a depth beyond reach, or a whole hour
// for one move.
constexpr const char* LONG_SEARCHES[] = {"sd 30", "level 1 60 0"};

// The lines up to one that begins with prefix, waiting at most the time for
// each; the last is the awaited one unless it never came.
std::vector<std::string> linesUntil(EngineProcess& engine, const std::string& prefix, int timeoutMillis) {
    std::vector<std::string> lines;
    while (const std::optional<std::string> line = engine.readLine(timeoutMillis)) {
        lines.push_back(*line);
        if (line->rfind(prefix, 0) == 0) break;
    }
    return lines;
}

// "quit", the end of input and SIGTERM each end the program within
// milliseconds while it thinks about its move; SIGTERM even when the front
// end started it with the signal ignored.
TEST(XBoardSearch, QuitEndOfInputAndTermEndALongSearchAtOnce) {
    for (const char* limit : LONG_SEARCHES) {
        for (const char* ending : {"quit", "end of input", "SIGTERM"}) {
            SCOPED_TRACE(std::string(limit) + ", " + ending);
            const auto previous = ::signal(SIGTERM, SIG_IGN);
            XBoardEngine engine;
            ::signal(SIGTERM, previous);
            ASSERT_TRUE(engine.send(std::string("xboard\npost\n") + limit + "\nsetboard " + MIDDLEGAME + "\ngo"));
            ASSERT_TRUE(engine.readThinking(3));
            const Clock::time_point sent = Clock::now();
            if (ending == std::string("quit")) {
                ASSERT_TRUE(engine.send("quit"));
            } else if (ending == std::string("end of input")) {
                engine.closeInput();
            } else {
                ASSERT_EQ(::kill(engine.pid(), SIGTERM), 0);
            }
            const auto status = engine.waitExit(3000);
            ASSERT_TRUE(status);
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
            EXPECT_LT(millisSince(sent), 100 * SLOWDOWN);
        }
    }
}

// A "?" in the same write as the "go" it follows still stops that search.
TEST(XBoardSearch, MoveNowRightBehindGoStopsTheSearchItStarts) {
    for (const char* limit : LONG_SEARCHES) {
        SCOPED_TRACE(limit);
        XBoardEngine engine;
        const Clock::time_point sent = Clock::now();
        ASSERT_TRUE(engine.sendRaw(std::string("xboard\nnopost\n") + limit + "\nsetboard " + MIDDLEGAME + "\ngo\n?\n"));
        const std::vector<std::string> lines = linesUntil(engine, "move ", 3000);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("move ", 0), 0u) << lines.back();
        EXPECT_LT(millisSince(sent), 100 * SLOWDOWN);
    }
}

// "result", "force" and "new" while the engine thinks end the search at once
// and no move comes for it, whichever search thinks; the engine then does
// what the line asks.
TEST(XBoardSearch, ResultForceAndNewEndTheSearchWithoutAMove) {
    struct Case {
        const char* line;
        const char* next;      // sent after the pong
        const char* answered;  // the start of its answer
    };
    const Case cases[] = {
        {"result 1-0 {Black resigns}", "sd 2\ngo", "move "},  // a new go plays in the same position
        {"force", "sd 2\ngo", "move "},
        {"new", "e2e4", "move "},  // the new game: the engine plays Black
    };
    for (const char* search : {"classic", "strong"}) {
        for (const char* limit : LONG_SEARCHES) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(search) + ", " + limit + ", " + c.line);
                XBoardEngine engine;
                ASSERT_TRUE(engine.send(std::string("xboard\npost\noption Search=") + search + "\n" + limit +
                                        "\nsetboard " + MIDDLEGAME + "\ngo"));
                ASSERT_TRUE(engine.readThinking(3));
                const Clock::time_point sent = Clock::now();
                ASSERT_TRUE(engine.send(std::string(c.line) + "\nping 7"));
                const std::vector<std::string> lines = linesUntil(engine, "pong 7", 3000);
                ASSERT_FALSE(lines.empty());
                EXPECT_EQ(lines.back(), "pong 7");
                EXPECT_LT(millisSince(sent), 100 * SLOWDOWN);
                for (const std::string& line : lines) EXPECT_NE(line.rfind("move ", 0), 0u) << line;

                ASSERT_TRUE(engine.send(std::string(c.next) + "\nping 8"));
                const std::vector<std::string> after = linesUntil(engine, "pong 8", 10000);
                bool answered = false;
                for (const std::string& line : after) answered = answered || line.rfind(c.answered, 0) == 0;
                EXPECT_TRUE(answered) << c.next;
            }
        }
    }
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

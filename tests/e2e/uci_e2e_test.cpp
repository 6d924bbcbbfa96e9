// UCI through the engine's pipes, as a front end drives it: the switch on a
// first "uci", answers while it searches, the clock limits, and fixed depths
// that search exactly what XBoard's "sd" searches.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "search/strength.h"
#include "tools/bench_suite.h"
#include "e2e/engine_process.h"

namespace kestrova::testing {
namespace {

struct UciEngine : EngineProcess {
    explicit UciEngine(std::vector<std::string> arguments = {}) : EngineProcess(std::move(arguments)) {}
    // Asks for UCI and reads up to "uciok", banner included.
    std::vector<std::string> start() {
        EXPECT_TRUE(send("uci"));
        return readUntil("uciok");
    }
};

// The options with their defaults, the search and its sizes as the command
// line chose them (announced as "classic", 16 and 1 whatever it chose), and
// Ponder, without which front ends offer no pondering.
TEST(UciSession, IdentifiesAfterTheBannerWithItsOptions) {
    struct Case {
        std::vector<std::string> arguments;
        std::string search, hash, threads;
    };
    const Case cases[] = {
        {{}, "classic", "16", "1"},
        {{"--search", "strong"}, "strong", "16", "1"},
        {{"--hash", "64", "--threads", "4"}, "classic", "64", "4"},
        {{"--search", "Strong", "--threads", "2", "--hash", "8"}, "strong", "8", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search + " " + c.hash + " " + c.threads);
        UciEngine engine{c.arguments};
        const std::vector<std::string> expected = {
            "",
            "Kestrova",
            "Version 0.6.1  Build 250809",
            "Copyright (C) 2026 The Kestrova developers",
            "All rights reserved.",
            "",
            "id name Kestrova 0.6.1",
            "id author The Kestrova developers",
            "option name OwnBook type check default false",
            "option name Move Overhead type spin default 30 min 0 max 5000",
            "option name Ponder type check default false",
            "option name Search type combo default " + c.search + " var classic var strong",
            "option name Hash type spin default " + c.hash + " min 1 max 4096",
            "option name Threads type spin default " + c.threads + " min 1 max 64",
            "option name Clear Hash type button",
            "option name MultiPV type spin default 1 min 1 max 64",
            "option name UCI_LimitStrength type check default false",
            "option name UCI_Elo type spin default 1500 min 1000 max " + std::to_string(StrengthLevel::MAX_ELO),
            "option name EvalFile type string default " + std::string(nnue::builtInNetworkName),
            "uciok",
        };
        EXPECT_EQ(engine.start(), expected);
        // Ponder is taken, and checked as any check option.
        ASSERT_TRUE(engine.send("setoption name Ponder value true\nsetoption name Ponder value maybe\nisready"));
        EXPECT_EQ(engine.readUntil("readyok"),
                  (std::vector<std::string>{"info string Ponder takes true or false, not 'maybe'", "readyok"}));
        ASSERT_TRUE(engine.send("quit"));
        const auto status = engine.waitExit(5000);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
}

TEST(UciSession, IsreadyAndStopAnswerAtOnceDuringAnInfiniteSearch) {
    UciEngine engine;
    engine.start();
    ASSERT_TRUE(engine.send("position startpos moves e2e4 e7e5"));
    ASSERT_TRUE(engine.send("go infinite"));
    // Well into the search: the first iterations have been posted.
    std::vector<std::string> lines = engine.readUntil("info depth 4 ");
    ASSERT_FALSE(lines.empty());
    for (int i = 0; i < 3; ++i) EXPECT_LT(engine.timeReply("isready", "readyok"), 50 * SLOWDOWN);
    EXPECT_LT(engine.timeReply("stop", "bestmove", &lines), 50 * SLOWDOWN);
    // The move is that of an iteration posted before it.
    const std::string& answer = lines.back();
    std::istringstream words(answer);
    std::string word;
    std::string move;
    words >> word >> move;
    bool posted = false;
    for (const std::string& line : lines) posted = posted || line.find(" pv " + move) != std::string::npos;
    EXPECT_TRUE(posted || answer.find("ponder") != std::string::npos) << answer;

    // Exactly one bestmove: a second stop and isready bring only readyok.
    ASSERT_TRUE(engine.send("stop"));
    engine.timeReply("isready", "readyok", &lines);
    EXPECT_EQ(lines, std::vector<std::string>{"readyok"});
}

// Either search keeps them.
TEST(UciSession, ClockLimitsAreKept) {
    for (const char* search : {"classic", "strong"}) {
        SCOPED_TRACE(search);
        UciEngine engine;
        engine.start();
        ASSERT_TRUE(engine.send(std::string("setoption name Search value ") + search));
        ASSERT_TRUE(engine.send("position startpos"));
        // A fixed time: the whole of it at most, less the overhead, and all of
        // it but the overhead and the margin used.
        const std::int64_t moveTime = engine.timeReply("go movetime 500", "bestmove");
        EXPECT_LT(moveTime, 500 + 40 * SLOWDOWN);
        EXPECT_GE(moveTime, 500 - 30 - 70 - 10);  // the engine's clock counts whole milliseconds
        // A depth beyond reach with a clock stops at that clock's hard limit.
        EXPECT_LT(engine.timeReply("go depth 30 movetime 300", "bestmove"), 300 + 40 * SLOWDOWN);
        EXPECT_LT(engine.timeReply("go depth 30 wtime 1000 btime 1000", "bestmove"), 1000 / 3 + 40 * SLOWDOWN);
        // 100 ms on White's clock and no increment: well before the flag falls.
        EXPECT_LT(engine.timeReply("go wtime 100", "bestmove"), 100);
        // Only White's clock with Black to move, and no clock at all with a
        // node limit: still one bestmove each.
        ASSERT_TRUE(engine.send("position startpos moves e2e4"));
        std::vector<std::string> lines;
        EXPECT_LT(engine.timeReply("go wtime 200 winc 10", "bestmove", &lines), 200);
        EXPECT_NE(lines.back(), "bestmove 0000");
        engine.timeReply("go nodes 30000", "bestmove", &lines);
        EXPECT_NE(lines.back(), "bestmove 0000");
        for (const std::string& line : lines) {
            if (startsWith(line, "info depth")) {
                EXPECT_LE(infoValue(line, "nodes"), 30000) << line;
            }
        }
    }
}

TEST(UciSession, QuitEndsTheProcessDuringASearch) {
    UciEngine engine;
    engine.start();
    ASSERT_TRUE(engine.send("go infinite"));
    ASSERT_FALSE(engine.readUntil("info depth 3 ").empty());
    const Clock::time_point sent = Clock::now();
    ASSERT_TRUE(engine.send("quit"));
    const auto status = engine.waitExit(5000);
    const std::int64_t elapsed = millisSince(sent);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_LT(elapsed, 50 * SLOWDOWN);
    // The search's bestmove still went out.
    EXPECT_FALSE(engine.readUntil("bestmove").empty());
}

// A command that waits for a search that would not end for minutes: the
// lines behind it are still heard. "isready" is answered and "stop" ends the
// search at once, after which the waiting command is carried out in its
// turn; "quit" ends the program at once.
TEST(UciSession, StopQuitAndIsreadyAreHeardBehindACommandThatWaits) {
    for (const char* waiting : {"position startpos moves e2e4", "ucinewgame", "go depth 30", "d", "eval"}) {
        SCOPED_TRACE(waiting);
        UciEngine engine;
        engine.start();
        ASSERT_TRUE(engine.send("position startpos\ngo depth 30"));
        ASSERT_FALSE(engine.readUntil("info depth 3 ").empty());
        ASSERT_TRUE(engine.send(waiting));
        EXPECT_LT(engine.timeReply("isready", "readyok"), 50 * SLOWDOWN);
        std::vector<std::string> lines;
        EXPECT_LT(engine.timeReply("stop", "bestmove", &lines), 50 * SLOWDOWN);
        // The waiting command came after the bestmove, then the stop once
        // more: a search it started ends at once too.
        const std::string command = waiting;
        if (command == "d") {
            EXPECT_FALSE(engine.readUntil("Fen: ", 5000).empty());
        } else if (command == "eval") {
            EXPECT_FALSE(engine.readUntil("Total", 5000).empty());
        } else if (command == "go depth 30") {
            EXPECT_FALSE(engine.readUntil("bestmove", 50 * SLOWDOWN).empty());
        }
        engine.timeReply("isready", "readyok", &lines);
        EXPECT_EQ(lines.back(), "readyok");

        ASSERT_TRUE(engine.send("go depth 30"));
        ASSERT_FALSE(engine.readUntil("info depth 3 ").empty());
        ASSERT_TRUE(engine.send(waiting));
        const Clock::time_point sent = Clock::now();
        ASSERT_TRUE(engine.send("quit"));
        const auto status = engine.waitExit(3000);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        EXPECT_LT(millisSince(sent), 50 * SLOWDOWN);
    }
}

// The info lines of one "go" up to its bestmove, without nps and time.
std::vector<std::string> searchLines(UciEngine& engine, const std::string& go) {
    std::vector<std::string> lines = engine.readUntil("bestmove");
    EXPECT_TRUE(engine.send(go));
    lines = engine.readUntil("bestmove");
    for (std::string& line : lines) {
        const std::size_t nps = line.find(" nps ");
        const std::size_t pv = line.find(" pv ");
        if (nps != std::string::npos) line.erase(nps, (pv == std::string::npos ? line.size() : pv) - nps);
    }
    return lines;
}

// The same position line searched to the same depth gives the same search,
// whatever positions came before it (a castled game among them).
TEST(UciSession, APositionIsSearchedAlikeWhateverCameBefore) {
    const std::string castled = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1";
    for (const std::string& position : {std::string("position startpos"), std::string("position startpos moves d2d4 d7d5"),
                                        "position fen " + std::string(bench::benchPositions[1].fen)}) {
        SCOPED_TRACE(position);
        UciEngine fresh;
        fresh.start();
        ASSERT_TRUE(fresh.send(position + "\ngo depth 1"));
        const std::vector<std::string> expected = searchLines(fresh, "go depth 5");
        UciEngine after;
        after.start();
        ASSERT_TRUE(after.send(castled + "\n" + position + "\ngo depth 1"));
        EXPECT_EQ(searchLines(after, "go depth 5"), expected);
    }
}

// The bestmove is the first move of the last line posted, and its ponder
// move the line's second, whichever search plays: also when a node limit cuts
// an iteration short after a new root move took the lead, when limited
// strength plays another line than the best, and on a clock so short that
// only the first depth fits (which a limited search once cut short, leaving
// no line at all). The strong search once took the reply from an iteration
// cut short while posting the last complete one's line ("go nodes 5371":
// "pv b1c3 a7a5", "bestmove b1c3 ponder d7d5").
TEST(UciSession, BestmoveAndPonderAreTheLastLinePostedsFirstMoves) {
    struct Case {
        std::string setup;
        std::string position;
        std::string go;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 4; ++i) {
        const std::string position =
            i == 0 ? std::string("position startpos") : "position fen " + std::string(bench::benchPositions[i].fen);
        for (int nodes : {20000, 150000, 300000}) cases.push_back({"", position, "go nodes " + std::to_string(nodes)});
    }
    const std::string strong = "setoption name Search value strong";
    // Openings where the strong search's cut-short iteration had a new leader.
    const std::pair<const char*, int> strongCuts[] = {
        {"r1bqkbnr/pp1np1pp/2p2p2/2Pp4/Q7/5N2/PP1PPPPP/RNB1KB1R w KQkq - 0 5", 123457},
        {"rnbqkbnr/1p1p2pp/4p3/p1p2p2/8/PP5P/R1PPPPP1/1NBQKBNR w Kkq - 0 5", 123457},
        {"rnb1kbnr/1ppp1pp1/p3pq1p/8/4P3/5P1Q/PPPP2PP/RNB1KBNR w KQkq - 1 5", 33333},
        {"r1bqkbnr/pppp2pp/2n2p2/4p3/8/P3P1PP/1PPP1P2/RNBQKBNR w KQkq - 0 5", 33333},
    };
    for (const auto& [fen, nodes] : strongCuts) {
        cases.push_back({strong, std::string("position fen ") + fen, "go nodes " + std::to_string(nodes)});
    }
    for (int nodes = 1; nodes < 12000; nodes += nodes < 100 ? 33 : 1337) {
        cases.push_back({strong, "position startpos", "go nodes " + std::to_string(nodes)});
    }
    cases.push_back({strong, "position startpos", "go nodes 5371"});
    cases.push_back({strong, "position startpos moves e2e4 e7e5", "go movetime 100"});
    for (int elo : {1000, 1500, 2100}) {
        const std::string limited =
            "setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value " + std::to_string(elo);
        for (const char* moves : {"e2e4 c7c5 g1f3", "d2d4 d7d5 c2c4", "e2e4 e7e5 g1f3 b8c6 f1b5"}) {
            cases.push_back({limited, std::string("position startpos moves ") + moves, "go nodes 1000000"});
            for (const char* clock : {"go movetime 100", "go wtime 100 btime 100", "go wtime 31 btime 31"}) {
                cases.push_back({limited, std::string("position startpos moves ") + moves, clock});
            }
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup + ", " + c.position + ", " + c.go);
        UciEngine engine;
        engine.start();
        if (!c.setup.empty()) {
            ASSERT_TRUE(engine.send(c.setup));
        }
        ASSERT_TRUE(engine.send(c.position + "\n" + c.go));
        std::string lastLine;
        std::vector<std::string> lines = engine.readUntil("bestmove");
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) {
            if (line.find(" pv ") != std::string::npos) lastLine = line;
        }
        ASSERT_FALSE(lastLine.empty());
        std::istringstream pv(lastLine.substr(lastLine.find(" pv ") + 4));
        std::string first, second;
        pv >> first >> second;
        const std::string expected = "bestmove " + first + (second.empty() ? "" : " ponder " + second);
        EXPECT_EQ(lines.back(), expected) << lastLine;
    }
}

// After "ponderhit" the move's budget and hard limit hold from the start of
// the search: the time spent pondering on the move played counts. Pondered
// past the hard limit (about a sixth of the clock here), the answer comes at
// once; it once took the whole budget again, about 300 ms.
TEST(UciSession, PonderhitTurnsPonderingIntoATimedSearch) {
    for (const char* search : {"classic", "strong"}) {
        SCOPED_TRACE(search);
        UciEngine engine;
        engine.start();
        ASSERT_TRUE(engine.send(std::string("setoption name Search value ") + search));
        ASSERT_TRUE(engine.send("position startpos moves e2e4 e7e5"));
        ASSERT_TRUE(engine.send("go ponder wtime 3000 btime 3000"));
        ASSERT_FALSE(engine.readUntil("info depth 3 ").empty());
        // Pondering holds the answer; the ponderhit soon after gets the rest
        // of the budget (about a thirtieth of the clock).
        std::vector<std::string> lines;
        EXPECT_LT(engine.timeReply("ponderhit", "bestmove", &lines), 3000 / 3 * SLOWDOWN);
        ASSERT_TRUE(engine.send("go ponder wtime 3000 btime 3000"));
        ASSERT_FALSE(engine.readUntil("info depth 3 ").empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        EXPECT_LT(engine.timeReply("ponderhit", "bestmove", &lines), 50 * SLOWDOWN);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back(), "bestmove 0000");
        // "stop" while pondering: a bestmove the front end discards.
        ASSERT_TRUE(engine.send("go ponder wtime 3000 btime 3000"));
        ASSERT_FALSE(engine.readUntil("info depth 2 ").empty());
        EXPECT_LT(engine.timeReply("stop", "bestmove"), 50 * SLOWDOWN);
    }
}

// Each position of the bench: UCI's "go depth" and XBoard's "sd" post the
// same iterations and pick the same move.
struct Searched {
    std::int64_t nodes = -1;
    std::string move;
};

// Each position's "go" is followed by a "ping" whose "pong" comes after the
// move; only then does "force" follow, as a front end sends it.
std::vector<Searched> xboardFixedDepth(int depth) {
    EngineProcess engine;
    EXPECT_TRUE(engine.send("xboard\nsd " + std::to_string(depth)));
    std::string all;
    for (int i = 0; i < bench::benchPositionCount; ++i) {
        const std::string pong = "pong " + std::to_string(i);
        EXPECT_TRUE(engine.send("setboard " + std::string(bench::benchPositions[i].fen) + "\ngo\nping " +
                                std::to_string(i)));
        for (std::optional<std::string> line; (line = engine.readLine(600000));) {
            all += *line + "\n";
            if (*line == pong) break;
        }
        EXPECT_TRUE(engine.send("force"));
    }
    EXPECT_TRUE(engine.send("quit"));
    std::istringstream output(all);
    std::vector<Searched> result(bench::benchPositionCount);
    Searched current;
    for (std::string line; std::getline(output, line);) {
        std::istringstream words(line);
        int lineDepth = 0;
        int score = 0;
        long long centis = 0;
        long long nodes = 0;
        if (startsWith(line, "move ")) {
            current.move = line.substr(5);
        } else if (startsWith(line, "pong ")) {
            result[std::stoi(line.substr(5))] = current;
            current = Searched{};
        } else if (words >> lineDepth >> score >> centis >> nodes && lineDepth == depth) {
            current.nodes = nodes;
        }
    }
    return result;
}

std::vector<Searched> uciFixedDepth(int depth) {
    UciEngine engine;
    engine.start();
    std::vector<Searched> result;
    for (int i = 0; i < bench::benchPositionCount; ++i) {
        EXPECT_TRUE(engine.send("position fen " + std::string(bench::benchPositions[i].fen)));
        EXPECT_TRUE(engine.send("go depth " + std::to_string(depth)));
        Searched searched;
        for (const std::string& line : engine.readUntil("bestmove", 600000)) {
            if (startsWith(line, "info depth " + std::to_string(depth) + " ")) searched.nodes = infoValue(line, "nodes");
            if (startsWith(line, "bestmove ")) searched.move = line.substr(9, line.find(' ', 9) - 9);
        }
        // XBoard plays nothing where there is no move.
        if (searched.move == "0000") searched.move.clear();
        result.push_back(searched);
    }
    return result;
}

TEST(UciSession, GoDepthSearchesWhatSdSearches) {
    const int depth = SLOWDOWN > 1 ? bench::SHORT_DEPTH : bench::DEFAULT_DEPTH;
    const std::vector<Searched> uci = uciFixedDepth(depth);
    const std::vector<Searched> xboard = xboardFixedDepth(depth);
    ASSERT_EQ(uci.size(), xboard.size());
    std::int64_t uciTotal = 0;
    std::int64_t xboardTotal = 0;
    for (std::size_t i = 0; i < uci.size(); ++i) {
        SCOPED_TRACE(bench::benchPositions[i].fen);
        EXPECT_EQ(uci[i].nodes, xboard[i].nodes);
        EXPECT_EQ(uci[i].move, xboard[i].move);
        uciTotal += uci[i].nodes;
        xboardTotal += xboard[i].nodes;
    }
    EXPECT_EQ(uciTotal, xboardTotal);
    // And both are the bench's signature.
    EXPECT_EQ(uciTotal, depth == bench::DEFAULT_DEPTH ? 24507209 : 850721);
}

// The first move of an info line's pv, or "".
std::string firstPvMove(const std::string& line) {
    const std::size_t pv = line.find(" pv ");
    if (pv == std::string::npos) return "";
    return line.substr(pv + 4, line.find(' ', pv + 4) - pv - 4);
}

std::string bestmoveOf(const std::string& line) { return line.substr(9, line.find(' ', 9) - 9); }

// The strong search chosen by option: several lines per depth, a search
// kept to the moves named, a mate looked for, each with its bestmove.
TEST(UciSession, StrongSearchShowsLinesKeepsToSearchmovesAndFindsMates) {
    UciEngine engine;
    engine.start();
    ASSERT_TRUE(engine.send("setoption name search value strong"));
    ASSERT_TRUE(engine.send("setoption name MultiPV value 3"));
    ASSERT_TRUE(engine.send("position startpos moves e2e4"));
    std::vector<std::string> lines;
    engine.timeReply("go depth 6", "bestmove", &lines);
    // Every depth reports lines 1, 2 and 3, each with its own first move, in
    // that order, with the strong search's words.
    std::vector<std::string> depthSix;
    int expectedLine = 1;
    for (const std::string& line : lines) {
        if (!startsWith(line, "info depth")) continue;
        EXPECT_EQ(infoValue(line, "multipv"), expectedLine) << line;
        expectedLine = expectedLine % 3 + 1;
        EXPECT_GE(infoValue(line, "seldepth"), infoValue(line, "depth")) << line;
        EXPECT_GE(infoValue(line, "hashfull"), 0) << line;
        if (infoValue(line, "depth") == 6) depthSix.push_back(firstPvMove(line));
    }
    ASSERT_EQ(depthSix.size(), 3u);
    EXPECT_NE(depthSix[0], depthSix[1]);
    EXPECT_NE(depthSix[1], depthSix[2]);
    EXPECT_NE(depthSix[0], depthSix[2]);
    EXPECT_EQ(bestmoveOf(lines.back()), depthSix[0]);

    // Two moves of the position and one that is none: only those two.
    ASSERT_TRUE(engine.send("setoption name MultiPV value 1"));
    ASSERT_TRUE(engine.send("position startpos"));
    engine.timeReply("go depth 5 searchmoves a2a3 h2h3 e2e5", "bestmove", &lines);
    EXPECT_EQ(lines.front(), "info string go: searchmoves: e2e5 is no legal move here, ignored");
    for (const std::string& line : lines) {
        if (startsWith(line, "info depth")) {
            EXPECT_TRUE(firstPvMove(line) == "a2a3" || firstPvMove(line) == "h2h3") << line;
        }
    }
    const std::string chosen = bestmoveOf(lines.back());
    EXPECT_TRUE(chosen == "a2a3" || chosen == "h2h3") << lines.back();

    // A mate in two: found, and the search ends by itself.
    ASSERT_TRUE(engine.send("position fen r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1"));
    engine.timeReply("go mate 2", "bestmove", &lines);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(" score mate 2 "), std::string::npos) << lines[lines.size() - 2];
    EXPECT_EQ(bestmoveOf(lines.back()), "d5f6");
}

// Four threads on the strong search: stopped, timed and quit in the middle
// of a search, each at once and with one bestmove.
TEST(UciSession, StrongSearchOnFourThreadsStopsAndQuits) {
    UciEngine engine;
    engine.start();
    for (const char* option : {"Search value strong", "Threads value 4", "Hash value 8"}) {
        ASSERT_TRUE(engine.send(std::string("setoption name ") + option));
    }
    ASSERT_TRUE(engine.send("position startpos moves d2d4"));
    ASSERT_TRUE(engine.send("go infinite"));
    ASSERT_FALSE(engine.readUntil("info depth 4 ").empty());
    std::vector<std::string> lines;
    EXPECT_LT(engine.timeReply("stop", "bestmove", &lines), 100 * SLOWDOWN);
    EXPECT_NE(lines.back(), "bestmove 0000");
    EXPECT_LT(engine.timeReply("go movetime 200", "bestmove", &lines), 200 + 100 * SLOWDOWN);
    EXPECT_NE(lines.back(), "bestmove 0000");

    ASSERT_TRUE(engine.send("go infinite"));
    ASSERT_FALSE(engine.readUntil("info depth 3 ").empty());
    ASSERT_TRUE(engine.send("quit"));
    const auto status = engine.waitExit(5000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_FALSE(engine.readUntil("bestmove").empty());
}

}  // namespace
}  // namespace kestrova::testing

// The engine's command line, run as a user runs it: help, version, bench,
// perft, and the arguments it refuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "e2e/engine_process.h"
#include "search/strong/strong_searcher.h"
#include "tools/bench_suite.h"

namespace kestrova::testing {
namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, HelpGoesToStandardOutput) {
    const ProgramRun help = runWithArguments({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("usage: kestrova [bench", 0), 0u) << help.out;
    for (const char* word : {"bench", "perft", "--version", "XBoard"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    const ProgramRun shortHelp = runWithArguments({"-h"});
    EXPECT_EQ(shortHelp.exitCode, 0);
    EXPECT_EQ(shortHelp.out, help.out);
}

TEST(CommandLine, Version) {
    const ProgramRun run = runWithArguments({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Kestrova 0.6.1\n");
    EXPECT_EQ(run.err, "");
}

TEST(CommandLine, UnknownOrMalformedArgumentsPrintTheUsageOnStandardError) {
    const std::string usage = runWithArguments({"--help"}).out;
    const Arguments cases[] = {
        {"--verbose"}, {"-"}, {""}, {"xboard"}, {"--help", "bench"}, {"--version", "1"},
        {"bench", "0"}, {"bench", "41"}, {"bench", "deep"}, {"bench", "4", "5"}, {"bench", "-3"},
        {"perft"}, {"perft", "x"}, {"perft", "0"}, {"perft", "21"}, {"perft", "3x"},
        {"--search"}, {"--search", "weak"}, {"--search", "strong", "bench"}, {"--hash", "0"},
        {"--hash", "4097"}, {"--threads", "65"}, {"--threads", "2x"}, {"--search", "strong", "--threads"},
        {"bench", "--search"}, {"bench", "--search", "fast"}, {"bench", "--threads", "0"},
        {"bench", "short", "4", "--search", "strong"},
    };
    for (const Arguments& arguments : cases) {
        std::string shown;
        for (const std::string& a : arguments) shown += "'" + a + "' ";
        SCOPED_TRACE(shown);
        const ProgramRun run = runWithArguments(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, usage);
    }
}

TEST(CommandLine, BenchPrintsEveryPositionAndEndsWithNodesAndSpeed) {
    const ProgramRun run = runWithArguments({"bench", "short"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Depth 4, " + std::to_string(bench::benchPositionCount) + " positions\n", 0), 0u)
        << run.out;
    // The same lines as kestrova-bench, then the one for match and test tools.
    EXPECT_NE(run.out.find("\nTotal nodes: 850721\n"), std::string::npos) << run.out;
    const std::size_t last = run.out.rfind('\n', run.out.size() - 2);
    const std::string lastLine = run.out.substr(last + 1);
    EXPECT_EQ(lastLine.rfind("850721 nodes ", 0), 0u) << lastLine;
    EXPECT_EQ(lastLine.substr(lastLine.size() - 5), " nps\n") << lastLine;
    std::size_t positionLines = 0;
    for (std::size_t at = 0; (at = run.out.find("  best ", at)) != std::string::npos; ++at) ++positionLines;
    EXPECT_EQ(positionLines, static_cast<std::size_t>(bench::benchPositionCount));
}

TEST(CommandLine, BenchAtAGivenDepth) {
    const ProgramRun run = runWithArguments({"bench", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string total = std::to_string(bench::runBench(2).totalNodes);
    EXPECT_EQ(run.out.rfind("Depth 2, ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n" + total + " nodes "), std::string::npos) << run.out;
}

TEST(CommandLine, BenchOfTheStrongSearchHasItsOwnSignature) {
    const ProgramRun run = runWithArguments({"bench", "--search", "strong", "short"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    bench::BenchSearch strong;
    strong.kind = SearchKind::STRONG;
    const std::string total = std::to_string(bench::runBench(bench::STRONG_SHORT_DEPTH, nullptr, strong).totalNodes);
    EXPECT_EQ(run.out.rfind("Depth " + std::to_string(bench::STRONG_SHORT_DEPTH) + ", ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n" + total + " nodes "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\n850721 nodes "), std::string::npos) << run.out;
}

// The options start a protocol session: here UCI with the strong search and
// its hash, whose nodes at a fixed depth are the strong search's own.
TEST(CommandLine, SearchOptionsStartTheSessionWithThatSearch) {
    struct Nodes : SearchReporter {
        std::int64_t atDepth6 = 0;
        void iterationFinished(const IterationInfo& info) override {
            if (info.depth == 6) atDepth6 = info.nodes;
        }
    } expected;
    auto board = std::make_unique<Board>();
    board->generateMoves();
    StrongSearcher strong;
    strong.configure(SearchSettings{8, 1, 1});
    SearchLimits limits;
    limits.depth = 6;
    strong.run(*board, limits, &expected);

    EngineProcess engine({"--search", "strong", "--hash", "8", "--threads", "1"});
    ASSERT_TRUE(engine.send("uci"));
    ASSERT_TRUE(engine.send("position startpos"));
    ASSERT_TRUE(engine.send("go depth 6"));
    std::string info;
    for (std::optional<std::string> line; (line = engine.readLine()) && line->rfind("bestmove ", 0) != 0;) {
        if (line->rfind("info depth 6 ", 0) == 0) info = *line;
    }
    EXPECT_NE(info.find(" nodes " + std::to_string(expected.atDepth6) + " "), std::string::npos) << info;
    engine.send("quit");
}

TEST(CommandLine, PerftCountsFromTheInitialPositionOrAFen) {
    struct Case {
        Arguments arguments;
        std::string nodes;
    };
    const Case cases[] = {
        {{"perft", "3"}, "nodes: 8902\n"},
        // The FEN as one argument and as its six words.
        {{"perft", "2", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}, "nodes: 2039\n"},
        {{"perft", "2", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "w", "KQkq", "-", "0", "1"},
         "nodes: 2039\n"},
        {{"perft", "1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"}, "nodes: 14\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const ProgramRun run = runWithArguments(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.rfind(c.nodes + "nps: ", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST(CommandLine, PerftRefusesAPositionThatCannotBePlayed) {
    const ProgramRun run = runWithArguments({"perft", "2", "8/8/8/8/8/8/8/8 w - - 0 1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "not a playable position: 8/8/8/8/8/8/8/8 w - - 0 1\n");
}

// The bench tool prints each position as soon as it is searched: the first
// line arrives while the rest of the default run is still going.
TEST(CommandLine, BenchToolPrintsEachPositionAsItGoes) {
    EngineProcess bench({}, KESTROVA_BENCH_BINARY);
    EXPECT_EQ(bench.readLine(), "Depth 6, " + std::to_string(bench::benchPositionCount) + " positions");
    const auto first = bench.readLine();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->rfind("  1 initial position ", 0), 0u) << *first;
    EXPECT_FALSE(bench.waitExit(0).has_value()) << "the whole bench ran before its first line came";
    ::kill(bench.pid(), SIGKILL);
}

}  // namespace
}  // namespace kestrova::testing

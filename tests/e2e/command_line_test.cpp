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

// Success means exit code 0, the whole text on standard output and nothing on standard error, so
// the help can be piped. The -h form is compared with what --help printed, which keeps the two
// identical without repeating the text here.
TEST(CommandLine, HelpGoesToStandardOutput) {
    const ProgramRun help = runWithArguments({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    // With a start position of 0, rfind can match only at index 0, so this is a test for a prefix.
    // The checks below use the same form wherever the rest of the output may vary.
    EXPECT_EQ(help.out.rfind("usage: kestrova [[SEARCH] bench", 0), 0u) << help.out;
    for (const char* word : {"bench", "perft", "--version", "XBoard", "UCI"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    const ProgramRun shortHelp = runWithArguments({"-h"});
    EXPECT_EQ(shortHelp.exitCode, 0);
    EXPECT_EQ(shortHelp.out, help.out);
}

TEST(CommandLine, Version) {
    // The output is compared whole, newline included, so a change of the version number has to be
    // made here too.
    const ProgramRun run = runWithArguments({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Kestrova 0.6.1\n");
    EXPECT_EQ(run.err, "");
}

// What was wrong comes first (the usage alone once left the user guessing).
TEST(CommandLine, UnknownOrMalformedArgumentsSayWhatWasWrongThenTheUsage) {
    // The usage is taken from the program itself, so the cases below fix only the line that
    // precedes it and stay valid when the help text changes.
    const std::string usage = runWithArguments({"--help"}).out;
    struct Case {
        Arguments arguments;
        const char* what;
    };
    // Numeric limits are tried just outside the range, such as 0 and 41 for 1 to 40. Some cases
    // also fix which complaint wins: a bad --hash value is reported although a valid bench
    // follows, while valid options before perft lead to the complaint about perft. In the last
    // case short already counts as the depth, so 4 is one too many.
    const Case cases[] = {
        {{"--verbose"}, "unknown argument '--verbose'"},
        {{"-"}, "unknown argument '-'"},
        {{""}, "unknown argument ''"},
        {{"xboard"}, "unknown argument 'xboard'"},
        {{"--help", "bench"}, "--help takes no argument, not 'bench'"},
        {{"--version", "1"}, "--version takes no argument, not '1'"},
        {{"bench", "0"}, "bench takes short or a depth from 1 to 40, not '0'"},
        {{"bench", "41"}, "bench takes short or a depth from 1 to 40, not '41'"},
        {{"bench", "deep"}, "bench takes short or a depth from 1 to 40, not 'deep'"},
        {{"bench", "4", "5"}, "bench takes one depth at most, not '5'"},
        {{"bench", "-3"}, "bench takes short or a depth from 1 to 40, not '-3'"},
        {{"perft"}, "perft needs a depth from 1 to 20"},
        {{"perft", "x"}, "perft takes a depth from 1 to 20, not 'x'"},
        {{"perft", "0"}, "perft takes a depth from 1 to 20, not '0'"},
        {{"perft", "21"}, "perft takes a depth from 1 to 20, not '21'"},
        {{"perft", "3x"}, "perft takes a depth from 1 to 20, not '3x'"},
        // Each search option names what it takes (once "a bad search option
        // or value: '0'", without the range).
        {{"--search"}, "--search needs a value: classic or strong"},
        {{"--search", "weak"}, "--search takes classic or strong, not 'weak'"},
        {{"--hash", "0"}, "--hash takes 1 to 4096, not '0'"},
        {{"--hash", "4097"}, "--hash takes 1 to 4096, not '4097'"},
        {{"--threads", "65"}, "--threads takes 1 to 64, not '65'"},
        {{"--threads", "2x"}, "--threads takes 1 to 64, not '2x'"},
        {{"--search", "strong", "--threads"}, "--threads needs a value: 1 to 64"},
        {{"--search", "strong", "perft", "3"}, "only bench takes search options, not 'perft'"},
        {{"--hash", "8", "play"}, "only bench takes search options, not 'play'"},
        {{"--hash", "0", "bench"}, "--hash takes 1 to 4096, not '0'"},
        {{"bench", "--search"}, "--search needs a value: classic or strong"},
        {{"bench", "--search", "fast"}, "--search takes classic or strong, not 'fast'"},
        {{"bench", "--threads", "0"}, "--threads takes 1 to 64, not '0'"},
        {{"bench", "short", "4", "--search", "strong"}, "bench takes one depth at most, not '4'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // The quotes make an empty argument visible in the trace: the case with one empty string
        // shows as ''.
        for (const std::string& a : c.arguments) shown += "'" + a + "' ";
        SCOPED_TRACE(shown);
        const ProgramRun run = runWithArguments(c.arguments);
        // A command line that is refused ends with 2, while a well-formed perft command with an
        // unplayable position ends with 1.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kestrova: " + std::string(c.what) + "\n" + usage);
    }
}

// The two tools: --help prints the usage and succeeds; a bad argument is
// named before the usage (once the usage line came alone).
TEST(CommandLine, ToolsPrintTheirUsageOnHelpAndSayWhatWasWrong) {
    // Here the expected text holds the whole first line with the tool's name, unlike the engine's
    // table above, where the loop adds the name.
    struct Case {
        const char* program;
        Arguments arguments;
        const char* what;
    };
    const Case cases[] = {
        {KESTROVA_BENCH_BINARY, {"deep"}, "kestrova-bench: short or a depth from 1 to 40, not 'deep'"},
        {KESTROVA_BENCH_BINARY, {"4", "5"}, "kestrova-bench: one argument at most, not '5'"},
        {KESTROVA_PERFT_BINARY, {}, "kestrova-perft: perft or divide first"},
        {KESTROVA_PERFT_BINARY, {"count", "3"}, "kestrova-perft: perft or divide, not 'count'"},
        {KESTROVA_PERFT_BINARY, {"divide"}, "kestrova-perft: divide needs a depth from 1 to 20"},
        {KESTROVA_PERFT_BINARY, {"perft", "21"}, "kestrova-perft: perft takes a depth from 1 to 20, not '21'"},
        {KESTROVA_PERFT_BINARY, {"--help", "x"}, "kestrova-perft: perft or divide, not '--help'"},
    };
    for (const char* program : {KESTROVA_BENCH_BINARY, KESTROVA_PERFT_BINARY}) {
        SCOPED_TRACE(program);
        // Each tool's own help is fetched first because its refusals must end with exactly that
        // text. Unlike the engine's own refusals, theirs go straight from the message to this
        // usage.
        const ProgramRun help = runWithArguments({"--help"}, 60000, program);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind("usage: kestrova-", 0), 0u) << help.out;
        EXPECT_EQ(runWithArguments({"-h"}, 60000, program).out, help.out);
        for (const Case& c : cases) {
            if (c.program != program) continue;
            const ProgramRun run = runWithArguments(c.arguments, 60000, program);
            EXPECT_EQ(run.exitCode, 2) << c.what;
            EXPECT_EQ(run.out, "") << c.what;
            EXPECT_EQ(run.err, std::string(c.what) + "\n" + help.out);
        }
    }
}

// With the default search, short means depth 4. Node counts at a fixed depth are repeatable and
// are compared exactly; the speed depends on the machine, so only its unit is checked.
TEST(CommandLine, BenchPrintsEveryPositionAndEndsWithNodesAndSpeed) {
    const ProgramRun run = runWithArguments({"bench", "short"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Depth 4, " + std::to_string(bench::benchPositionCount) + " positions\n", 0), 0u)
        << run.out;
    // The same lines as kestrova-bench, then the one for match and test tools.
    EXPECT_NE(run.out.find("\nTotal nodes: 850721\n"), std::string::npos) << run.out;
    // The output ends with a newline, so the search starts one character before it and finds the
    // end of the line before. For "a\nbc\n" the size is 5, the search starts at index 3 and stops
    // at 1, and the last line is "bc\n".
    const std::size_t last = run.out.rfind('\n', run.out.size() - 2);
    const std::string lastLine = run.out.substr(last + 1);
    // A change that alters the default search's node count has to update this number, the total
    // above and the strong search test below, which requires that this count does not appear.
    EXPECT_EQ(lastLine.rfind("850721 nodes ", 0), 0u) << lastLine;
    EXPECT_EQ(lastLine.substr(lastLine.size() - 5), " nps\n") << lastLine;
    std::size_t positionLines = 0;
    // Each position's line is counted by its "  best " marker. The increment steps past the start
    // of the last match; without it the same marker would be found forever.
    for (std::size_t at = 0; (at = run.out.find("  best ", at)) != std::string::npos; ++at) ++positionLines;
    EXPECT_EQ(positionLines, static_cast<std::size_t>(bench::benchPositionCount));
}

TEST(CommandLine, BenchAtAGivenDepth) {
    const ProgramRun run = runWithArguments({"bench", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The expected total comes from the same bench run inside the test, so no number has to be
    // kept up to date here. In the check below, the newline before it and the word after it make
    // the whole number match, not a part of a longer one.
    const std::string total = std::to_string(bench::runBench(2).totalNodes);
    EXPECT_EQ(run.out.rfind("Depth 2, ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n" + total + " nodes "), std::string::npos) << run.out;
}

// The search options go before or after the bench's word, their values
// without case (both once refused: "--search strong bench", "Strong").
TEST(CommandLine, BenchOfTheStrongSearchHasItsOwnSignature) {
    bench::BenchSearch strong;
    strong.kind = SearchKind::STRONG;
    // The strong search has its own depth for short, so the expected header and total both use
    // that constant. The last command also sets --hash 16 and must still reach this total.
    const std::string total = std::to_string(bench::runBench(bench::STRONG_SHORT_DEPTH, nullptr, strong).totalNodes);
    for (const Arguments& arguments : {Arguments{"bench", "--search", "strong", "short"},
                                       Arguments{"--search", "strong", "bench", "short"},
                                       Arguments{"--search", "Strong", "--hash", "16", "bench", "short"}}) {
        SCOPED_TRACE(arguments[0] + " " + arguments[1] + " " + arguments[2]);
        const ProgramRun run = runWithArguments(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.rfind("Depth " + std::to_string(bench::STRONG_SHORT_DEPTH) + ", ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("\n" + total + " nodes "), std::string::npos) << run.out;
        // The default search's total must be absent, which shows that the option really changed
        // the search and was not just accepted.
        EXPECT_EQ(run.out.find("\n850721 nodes "), std::string::npos) << run.out;
    }
}

// The options start a protocol session: here UCI with the strong search and
// its hash, whose nodes at a fixed depth are the strong search's own.
TEST(CommandLine, SearchOptionsStartTheSessionWithThatSearch) {
    struct Nodes : SearchReporter {
        std::int64_t atDepth6 = 0;
        void iterationFinished(const IterationInfo& info) override {
            // Iterations at other depths are ignored, so the field stays 0 if depth 6 is never
            // reported, and the comparison at the end then fails.
            if (info.depth == 6) atDepth6 = info.nodes;
        }
    } expected;
    auto board = std::make_unique<Board>();
    board->generateMoves();
    StrongSearcher strong;
    // These settings have to agree with the --hash 8 and --threads 1 passed to the engine below.
    // Table size and thread count can both change how many nodes a search visits, so change the
    // two sides together.
    strong.configure(SearchSettings{8, 1, 1});
    SearchLimits limits;
    limits.depth = 6;
    strong.run(*board, limits, &expected);

    EngineProcess engine({"--search", "strong", "--hash", "8", "--threads", "1"});
    ASSERT_TRUE(engine.send("uci"));
    ASSERT_TRUE(engine.send("position startpos"));
    ASSERT_TRUE(engine.send("go depth 6"));
    std::string info;
    // The replies to uci are not awaited separately; this loop reads past them. It ends at the
    // bestmove line or when no line comes, and the last depth 6 line is kept. If there was none,
    // info stays empty and the check below fails and prints it.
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
    // From the initial position depth 1 gives 20 moves, depth 2 gives 400 and depth 3 gives 8902.
    // The last FEN stops after the en passant field, so the two move counters may be left out.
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
        // The node count must open the output, and its newline closes the number. The speed after
        // "nps: " differs from run to run and is left unchecked.
        EXPECT_EQ(run.out.rfind(c.nodes + "nps: ", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// An empty board is a readable FEN but has no kings. The refusal repeats the FEN and leaves out
// the usage, since the command itself was well formed.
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
    // Without arguments the tool runs at depth 6. An optional without a value never equals a
    // string, so a line that does not arrive fails here without a separate check.
    EXPECT_EQ(bench.readLine(), "Depth 6, " + std::to_string(bench::benchPositionCount) + " positions");
    const auto first = bench.readLine();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->rfind("  1 initial position ", 0), 0u) << *first;
    // A wait of 0 asks only whether the process has ended by now; no value means it is still
    // running. If the tool held its output back until the end, the first line would arrive with
    // the work already done.
    EXPECT_FALSE(bench.waitExit(0).has_value()) << "the whole bench ran before its first line came";
    ::kill(bench.pid(), SIGKILL);
}

}  // namespace
}  // namespace kestrova::testing

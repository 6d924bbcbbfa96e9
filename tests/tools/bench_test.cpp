#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/wait.h>

#include "nnue/builtin_network.h"
#include "tools/bench_suite.h"

namespace kestrova::bench {
namespace {

// The search's signature: the total node count of the short bench. Every
// change to move order, pruning, extensions or evaluation changes it; when
// such a change is intended, update the figure and say so with the change.
constexpr std::int64_t SHORT_BENCH_SIGNATURE = 850721;

TEST(BenchTest, ShortRunMatchesTheSignature) {
    const BenchResult result = runBench(SHORT_DEPTH);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(static_cast<int>(result.entries.size()), benchPositionCount);
    EXPECT_GE(benchPositionCount, 30);
    EXPECT_EQ(result.totalNodes, SHORT_BENCH_SIGNATURE);

    std::int64_t sum = 0;
    for (const BenchEntry& entry : result.entries) sum += entry.nodes;
    EXPECT_EQ(sum, result.totalNodes);
}

// The strong search's own signature: its short bench with one thread, the
// default hash and the built-in network. Its tuning and every new network in
// nets/default move it: this is the one figure to update, and the change
// says so.
constexpr std::int64_t STRONG_SHORT_BENCH_SIGNATURE = 384307;

TEST(BenchTest, StrongShortRunMatchesItsSignature) {
    BenchSearch strong;
    strong.kind = SearchKind::STRONG;
    const BenchResult result = runBench(STRONG_SHORT_DEPTH, nullptr, strong);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.totalNodes, STRONG_SHORT_BENCH_SIGNATURE) << "with the network " << nnue::builtInNetworkName;
    // Every position that has a move gets one.
    for (const BenchEntry& entry : result.entries) {
        const std::string label = entry.position->label;
        const bool noMove = label == "white is mated" || label == "black is stalemated";
        EXPECT_EQ(entry.bestMove.isNone(), noMove) << label;
    }
}

std::string runCommand(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    status = pclose(pipe);
    return output;
}

TEST(BenchTest, ToolPrintsEveryPositionAndTheTotal) {
    int status = 0;
    const std::string output = runCommand(std::string(KESTROVA_BENCH_BINARY) + " short", status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(output.rfind("Depth " + std::to_string(SHORT_DEPTH) + ", ", 0), 0u) << output;
    EXPECT_NE(output.find("\nTotal nodes: " + std::to_string(SHORT_BENCH_SIGNATURE) + "\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("\nNodes per second: "), std::string::npos) << output;
    // The mated position has no move; the mate in one is found.
    EXPECT_NE(output.find("best none\n"), std::string::npos) << output;
    EXPECT_NE(output.find("best a1a8\n"), std::string::npos) << output;
    std::size_t positionLines = 0;
    for (std::size_t at = 0; (at = output.find(" nodes ", at)) != std::string::npos; ++at) ++positionLines;
    EXPECT_EQ(positionLines, static_cast<std::size_t>(benchPositionCount));

    for (const char* bad : {" 0", " 41", " deep", " 4 5", " 4x"}) {
        SCOPED_TRACE(bad);
        runCommand(std::string(KESTROVA_BENCH_BINARY) + bad + " 2>&1", status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    }
}

}  // namespace
}  // namespace kestrova::bench

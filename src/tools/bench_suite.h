#pragma once

// The bench: a fixed set of positions searched to a fixed depth with the
// engine's own fixed-depth search. Its total node count is the search's
// signature: any change to ordering, pruning or evaluation moves it.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/move.h"
#include "search/searcher.h"

namespace kestrova::bench {

struct BenchPosition {
    const char* label;
    const char* fen;
};

extern const BenchPosition benchPositions[];
extern const int benchPositionCount;

// Depth of the default run (well under 20 s in Release) and of the short run
// that CI and the signature test use.
constexpr int DEFAULT_DEPTH = 6;
constexpr int SHORT_DEPTH = 4;
constexpr int MAX_DEPTH = 40;
// The same for the strong search, which prunes far more.
constexpr int STRONG_DEFAULT_DEPTH = 13;
constexpr int STRONG_SHORT_DEPTH = 9;

// Which search the bench runs, and with what hash and threads. The strong
// search's signature is that of one thread and the default hash; with more
// threads only the speed means anything.
struct BenchSearch {
    SearchKind kind = SearchKind::CLASSIC;
    SearchSettings settings;
};

// The search "kestrova bench" runs when no --search is given: the classic
// one, or the strong one in a build configured with KESTROVA_BENCH_SEARCH
// set to strong (the build the root Makefile makes for distributed testing).
SearchKind commandLineBenchSearch();

// The depth an argument asks for: "short" or a number from 1 to MAX_DEPTH.
std::optional<int> benchDepthFromArgument(std::string_view argument, SearchKind kind = SearchKind::CLASSIC);
int defaultBenchDepth(SearchKind kind);

struct BenchEntry {
    const BenchPosition* position = nullptr;
    std::int64_t nodes = 0;
    Move bestMove;
};

struct BenchResult {
    std::vector<BenchEntry> entries;
    std::int64_t totalNodes = 0;
    std::int64_t elapsedMillis = 0;
    // Empty unless a position of the suite was refused by the FEN set-up.
    std::string error;

    std::int64_t nodesPerSecond() const { return totalNodes * 1000 / (elapsedMillis > 0 ? elapsedMillis : 1); }
};

// Searches every position of the suite to the given depth, thinking output
// off. With a progress stream, prints "Depth D, N positions" first and each
// position's line as soon as it is searched.
BenchResult runBench(int depth, std::ostream* progress = nullptr, const BenchSearch& search = {});

// The whole report: the progress lines, then the total node count, the time
// and the speed. Nothing (after the reason on err) when a position of the
// suite was refused.
std::optional<BenchResult> printBench(int depth, std::ostream& out, std::ostream& err, const BenchSearch& search = {});

}  // namespace kestrova::bench

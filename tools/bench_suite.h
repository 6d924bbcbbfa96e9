#pragma once

// The bench: a fixed set of positions searched to a fixed depth with the
// engine's own fixed-depth search. Its total node count is the search's
// signature: any change to ordering, pruning or evaluation moves it.

#include <cstdint>
#include <string>
#include <vector>

#include "board/move.h"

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
};

// Searches every position of the suite to the given depth, thinking output off.
BenchResult runBench(int depth);

}  // namespace kestrova::bench

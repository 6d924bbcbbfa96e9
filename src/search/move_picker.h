#pragma once

#include <algorithm>

#include "board/move.h"

namespace kestrova {

// Which move of moves[i, end) a search tries next: the earliest of the
// highest scores, or i itself when no score reaches 0.
//
// The reference: one scan that keeps the best so far.
inline int pickByScan(const Move* moves, int i, int end) {
    int bestIndex = i;
    int bestScore = -1;
    for (int j = i; j < end; ++j) {
        if (moves[j].score > bestScore) {
            bestScore = moves[j].score;
            bestIndex = j;
        }
    }
    return bestIndex;
}

// The same choice in two passes: the highest score first, a reduction the
// compiler runs on several scores at a time, then the first move that has it.
inline int pickBest(const Move* moves, int i, int end) {
    int best = -1;
    for (int j = i; j < end; ++j) best = std::max(best, moves[j].score);
    if (best < 0) return i;
    int j = i;
    while (moves[j].score != best) ++j;
    return j;
}

}  // namespace kestrova

#pragma once

#include "board/move.h"

namespace kestrova {

// Which move of moves[i, end) a search tries next: the earliest of the
// highest scores, or i itself when no score reaches 0. One scan that keeps
// the best so far, written without branches: the winner is unpredictable, a
// select is not.
inline int pickBest(const Move* moves, int i, int end) {
    int bestIndex = i;
    int bestScore = -1;
    for (int j = i; j < end; ++j) {
        const int score = moves[j].score;
        const bool better = score > bestScore;
        bestScore = better ? score : bestScore;
        bestIndex = better ? j : bestIndex;
    }
    return bestIndex;
}

}  // namespace kestrova

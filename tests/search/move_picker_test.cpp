/*
 * Checks the index pickBest returns for hand-written score lists, each turned into a move array
 * and scanned from a given start to its end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "search/move_picker.h"

namespace kestrova {
namespace {

// The moves differ in nothing but their score, so the squares can't influence the pick.
std::vector<Move> withScores(const std::vector<int>& scores) {
    std::vector<Move> moves;
    for (int score : scores) moves.emplace_back(1, 2, 0, 0, score);
    return moves;
}

TEST(MovePicker, ChoosesTheEarliestHighestScoreOrTheFirstMove) {
    struct Case {
        std::vector<int> scores;
        int from;
        // Counted from the start of the list, not from `from`: {9, 1, 9} scanned from 1 gives 2.
        int expected;
    };
    const Case cases[] = {
        {{5, 9, 9, 3}, 0, 1},              // ties: the earliest
        {{9, 1, 9}, 1, 2},                 // only from i on
        {{-1, -7, -1}, 0, 0},              // nothing reaches 0: i stays
        {{-5, 0, -2}, 0, 1},               // 0 beats the starting -1
        {{3}, 0, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, 8},
        {{2, 2, 2, 2, 2, 2, 2, 2, 2}, 3, 3},
        {{1000000 + 7, 100900, 1000000 + 7}, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<Move> moves = withScores(c.scores);
        const int end = static_cast<int>(moves.size());
        EXPECT_EQ(pickBest(moves.data(), c.from, end), c.expected);
    }
}

}  // namespace
}  // namespace kestrova

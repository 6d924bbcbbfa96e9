#include "driver/show.h"

#include <gtest/gtest.h>

#include "board/types.h"
#include "search/search_result.h"

namespace kestrova {
namespace {

// The analysis progress names the root move under search as the move text
// does: a promotion with its letter (it was once dropped).
TEST(StatisticsText, NamesTheMoveUnderSearchWithItsPromotion) {
    struct Case {
        int packed;
        const char* expected;
    };
    constexpr int E7 = 12, E8 = 4, D7 = 11, C8 = 2, E2 = 52, E4 = 36;
    const Case cases[] = {
        {E7 | E8 << 6 | QUEEN << 12, "stat01: 14 529408 7 18 20 e7e8q"},
        {D7 | C8 << 6 | KNIGHT << 12, "stat01: 14 529408 7 18 20 d7c8n"},
        {E7 | E8 << 6 | ROOK << 12, "stat01: 14 529408 7 18 20 e7e8r"},
        {E2 | E4 << 6, "stat01: 14 529408 7 18 20 e2e4"},
        {-1, "stat01: 14 529408 7 18 20"},
    };
    for (const Case& c : cases) {
        SearchProgress progress;
        progress.nodes = 529408;
        progress.depth = 7;
        progress.movesLeft = 18;
        progress.totalMoves = 20;
        progress.currentMove = c.packed;
        EXPECT_EQ(statisticsText(14, progress), c.expected);
    }
}

}  // namespace
}  // namespace kestrova

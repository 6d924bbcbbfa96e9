#include "match/san.h"

#include <gtest/gtest.h>

#include "board/fen.h"
#include "support/positions.h"

namespace kestrova::match {
namespace {

using kestrova::testing::findMove;
using kestrova::testing::makeBoard;
using kestrova::testing::moveTexts;

TEST(San, NamesMovesAsTheStandardWritesThem) {
    struct Case {
        const char* fen;
        const char* move;
        const char* san;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
        // Two knights reach d2: the file tells them apart.
        {"4k3/8/8/8/8/8/8/1N3N1K w - - 0 1", "b1d2", "Nbd2"},
        // Two rooks on the a-file: the rank does.
        {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        // Three queens reach b2: neither alone is enough.
        {"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a1b2", "Qa1b2"},
        // The knight on e3 is pinned, so it is no rival for c4.
        {"4r2k/8/8/N7/8/4N3/8/4K3 w - - 0 1", "a5c4", "Nc4"},
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", "exd5"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", "b8=Q+"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", "b8=N"},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7", "Qxf7#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        auto board = makeBoard(c.fen);
        const Move move = findMove(*board, c.move);
        ASSERT_FALSE(move.isNone());
        const std::vector<std::string> before = moveTexts(*board);
        EXPECT_EQ(sanOf(*board, move), c.san);
        // The position and the listed moves are as they were.
        EXPECT_EQ(fenOf(*board, 1), fenOf(*makeBoard(c.fen), 1));
        EXPECT_EQ(moveTexts(*board), before);
    }
}

}  // namespace
}  // namespace kestrova::match

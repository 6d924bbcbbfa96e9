#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/quiet_move.h"
#include "support/positions.h"

namespace kestrova {
namespace {

using testing::makeBoard;

// Every plain quiet move of the current ply, judged unmade, against
// makeMove and the check test after it; returns how many were judged.
int expectJudgedAsMade(Board& b, const std::string& where) {
    if (b.sideToMoveInCheck()) return 0;
    int judged = 0;
    for (int i = b.firstMove[b.searchPly]; i < b.firstMove[b.searchPly + 1]; ++i) {
        const Move m = b.moveStack[i];
        if (!isPlainQuiet(m)) continue;
        const bool legal = quietMoveIsLegal(b, m);
        const bool check = legal && quietMoveGivesCheck(b, m);
        const bool made = b.makeMove(m);
        EXPECT_EQ(legal, made) << where << ": " << m.moveText();
        if (made) {
            EXPECT_EQ(check, b.sideToMoveInCheck()) << where << ": " << m.moveText();
            b.takeBack();
        }
        ++judged;
    }
    return judged;
}

TEST(QuietMove, JudgedUnmadeAsMakeMoveFindsIt) {
    const char* fens[] = {
        // Pinned men (on a file, a diagonal, moving along the pin or off it)
        // and a king beside attacked squares.
        "4r1k1/8/8/8/4N3/8/4R3/4K3 w - - 0 1",
        "6k1/8/8/3q4/8/8/B5R1/1K6 w - - 0 1",
        "3rk3/8/8/8/1b6/8/3N4/4K3 w - - 0 1",
        // Discovered checks by a rook, a bishop and a queen; direct ones by
        // every man.
        "4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1",
        "7k/8/8/4P3/8/2B5/8/K7 w - - 0 1",
        "k7/8/2P5/8/4Q3/8/6N1/K3R3 w - - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
    };
    for (const char* fen : fens) {
        auto board = makeBoard(fen);
        EXPECT_GT(expectJudgedAsMade(*board, fen), 0) << fen;
    }
}

TEST(QuietMove, JudgedUnmadeAsMakeMoveFindsItAlongRandomGames) {
    auto board = makeBoard();
    std::uint32_t random = 11;
    int judged = 0;
    for (int game = 0; game < 40; ++game) {
        board->newGame();
        for (int ply = 0; ply < 150; ++ply) {
            board->searchPly = 0;
            board->generateMoves();
            judged += expectJudgedAsMade(*board, "game " + std::to_string(game) + " ply " + std::to_string(ply));
            const int first = board->firstMove[0];
            const int count = board->firstMove[1] - first;
            bool moved = false;
            for (int tries = 0; tries < count && !moved; ++tries) {
                random = random * 1664525 + 1013904223;
                moved = board->makeMove(board->moveStack[first + static_cast<int>((random >> 8) % count)]);
            }
            if (!moved) break;
        }
    }
    EXPECT_GT(judged, 10000);
}

}  // namespace
}  // namespace kestrova

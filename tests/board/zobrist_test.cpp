// The position key: the one makeMove and takeBack keep equals the key worked
// out from scratch everywhere, and it tells apart what repetitions must.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/zobrist.h"
#include "support/board_checks.h"
#include "support/positions.h"

namespace kestrova {
namespace {

// Walks the legal move tree and counts the nodes whose kept key (after the
// move, and again after the take-back) differs from the key from scratch.
int keyFaults(Board& board, int depth) {
    int faults = board.key != board.computeKey();
    if (depth == 0) return faults;
    board.generateMoves();
    const int ply = board.searchPly;
    for (int i = board.firstMove[ply]; i < board.firstMove[ply + 1]; ++i) {
        const std::uint64_t before = board.key;
        if (!board.makeMove(board.moveStack[i])) {
            faults += board.key != before;
            continue;
        }
        faults += keyFaults(board, depth - 1);
        board.takeBack();
        faults += board.key != before;
    }
    return faults;
}

// Castling both ways, en passant, promotions with and without capture,
// checks: every kind of move changes the key.
const char* const everyKindOfMove[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
};

TEST(PositionKey, KeptKeyEqualsTheKeyFromScratchOverPerftWalks) {
    for (const char* fen : everyKindOfMove) {
        auto board = testing::makeBoard(fen);
        EXPECT_EQ(keyFaults(*board, 3), 0) << fen;
    }
}

// Two plies deep on two Boards, one making and taking back with the key and
// one without: both accept the same moves and reach the same positions;
// without it the key stays the root's, and taking back leaves both keys as
// they were.
TEST(PositionKey, MakingWithoutTheKeyMakesTheSameMovesAndLeavesTheKey) {
    for (const char* fen : everyKindOfMove) {
        SCOPED_TRACE(fen);
        auto keyed = testing::makeBoard(fen);
        auto plain = testing::makeBoard(fen);
        const std::uint64_t root = plain->key;
        int moves = 0;
        auto walk = [&](auto& self, int depth) -> void {
            keyed->generateMoves();
            plain->generateMoves();
            const int ply = plain->searchPly;
            for (int i = plain->firstMove[ply]; i < plain->firstMove[ply + 1]; ++i) {
                const Move move = plain->moveStack[i];
                const bool made = keyed->makeMove(move);
                ASSERT_EQ(plain->makeMoveWithoutKey(move), made) << move.moveText();
                ASSERT_TRUE(testing::BoardSnapshot(*plain).samePosition(testing::BoardSnapshot(*keyed)))
                    << move.moveText();
                ASSERT_EQ(plain->key, root);
                if (!made) continue;
                ++moves;
                if (depth > 1) self(self, depth - 1);
                keyed->takeBack();
                plain->takeBackWithoutKey();
                ASSERT_EQ(plain->key, root);
                ASSERT_EQ(keyed->key, keyed->computeKey());
            }
        };
        walk(walk, 2);
        EXPECT_GT(moves, 0);
    }
}

TEST(PositionKey, KeptKeyEqualsTheKeyFromScratchInPseudoRandomGames) {
    auto board = testing::makeBoard();
    std::uint32_t random = 2024;
    int plies = 0;
    for (int game = 0; game < 20; ++game) {
        board->newGame();
        for (int ply = 0; ply < 200; ++ply) {
            board->searchPly = 0;
            board->generateMoves();
            std::vector<Move> legal;
            for (int i = board->firstMove[0]; i < board->firstMove[1]; ++i) {
                if (!board->makeMove(board->moveStack[i])) continue;
                board->takeBack();
                legal.push_back(board->moveStack[i]);
            }
            if (legal.empty()) break;
            random = random * 1664525 + 1013904223;
            ASSERT_TRUE(board->makeMove(legal[(random >> 8) % legal.size()]));
            ASSERT_EQ(board->key, board->computeKey()) << "game " << game << " ply " << ply;
            ++plies;
        }
        // Taking the whole game back gives every earlier key again.
        while (board->undoCount > 0) {
            const std::uint64_t recorded = board->undoStack[board->undoCount - 1].key;
            board->takeBack();
            ASSERT_EQ(board->key, recorded);
        }
        EXPECT_EQ(board->key, board->computeKey());
    }
    EXPECT_GT(plies, 1000);
}

TEST(PositionKey, SamePositionSameKeyWhateverTheMoveOrder) {
    auto a = testing::makeBoard();
    auto b = testing::makeBoard();
    ASSERT_TRUE(testing::playMoves(*a, {"g1f3", "g8f6", "b1c3", "b8c6"}));
    ASSERT_TRUE(testing::playMoves(*b, {"b1c3", "b8c6", "g1f3", "g8f6"}));
    EXPECT_EQ(a->key, b->key);
    // Out and back again: the start position's key.
    auto c = testing::makeBoard();
    const std::uint64_t start = c->key;
    ASSERT_TRUE(testing::playMoves(*c, {"g1f3", "g8f6", "f3g1", "f6g8"}));
    EXPECT_EQ(c->key, start);
    // A FEN of the same position keys alike.
    EXPECT_EQ(testing::makeBoard("r1bqkb1r/pppppppp/2n2n2/8/8/2N2N2/PPPPPPPP/R1BQKB1R w KQkq - 4 3")->key, a->key);
}

TEST(PositionKey, SideRightsAndEnPassantFileEachChangeTheKey) {
    const std::uint64_t base = testing::makeBoard("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq - 0 1")->key;
    const char* variants[] = {
        "r3k2r/8/8/3pP3/8/8/8/R3K2R b KQkq - 0 1",   // the other side to move
        "r3k2r/8/8/3pP3/8/8/8/R3K2R w Kkq - 0 1",    // one right fewer
        "r3k2r/8/8/3pP3/8/8/8/R3K2R w - - 0 1",      // none
        "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1",  // en passant on d6
    };
    for (const char* fen : variants) EXPECT_NE(testing::makeBoard(fen)->key, base) << fen;
}

}  // namespace
}  // namespace kestrova

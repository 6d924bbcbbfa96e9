// The accumulators kept per ply against the ones worked out from scratch,
// over every kind of move, null moves, take-backs and stale plies skipped.

#include "nnue/accumulator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "nnue/features.h"
#include "nnue/inference.h"
#include "nnue/random_network.h"
#include "support/positions.h"

namespace kestrova::nnue {
namespace {

using testing::makeBoard;

::testing::AssertionResult sameAsFromScratch(const Network& net, const Accumulator& acc, const Board& board) {
    Accumulator scratch;
    refreshAccumulator(net, board.pieceBits, scratch);
    if (std::memcmp(acc.bits, board.pieceBits, sizeof acc.bits) != 0) {
        return ::testing::AssertionFailure() << "the entry stands for other men";
    }
    for (int p = 0; p < 2; ++p) {
        for (int j = 0; j < HIDDEN; ++j) {
            if (acc.values[p][j] != scratch.values[p][j]) {
                return ::testing::AssertionFailure() << "perspective " << p << " neuron " << j << ": kept "
                                                     << acc.values[p][j] << ", from scratch " << scratch.values[p][j];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The kinds of move a walk went through.
struct Seen {
    int quiet = 0, capture = 0, kingside = 0, queenside = 0, enPassant = 0, nullMove = 0;
    int promotion[6] = {};
    int capturePromotion = 0;

    void note(const Move& m) {
        if (m.flags & MOVE_CASTLE) (m.to % 8 == 6 ? kingside : queenside)++;
        if (m.flags & MOVE_EN_PASSANT) ++enPassant;
        if (m.flags & MOVE_PROMOTION) ++promotion[m.promote];
        if ((m.flags & MOVE_PROMOTION) && (m.flags & MOVE_CAPTURE)) ++capturePromotion;
        if (m.flags & MOVE_CAPTURE) ++capture;
        if (!(m.flags & (MOVE_CAPTURE | MOVE_CASTLE | MOVE_PROMOTION | MOVE_EN_PASSANT))) ++quiet;
    }
};

// The search's pass, as the strong worker makes it: no men change.
void makeNull(Board& b, AccumulatorStack& stack) {
    b.sideToMove ^= 1;
    b.otherSide ^= 1;
    b.firstMove[b.searchPly + 1] = b.firstMove[b.searchPly];
    ++b.searchPly;
    stack.invalidate(b.searchPly);
}

void takeBackNull(Board& b) {
    --b.searchPly;
    b.sideToMove ^= 1;
    b.otherSide ^= 1;
}

// Every line to the depth, each position evaluated when evaluateAll or at
// the last ply (then the plies between are skipped, stale), a null move
// tried from every inner node.
void walk(const Network& net, Board& b, AccumulatorStack& stack, int depth, bool evaluateAll, Seen& seen) {
    if (evaluateAll || depth == 0) {
        ASSERT_TRUE(sameAsFromScratch(net, stack.current(b), b)) << "at ply " << b.searchPly;
        ASSERT_EQ(stack.evaluate(b), evaluatePosition(net, b));
    }
    if (depth == 0) return;
    makeNull(b, stack);
    ++seen.nullMove;
    ASSERT_TRUE(sameAsFromScratch(net, stack.current(b), b)) << "after a null move at ply " << b.searchPly;
    ASSERT_EQ(stack.evaluate(b), evaluatePosition(net, b));
    takeBackNull(b);
    b.generateMoves();
    for (int i = b.firstMove[b.searchPly]; i < b.firstMove[b.searchPly + 1]; ++i) {
        const Move move = b.moveStack[i];
        stack.invalidate(b.searchPly + 1);
        if (!b.makeMove(move)) continue;
        seen.note(move);
        walk(net, b, stack, depth - 1, evaluateAll, seen);
        b.takeBack();
        if (::testing::Test::HasFatalFailure()) return;
    }
}

struct Walk {
    const char* what;
    const char* fen;
    int depth;
};

constexpr Walk WALKS[] = {
    // Castling both ways for White, captures, en passant after a2a4 b4xa3.
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
    // Both sides' castling, Black first.
    {"rooks", "r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R b KQkq - 0 1", 2},
    // Every promotion, with and without capture, for both colours.
    {"promotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3},
    // En passant at once.
    {"en passant", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 2},
};

TEST(Accumulator, KeptEqualsFromScratchOverEveryKindOfMove) {
    const auto net = randomNetwork(11);
    Seen seen;
    for (const bool evaluateAll : {true, false}) {
        for (const Walk& w : WALKS) {
            SCOPED_TRACE(std::string(w.what) + (evaluateAll ? ", every ply" : ", the last ply only"));
            auto board = makeBoard(w.fen);
            auto stack = std::make_unique<AccumulatorStack>();
            stack->reset(*net, *board);
            walk(*net, *board, *stack, w.depth, evaluateAll, seen);
            if (HasFatalFailure()) return;
        }
    }
    // The table covers what it claims.
    EXPECT_GT(seen.quiet, 0);
    EXPECT_GT(seen.capture, 0);
    EXPECT_GT(seen.kingside, 0);
    EXPECT_GT(seen.queenside, 0);
    EXPECT_GT(seen.enPassant, 0);
    EXPECT_GT(seen.nullMove, 0);
    for (const int kind : {KNIGHT, BISHOP, ROOK, QUEEN}) EXPECT_GT(seen.promotion[kind], 0) << kind;
    EXPECT_GT(seen.capturePromotion, 0);
}

// A long line of seeded random moves, take-backs and null moves, evaluated
// at random plies: entries are brought up from whichever ply below was last
// worked out.
TEST(Accumulator, KeptEqualsFromScratchAlongRandomLines) {
    const auto net = randomNetwork(12);
    std::uint64_t state = 2027;
    auto next = [&](int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(n));
    };
    for (const char* fen : {"", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"}) {
        auto board = makeBoard(fen);
        Board& b = *board;
        auto stack = std::make_unique<AccumulatorStack>();
        stack->reset(*net, b);
        bool nulls[MAX_PLIES + 1] = {};
        for (int step = 0; step < 3000; ++step) {
            const int ply = b.searchPly;
            const int roll = next(10);
            if (ply > 0 && (roll < 3 || ply >= 60)) {
                if (nulls[ply]) {
                    takeBackNull(b);
                } else {
                    b.takeBack();
                }
            } else if (roll == 3 && (ply == 0 || !nulls[ply]) && !b.inCheck(b.sideToMove)) {
                makeNull(b, *stack);
                nulls[b.searchPly] = true;
            } else {
                b.generateMoves();
                const int first = b.firstMove[ply];
                const int count = b.firstMove[ply + 1] - first;
                if (count == 0) continue;
                stack->invalidate(ply + 1);
                if (b.makeMove(b.moveStack[first + next(count)])) nulls[b.searchPly] = false;
            }
            if (next(2) == 0) {
                ASSERT_TRUE(sameAsFromScratch(*net, stack->current(b), b)) << "step " << step;
                ASSERT_EQ(stack->evaluate(b), evaluatePosition(*net, b)) << "step " << step;
            }
        }
    }
}

// From the start position to one that shares few men with it: past the
// limit of changed men the entry is worked out afresh, with the same result.
TEST(Accumulator, ManyChangesGiveTheSameSumsAsFromScratch) {
    const auto net = randomNetwork(13);
    auto start = makeBoard();
    auto other = makeBoard("1k6/8/8/3q4/8/8/6R1/K7 w - - 0 1");
    auto nearly = makeBoard("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    Accumulator from;
    refreshAccumulator(*net, start->pieceBits, from);
    for (const Board* target : {other.get(), nearly.get()}) {
        Accumulator to;
        updateAccumulator(*net, from, target->pieceBits, to);
        EXPECT_TRUE(sameAsFromScratch(*net, to, *target));
    }
}

// A man's input from both sides: each side sees the board from its own
// first rank, its own men first.
TEST(Accumulator, FeaturesFollowTheNetworksNumbering) {
    // The board's e2 is its square 52; the network's e2 is 12.
    EXPECT_EQ(featureIndex(WHITE, WHITE, PAWN, 52), 12);
    EXPECT_EQ(featureIndex(BLACK, WHITE, PAWN, 52), 384 + 52);
    // Black's king on e8 (board square 4) is, for Black, its own king on its e1.
    EXPECT_EQ(featureIndex(BLACK, BLACK, KING, 4), 5 * 64 + 4);
    EXPECT_EQ(featureIndex(WHITE, BLACK, KING, 4), 384 + 5 * 64 + 60);
    // White's a1 rook is input 3 * 64 + 0 for White.
    EXPECT_EQ(featureIndex(WHITE, WHITE, ROOK, 56), 3 * 64);
}

// The position upside down with the colours swapped (the rows' order
// reversed, the letters' case swapped, the other side to move).
std::string mirrorFen(const std::string& fen) {
    const std::string placement = fen.substr(0, fen.find(' '));
    std::string rows[8];
    int row = 0;
    for (const char c : placement) {
        if (c == '/') {
            ++row;
        } else {
            rows[row] += static_cast<char>(std::isalpha(static_cast<unsigned char>(c)) ? c ^ 0x20 : c);
        }
    }
    std::string mirrored;
    for (int r = 7; r >= 0; --r) mirrored += rows[r] + (r > 0 ? "/" : "");
    const char side = fen[fen.find(' ') + 1] == 'w' ? 'b' : 'w';
    return mirrored + ' ' + side + " - - 0 1";
}

// A position and its mirror image with the colours swapped: each side's
// sums are the other's, for any network.
TEST(Accumulator, MirroredPositionsSwapThePerspectives) {
    const auto net = randomNetwork(14);
    const std::string fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - 0 1";
    auto board = makeBoard(fen);
    auto mirror = makeBoard(mirrorFen(fen));
    ASSERT_EQ(mirror->squarePiece[4], KING);
    ASSERT_EQ(mirror->squareColor[4], BLACK);
    Accumulator a;
    Accumulator m;
    refreshAccumulator(*net, board->pieceBits, a);
    refreshAccumulator(*net, mirror->pieceBits, m);
    EXPECT_EQ(std::memcmp(a.values[WHITE], m.values[BLACK], sizeof a.values[WHITE]), 0);
    EXPECT_EQ(std::memcmp(a.values[BLACK], m.values[WHITE], sizeof a.values[BLACK]), 0);
    EXPECT_EQ(evaluatePosition(*net, *board), evaluatePosition(*net, *mirror));
}

}  // namespace
}  // namespace kestrova::nnue

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/board_tables.h"
#include "board/movegen_reference.h"

namespace kestrova {

namespace {

// Ordering scores.
constexpr int CAPTURE_BASE = 100000;
constexpr int PAWN_CAPTURE_BASE = 99900;
constexpr int promotionScore[5] = {0, 100300, 100300, 100500, 100900};

constexpr std::uint64_t FILE_A = 0x0101010101010101ULL;
constexpr std::uint64_t FILE_H = FILE_A << 7;
constexpr std::uint64_t ROW_7 = 0xffULL << 8;   // White's pawns one step from promoting
constexpr std::uint64_t ROW_2 = 0xffULL << 48;  // Black's

// Appends to the slice of one ply.
struct MoveWriter {
    Move* moves;
    int count;

    void add(int from, int to, int flags, int score, int promote = 0) {
        moves[count++] = Move(from, to, promote, flags, score);
    }
    void addPromotions(int from, int to, int flags) {
        for (int piece = KNIGHT; piece <= QUEEN; ++piece) add(from, to, flags, promotionScore[piece], piece);
    }
};

}  // namespace

// The two generators share one walk over the men; Captures selects the
// quiescence variant (captures, queen promotions and en passant only).
template <bool Captures>
static void generate(Board& b, const HistoryTable& history) {
    const int ply = b.searchPly;
    MoveWriter w{b.moveStack + b.firstMove[ply], 0};
    const int side = b.sideToMove;
    const int xside = b.otherSide;
    const int* color = b.squareColor;
    const int* piece = b.squarePiece;
    const PieceList& lists = b.pieceLists;
    int mobility = 0;
    const std::uint64_t(&theirs)[6] = b.pieceBits[xside];
    const std::uint64_t enemy = theirs[PAWN] | theirs[KNIGHT] | theirs[BISHOP] | theirs[ROOK] | theirs[QUEEN] | theirs[KING];

    auto capture = [&](int from, int to, int mover) {
        w.add(from, to, MOVE_CAPTURE, CAPTURE_BASE + 10 * pieceValue[piece[to]] - pieceValue[mover]);
    };
    auto quiet = [&](int from, int to, int flags) { w.add(from, to, flags, history[from][to]); };

    // Pawns.
    const int pawnStep = side == WHITE ? -8 : 8;
    const int leftTarget = side == WHITE ? -9 : 7;   // towards the a-file
    const int rightTarget = side == WHITE ? -7 : 9;  // towards the h-file
    // The captures variant looks only at pawns that can take or promote:
    // often there are none.
    const std::uint64_t pawns = b.pieceBits[side][PAWN];
    const std::uint64_t takers = side == WHITE ? (((enemy & ~FILE_H) << 9) | ((enemy & ~FILE_A) << 7) | ROW_7)
                                               : (((enemy & ~FILE_A) >> 9) | ((enemy & ~FILE_H) >> 7) | ROW_2);
    const int pawnCount = !Captures || (pawns & takers) ? lists.counts[side][PAWN] : 0;
    for (int i = 0; i < pawnCount; ++i) {
        const int s = lists.squares[side][PAWN][i];
        const int file = s & 7;
        const int ahead = s + pawnStep;
        const bool lastRow = side == WHITE ? ahead <= 7 : ahead >= 56;
        if (Captures && !(takers & (std::uint64_t{1} << s))) continue;
        auto pawnCapture = [&](int to) {
            if (!lastRow) {
                w.add(s, to, MOVE_PAWN | MOVE_CAPTURE, PAWN_CAPTURE_BASE + 10 * pieceValue[piece[to]]);
            } else if (Captures) {
                w.add(s, to, MOVE_PAWN | MOVE_CAPTURE | MOVE_PROMOTION, promotionScore[QUEEN], QUEEN);
            } else {
                w.addPromotions(s, to, MOVE_PAWN | MOVE_CAPTURE | MOVE_PROMOTION);
            }
        };
        if (file != 0 && color[s + leftTarget] == xside) pawnCapture(s + leftTarget);
        if (file != 7 && color[s + rightTarget] == xside) pawnCapture(s + rightTarget);
        if (color[ahead] == EMPTY) {
            if (lastRow) {
                if (Captures) {
                    w.add(s, ahead, MOVE_PAWN | MOVE_PROMOTION, promotionScore[QUEEN], QUEEN);
                } else {
                    w.addPromotions(s, ahead, MOVE_PAWN | MOVE_PROMOTION);
                }
            } else if (!Captures) {
                quiet(s, ahead, MOVE_PAWN);
                const bool homeRow = side == WHITE ? s >= 48 : s <= 15;
                if (homeRow && color[ahead + pawnStep] == EMPTY) {
                    quiet(s, ahead + pawnStep, MOVE_PAWN | MOVE_PAWN_DOUBLE);
                }
            }
        }
    }

    // Sliders walk their rays nearest square first. Captures need only the
    // first man on each ray, found from the slider's whole reach, which is
    // tested first: most have nothing to take. A ray holds at most one man
    // of the reach.
    auto slideCaptures = [&](int from, const std::uint64_t (&rays)[4], std::uint64_t targets, int mover) {
        if (!targets) return;
        for (const std::uint64_t ray : rays) {
            if (targets & ray) capture(from, std::countr_zero(targets & ray), mover);
        }
    };
    auto slide = [&](int from, const int (&rays)[4][8], int mover, bool counted) {
        for (const int* ray : rays) {
            for (; *ray != -1; ++ray) {
                const int to = *ray;
                const int c = color[to];
                if (c == EMPTY) {
                    if (!Captures) {
                        quiet(from, to, 0);
                        mobility += counted;
                    }
                    continue;
                }
                if (c == xside) {
                    capture(from, to, mover);
                    if (!Captures) mobility += counted;
                }
                break;
            }
        }
    };
    auto step = [&](int from, const int* targets, std::uint64_t reach, int mover) {
        if (Captures && !(reach & enemy)) return;
        for (; *targets != -1; ++targets) {
            const int to = *targets;
            const int c = color[to];
            if (c == EMPTY) {
                if (!Captures) quiet(from, to, 0);
            } else if (c == xside) {
                capture(from, to, mover);
            }
        }
    };

    for (int i = 0; i < lists.counts[side][ROOK]; ++i) {
        const int s = lists.squares[side][ROOK][i];
        if (Captures) {
            slideCaptures(s, b.rookRayBits[s], rookAttacks(s, b.occupied) & enemy, ROOK);
        } else {
            slide(s, b.rookRays[s], ROOK, false);
        }
    }
    for (int i = 0; i < lists.counts[side][BISHOP]; ++i) {
        const int s = lists.squares[side][BISHOP][i];
        if (Captures) {
            slideCaptures(s, b.bishopRayBits[s], bishopAttacks(s, b.occupied) & enemy, BISHOP);
        } else {
            slide(s, b.bishopRays[s], BISHOP, true);
        }
    }
    for (int i = 0; i < lists.counts[side][KNIGHT]; ++i) {
        const int s = lists.squares[side][KNIGHT][i];
        step(s, b.knightSteps[s], b.knightStepBits[s], KNIGHT);
    }
    {
        const int s = lists.squares[side][KING][0];
        step(s, b.kingSteps[s], b.kingStepBits[s], KING);
    }
    for (int i = 0; i < lists.counts[side][QUEEN]; ++i) {
        const int s = lists.squares[side][QUEEN][i];
        if (Captures) {
            slideCaptures(s, b.rookRayBits[s], rookAttacks(s, b.occupied) & enemy, QUEEN);
            slideCaptures(s, b.bishopRayBits[s], bishopAttacks(s, b.occupied) & enemy, QUEEN);
        } else {
            slide(s, b.rookRays[s], QUEEN, true);
            slide(s, b.bishopRays[s], QUEEN, true);
        }
    }

    // Castling is listed from the rights alone; makeMove checks the squares.
    if (!Captures) {
        if (side == BLACK) {
            if (b.castleRights & CASTLE_BLACK_KINGSIDE) quiet(4, 6, MOVE_CASTLE);
            if (b.castleRights & CASTLE_BLACK_QUEENSIDE) quiet(4, 2, MOVE_CASTLE);
        } else {
            if (b.castleRights & CASTLE_WHITE_KINGSIDE) quiet(60, 62, MOVE_CASTLE);
            if (b.castleRights & CASTLE_WHITE_QUEENSIDE) quiet(60, 58, MOVE_CASTLE);
        }
    }

    // En passant: the pawns beside the square passed over.
    const int e = b.epSquare;
    if (e != -1) {
        constexpr int flags = MOVE_PAWN | MOVE_EN_PASSANT | MOVE_CAPTURE;
        auto ownPawn = [&](int s) { return color[s] == side && piece[s] == PAWN; };
        if (side == WHITE) {
            if ((e & 7) != 0 && ownPawn(e + 7)) quiet(e + 7, e, flags);
            if ((e & 7) != 7 && ownPawn(e + 9)) quiet(e + 9, e, flags);
        } else {
            if ((e & 7) != 0 && ownPawn(e - 9)) quiet(e - 9, e, flags);
            if ((e & 7) != 7 && ownPawn(e - 7)) quiet(e - 7, e, flags);
        }
    }

    b.firstMove[ply + 1] = b.firstMove[ply] + w.count;
#ifdef KESTROVA_CHECK_EVAL
    {
        Move reference[MAX_MOVES_PER_PLY];
        int referenceMobility = 0;
        const int count = referenceMoves(b, history, Captures, reference, referenceMobility);
        if (count != w.count || std::memcmp(reference, w.moves, sizeof(Move) * static_cast<std::size_t>(count)) != 0 ||
            (!Captures && referenceMobility != mobility)) {
            std::fprintf(stderr, "generate: the move list differs from the reference's\n");
            std::abort();
        }
    }
#endif
    // The full list is made at nodes that may try many moves: knowing there
    // whether the side is in check spares most of the legality tests. The
    // root position can be changed by hand (the side to move, the undo
    // count), and its moves are listed after every such change, so there the
    // check is worked out afresh.
    if (!Captures) {
        if (ply == 0) b.checkState[b.undoCount] = -1;
        b.sideToMoveInCheck();
    }
    b.mobility[WHITE] = 0;
    b.mobility[BLACK] = 0;
    if (!Captures) b.mobility[side] = mobility;
}

namespace {
constexpr HistoryTable NO_HISTORY = {};
}

void Board::generateMoves(const HistoryTable& history) { generate<false>(*this, history); }

void Board::generateMoves() { generate<false>(*this, NO_HISTORY); }

void Board::generateCaptures(const HistoryTable& history) { generate<true>(*this, history); }

void Board::generateCaptures() { generate<true>(*this, NO_HISTORY); }

}  // namespace kestrova

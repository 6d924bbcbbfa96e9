/*
 * Lists one side's moves by reading the per-square arrays and the piece lists, never changing the
 * Board. referenceMoves turns its run-time flag into one of two template instances, and
 * generateReference appends through a MoveWriter to the caller's array. The sections run pawns,
 * rooks, bishops, knights, king, queens, castling, en passant, and that order is part of the
 * result, so moving a section changes the list. Whether a move leaves the king attacked is not
 * examined here.
 */
#include "board/movegen_reference.h"

#include "board/board_tables.h"

namespace kestrova {

namespace {

// Ordering scores.
constexpr int CAPTURE_BASE = 100000;
// Pawn captures add ten times the victim's value and, unlike the other captures, subtract nothing
// for the mover.
constexpr int PAWN_CAPTURE_BASE = 99900;
// Indexed by piece type, KNIGHT (1) to QUEEN (4); slot 0 is PAWN and is not read. Knight and
// bishop promotions tie.
constexpr int promotionScore[5] = {0, 100300, 100300, 100500, 100900};

// Appends to a list.
struct MoveWriter {
    // The caller's array; add does no bounds check, so it must have room for the whole list.
    Move* moves;
    int count;

    void add(int from, int to, int flags, int score, int promote = 0) {
        moves[count++] = Move(from, to, promote, flags, score);
    }
    void addPromotions(int from, int to, int flags) {
        // Knight first, queen last: the order promotionOffset in the engine counts on in the
        // generator's list.
        for (int piece = KNIGHT; piece <= QUEEN; ++piece) add(from, to, flags, promotionScore[piece], piece);
    }
};

}  // namespace

// One square at a time, as the generators worked before they used bit sets.
template <bool Captures>
static int generateReference(const Board& b, const HistoryTable& history, Move* out, int& sideMobility) {
    MoveWriter w{out, 0};
    const int side = b.sideToMove;
    const int xside = b.otherSide;
    const int* color = b.squareColor;
    const int* piece = b.squarePiece;
    const PieceList& lists = b.pieceLists;
    int mobility = 0;

    auto capture = [&](int from, int to, int mover) {
        // Among captures of the same victim, the cheaper mover scores higher.
        w.add(from, to, MOVE_CAPTURE, CAPTURE_BASE + 10 * pieceValue[piece[to]] - pieceValue[mover]);
    };
    // Castling and en passant go through here too, so an en passant move is scored by history
    // although it carries MOVE_CAPTURE.
    auto quiet = [&](int from, int to, int flags) { w.add(from, to, flags, history[from][to]); };

    // Pawns.
    const int pawnStep = side == WHITE ? -8 : 8;
    const int leftTarget = side == WHITE ? -9 : 7;   // towards the a-file
    const int rightTarget = side == WHITE ? -7 : 9;  // towards the h-file
    for (int i = 0; i < lists.counts[side][PAWN]; ++i) {
        const int s = lists.squares[side][PAWN][i];
        const int file = s & 7;
        const int ahead = s + pawnStep;
        const bool lastRow = side == WHITE ? ahead <= 7 : ahead >= 56;
        auto pawnCapture = [&](int to) {
            if (!lastRow) {
                w.add(s, to, MOVE_PAWN | MOVE_CAPTURE, PAWN_CAPTURE_BASE + 10 * pieceValue[piece[to]]);
            } else if (Captures) {
                // The captures list promotes to a queen only, and the score ignores what was
                // taken.
                w.add(s, to, MOVE_PAWN | MOVE_CAPTURE | MOVE_PROMOTION, promotionScore[QUEEN], QUEEN);
            } else {
                w.addPromotions(s, to, MOVE_PAWN | MOVE_CAPTURE | MOVE_PROMOTION);
            }
        };
        // The file test stops a wrap round the board's edge: from a4 (32), 32 - 9 = 23 would be
        // h6.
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
                // Reached only when the square ahead is empty, so a double step cannot jump over a
                // man.
                if (homeRow && color[ahead + pawnStep] == EMPTY) {
                    quiet(s, ahead + pawnStep, MOVE_PAWN | MOVE_PAWN_DOUBLE);
                }
            }
        }
    }

    // Sliders walk their rays nearest square first.
    auto slide = [&](int from, const int (&rays)[4][8], int mover, bool counted) {
        for (const int* ray : rays) {
            // A ray holds at most seven squares, which leaves a slot for the -1 that ends it.
            for (; *ray != -1; ++ray) {
                const int to = *ray;
                const int c = color[to];
                if (c == EMPTY) {
                    if (!Captures) {
                        quiet(from, to, 0);
                        // A counted ray with two empty squares and then an enemy adds 3; with an
                        // own man there instead it adds 2.
                        mobility += counted;
                    }
                    continue;
                }
                if (c == xside) {
                    capture(from, to, mover);
                    if (!Captures) mobility += counted;
                }
                // Any man ends the ray, whether it was captured or is the side's own.
                break;
            }
        }
    };
    auto step = [&](int from, const int* targets, int mover) {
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
        slide(s, b.rookRays[s], ROOK, false);
    }
    for (int i = 0; i < lists.counts[side][BISHOP]; ++i) {
        const int s = lists.squares[side][BISHOP][i];
        slide(s, b.bishopRays[s], BISHOP, true);
    }
    for (int i = 0; i < lists.counts[side][KNIGHT]; ++i) {
        const int s = lists.squares[side][KNIGHT][i];
        step(s, b.knightSteps[s], KNIGHT);
    }
    {
        // Reads slot 0 without looking at the count, so the side to move must have a king.
        const int s = lists.squares[side][KING][0];
        step(s, b.kingSteps[s], KING);
    }
    for (int i = 0; i < lists.counts[side][QUEEN]; ++i) {
        const int s = lists.squares[side][QUEEN][i];
        slide(s, b.rookRays[s], QUEEN, true);
        slide(s, b.bishopRays[s], QUEEN, true);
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
            // With e on e6 (20), the white pawns that can take stand on d5 (27) and f5 (29). The
            // file tests keep an a-file or h-file target from matching a pawn across the edge.
            if ((e & 7) != 0 && ownPawn(e + 7)) quiet(e + 7, e, flags);
            if ((e & 7) != 7 && ownPawn(e + 9)) quiet(e + 9, e, flags);
        } else {
            if ((e & 7) != 0 && ownPawn(e - 9)) quiet(e - 9, e, flags);
            if ((e & 7) != 7 && ownPawn(e - 7)) quiet(e - 7, e, flags);
        }
    }

    sideMobility = Captures ? 0 : mobility;
    return w.count;
}

int referenceMoves(const Board& board, const HistoryTable& history, bool captures, Move* out, int& mobility) {
    return captures ? generateReference<true>(board, history, out, mobility)
                    : generateReference<false>(board, history, out, mobility);
}

}  // namespace kestrova

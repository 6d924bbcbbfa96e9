#pragma once

// Checks the tests share on the Board: one snapshot of everything the rest
// of the engine reads, and whether squares, piece lists and occupancy agree.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/board.h"

namespace kestrova::testing {

// Every man on the board is in its list, every list entry is on the board,
// the occupancy bits are the occupied squares and each side has one king.
inline ::testing::AssertionResult consistent(const Board& board) {
    int counted[2][6] = {};
    std::uint64_t occupied = 0;
    for (int s = 0; s < 64; ++s) {
        const int piece = board.squarePiece[s];
        const int colour = board.squareColor[s];
        if (piece == EMPTY || colour == EMPTY) {
            if (piece != colour) return ::testing::AssertionFailure() << "square " << s << " half empty";
            continue;
        }
        if (piece < 0 || piece > KING || (colour != WHITE && colour != BLACK)) {
            return ::testing::AssertionFailure() << "square " << s << " holds no man";
        }
        ++counted[colour][piece];
        occupied |= std::uint64_t{1} << s;
    }
    if (occupied != board.occupied) return ::testing::AssertionFailure() << "occupancy differs from the squares";
    for (int colour = 0; colour < 2; ++colour) {
        for (int type = 0; type < 6; ++type) {
            const int count = board.pieceLists.counts[colour][type];
            if (count != counted[colour][type]) {
                return ::testing::AssertionFailure() << "list " << colour << "/" << type << " counts " << count
                                                     << ", the board holds " << counted[colour][type];
            }
            for (int i = 0; i < count; ++i) {
                const int s = board.pieceLists.squares[colour][type][i];
                if (s < 0 || s >= 64 || board.squarePiece[s] != type || board.squareColor[s] != colour) {
                    return ::testing::AssertionFailure() << "list " << colour << "/" << type << " names square " << s;
                }
            }
        }
        if (counted[colour][KING] != 1) return ::testing::AssertionFailure() << "colour " << colour << " has no king";
    }
    return ::testing::AssertionSuccess();
}

// Everything the rest of the engine reads from the Board.
struct BoardSnapshot {
    explicit BoardSnapshot(const Board& b)
        : sideToMove(b.sideToMove),
          otherSide(b.otherSide),
          castleRights(b.castleRights),
          epSquare(b.epSquare),
          halfmoveClock(b.halfmoveClock),
          searchPly(b.searchPly),
          undoCount(b.undoCount),
          whiteCastled(b.whiteCastled),
          blackCastled(b.blackCastled),
          lists(b.pieceLists),
          roots(b.moveStack + b.firstMove[0], b.moveStack + b.firstMove[1]) {
        std::memcpy(squareColor, b.squareColor, sizeof squareColor);
        std::memcpy(squarePiece, b.squarePiece, sizeof squarePiece);
    }

    // The position and its history: squares, list order, rights, counters.
    bool samePosition(const BoardSnapshot& o) const {
        return sideToMove == o.sideToMove && otherSide == o.otherSide && castleRights == o.castleRights &&
               epSquare == o.epSquare && halfmoveClock == o.halfmoveClock && searchPly == o.searchPly &&
               undoCount == o.undoCount && std::memcmp(squareColor, o.squareColor, sizeof squareColor) == 0 &&
               std::memcmp(squarePiece, o.squarePiece, sizeof squarePiece) == 0 && sameLists(o);
    }

    // All of it, the castled flags and the listed root moves too.
    bool operator==(const BoardSnapshot& o) const {
        if (!samePosition(o) || whiteCastled != o.whiteCastled || blackCastled != o.blackCastled) return false;
        if (roots.size() != o.roots.size()) return false;
        for (std::size_t i = 0; i < roots.size(); ++i) {
            const Move& a = roots[i];
            const Move& b = o.roots[i];
            if (a.from != b.from || a.to != b.to || a.promote != b.promote || a.flags != b.flags || a.score != b.score)
                return false;
        }
        return true;
    }

    bool sameLists(const BoardSnapshot& o) const {
        for (int c = 0; c < 2; ++c) {
            for (int t = 0; t < 6; ++t) {
                if (lists.counts[c][t] != o.lists.counts[c][t]) return false;
                for (int i = 0; i < lists.counts[c][t]; ++i) {
                    if (lists.squares[c][t][i] != o.lists.squares[c][t][i]) return false;
                }
            }
        }
        return true;
    }

    int sideToMove, otherSide, castleRights, epSquare, halfmoveClock, searchPly, undoCount;
    bool whiteCastled, blackCastled;
    PieceList lists;
    std::vector<Move> roots;
    int squareColor[64];
    int squarePiece[64];
};

}  // namespace kestrova::testing

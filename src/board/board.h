#pragma once

#include <cstdint>
#include <iosfwd>

#include "board/move.h"
#include "board/types.h"

namespace kestrova {

struct Board;

// History scores of quiet moves, indexed [from][to]: raised by the search,
// read by the move generator.
using HistoryTable = int[64][64];

// The squares of every man, one list per colour and type. Readers walk the
// lists in slot order, so the order is part of the engine's behaviour: a
// moving man keeps its slot, a removed man's slot takes the last entry, and
// an added man goes to the end.
struct PieceList {
    int squares[2][6][MAX_PER_TYPE] = {};
    int counts[2][6] = {};

    void rebuild(const Board& board);
    void add(int square, int type, int colour) {
        squares[colour][type][counts[colour][type]++] = square;
    }
    void remove(int square, int type, int colour) {
        int& count = counts[colour][type];
        int* list = squares[colour][type];
        for (int i = 0; i < count; ++i) {
            if (list[i] == square) {
                list[i] = list[--count];
                return;
            }
        }
    }
    void relocate(int newSquare, int oldSquare, int type, int colour) {
        int* list = squares[colour][type];
        // A square stands at most once in a list.
        for (int i = 0; i < counts[colour][type]; ++i) {
            if (list[i] == oldSquare) {
                list[i] = newSquare;
                return;
            }
        }
    }
    int squareAt(int index, int type, int colour) const { return squares[colour][type][index]; }
    int countOf(int type, int colour) const { return counts[colour][type]; }
};

// What takeBack needs to restore a move. The record keeps its own copy of
// the move: move-stack entries are overwritten by the next generation.
struct UndoRecord {
    Move move;
    int capturedPiece = EMPTY;
    int castleRights = 0;
    int epSquare = -1;
    int halfmoveClock = 0;
};

// The one position of the program, with its move and undo stacks and the
// square tables built at start-up. A plain record: the other subsystems read
// and write its fields directly.
struct Board {
    int squareColor[64];
    int squarePiece[64];
    int sideToMove = WHITE;
    int otherSide = BLACK;
    PieceList pieceLists;
    // Bit s set when square s holds a man: lets a slider find the first man
    // on a ray at once. Kept in step with the squares like the piece lists.
    std::uint64_t occupied = 0;
    int castleRights = 0;
    int epSquare = -1;
    int halfmoveClock = 0;
    int searchPly = 0;
    int undoCount = 0;
    Move moveStack[MOVE_STACK_SIZE];
    UndoRecord undoStack[UNDO_STACK_SIZE];
    int firstMove[MAX_PLIES] = {};

    int bishopRays[64][4][8];
    int rookRays[64][4][8];
    // The squares of each ray as a bit set.
    std::uint64_t bishopRayBits[64][4];
    std::uint64_t rookRayBits[64][4];
    int knightSteps[64][9];
    int kingSteps[64][9];
    bool sameDiagonal[64][64];
    bool knightReach[64][64];
    bool kingReach[64][64];
    // [a][b]: which ray of a holds b, rook rays 0-3 and bishop rays 4-7, or -1.
    signed char lineRay[64][64];

    int rootMaterialWhite = 0;
    int rootMaterialBlack = 0;

    // Evaluation scratch.
    int whitePawnRow[10] = {};
    int blackPawnRow[10] = {};
    int mobility[2] = {};
    int materialWhite = 0;
    int materialBlack = 0;
    bool whiteCastled = false;
    bool blackCastled = false;

    // Builds the tables and sets up a new game.
    Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    void buildRayTables();
    void buildReachTables();
    void newGame();
    // Piece lists and occupancy from the square arrays.
    void rebuildFromSquares();
    void computeRootMaterial();

    // Move generation: the moves of sideToMove for ply searchPly, stored from
    // firstMove[searchPly] up to firstMove[searchPly + 1]. Quiet moves and en
    // passant are ordered by the search's history scores; without them (game
    // moves, tools) they score 0. The captures variant lists captures, queen
    // promotions and en passant only.
    void generateMoves(const HistoryTable& history);
    void generateMoves();
    void generateCaptures(const HistoryTable& history);
    void generateCaptures();

    bool isAttacked(int bySide, int square) const;
    bool inCheck(int side) const { return isAttacked(side ^ 1, pieceLists.squares[side][KING][0]); }
    bool makeMove(const Move& move);
    void takeBack();

    // Counts, over the reversible moves, how often the current arrangement of
    // squares left and entered balanced out (used for repetition).
    int repetitionCount() const;

    int evaluate();
    bool isInsufficientMaterial() const;
    int whiteShieldScore(int fileIndex) const;
    int blackShieldScore(int fileIndex) const;
};

}  // namespace kestrova

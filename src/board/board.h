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
    // Where the man on each square stands in its list, so that no change
    // has to search for it; meaningless on an empty square.
    std::int8_t slot[64] = {};

    void rebuild(const Board& board);
    void add(int square, int type, int colour) {
        const int i = counts[colour][type]++;
        squares[colour][type][i] = square;
        slot[square] = static_cast<std::int8_t>(i);
    }
    // A square that is not in the list leaves it unchanged.
    void remove(int square, int type, int colour) {
        int& count = counts[colour][type];
        int* list = squares[colour][type];
        const int i = slot[square];
        if (i >= count || list[i] != square) return;
        const int last = list[--count];
        list[i] = last;
        slot[last] = static_cast<std::int8_t>(i);
    }
    // oldSquare must hold a man of this list.
    void relocate(int newSquare, int oldSquare, int type, int colour) {
        const int i = slot[oldSquare];
        squares[colour][type][i] = newSquare;
        slot[newSquare] = static_cast<std::int8_t>(i);
    }
    int squareAt(int index, int type, int colour) const { return squares[colour][type][index]; }
    int countOf(int type, int colour) const { return counts[colour][type]; }
};

// The evaluation terms that follow from the pawns alone, for one arrangement
// of both colours' pawns: the pawns' material, table values and structure,
// the king shelter on either wing and which files hold pawns. The two pawn
// sets are the whole key, so an entry never stands for another arrangement.
struct PawnEntry {
    std::uint64_t pawns[2];
    // White minus Black, with the middlegame and with the endgame pawn table.
    std::int16_t score[2];
    // [colour][0]: the king on files a-c, [colour][1]: on files f-h.
    std::int16_t shelter[2][2];
    // Bit f set when the colour has a pawn on file f (a = 0).
    std::uint8_t files[2];
};
static_assert(sizeof(PawnEntry) == 32);

// 8192 entries of 32 bytes: 256 KiB.
constexpr int PAWN_TABLE_BITS = 13;
constexpr int PAWN_TABLE_SIZE = 1 << PAWN_TABLE_BITS;

// What takeBack needs to restore a move. The record keeps its own copy of
// the move: move-stack entries are overwritten by the next generation.
struct UndoRecord {
    Move move;
    int capturedPiece = EMPTY;
    int castleRights = 0;
    int epSquare = -1;
    int halfmoveClock = 0;
    // The position's key before the move, for telling repetitions.
    std::uint64_t key = 0;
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
    // The same for each colour and type.
    std::uint64_t pieceBits[2][6] = {};
    // Each colour's knight and bishop table values, summed.
    int minorTableSum[2] = {};
    int castleRights = 0;
    int epSquare = -1;
    int halfmoveClock = 0;
    // The position's Zobrist key (men, side to move, castling rights, en
    // passant file), kept by makeMove and takeBack; set by newGame and the
    // FEN set-up, and by whoever changes the position by hand (refreshKey).
    std::uint64_t key = 0;
    int searchPly = 0;
    int undoCount = 0;
    Move moveStack[MOVE_STACK_SIZE];
    UndoRecord undoStack[UNDO_STACK_SIZE];
    int firstMove[MAX_PLIES] = {};

    // The square tables, built once for every Board (the first constructor
    // builds them) and only read afterwards, so boards on other threads
    // share them. They are kept together, so that code reading several of
    // them finds them all from one address.
    struct SquareTables {
        int bishopRays[64][4][8];
        int rookRays[64][4][8];
        // The squares of each ray as a bit set.
        std::uint64_t bishopRayBits[64][4];
        std::uint64_t rookRayBits[64][4];
        int knightSteps[64][9];
        int kingSteps[64][9];
        // The same steps as bit sets, and [c][s]: the squares from which a
        // pawn of colour c hits s.
        std::uint64_t knightStepBits[64];
        std::uint64_t kingStepBits[64];
        std::uint64_t pawnAttackerBits[2][64];
        bool sameDiagonal[64][64];
        bool knightReach[64][64];
        bool kingReach[64][64];
        // [a][b]: which ray of a holds b, rook rays 0-3 and bishop rays 4-7,
        // or -1.
        signed char lineRay[64][64];
    };
    static inline SquareTables squareTables;
    static constexpr auto& bishopRays = squareTables.bishopRays;
    static constexpr auto& rookRays = squareTables.rookRays;
    static constexpr auto& bishopRayBits = squareTables.bishopRayBits;
    static constexpr auto& rookRayBits = squareTables.rookRayBits;
    static constexpr auto& knightSteps = squareTables.knightSteps;
    static constexpr auto& kingSteps = squareTables.kingSteps;
    static constexpr auto& knightStepBits = squareTables.knightStepBits;
    static constexpr auto& kingStepBits = squareTables.kingStepBits;
    static constexpr auto& pawnAttackerBits = squareTables.pawnAttackerBits;
    static constexpr auto& sameDiagonal = squareTables.sameDiagonal;
    static constexpr auto& knightReach = squareTables.knightReach;
    static constexpr auto& kingReach = squareTables.kingReach;
    static constexpr auto& lineRay = squareTables.lineRay;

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

    PawnEntry pawnTable[PAWN_TABLE_SIZE];
    // [d]: whether the side to move is in check in the position after d moves
    // of the undo stack (1 or 0), or -1 while unknown. makeMove forgets the
    // entry of the position it makes; the positions below it are unchanged.
    std::int8_t checkState[UNDO_STACK_SIZE + 1];

    // Builds the square tables if no Board has yet, and sets up a new game.
    Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    static void buildRayTables();
    static void buildReachTables();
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
    // Whether the side to move is in check, worked out once per position.
    bool sideToMoveInCheck() {
        std::int8_t& known = checkState[undoCount];
        if (known < 0) known = isAttacked(otherSide, pieceLists.squares[sideToMove][KING][0]) ? 1 : 0;
        return known != 0;
    }
    bool exposesKing(int king, int from, int bySide) const;
    bool inCheck(int side) const { return isAttacked(side ^ 1, pieceLists.squares[side][KING][0]); }
    bool makeMove(const Move& move) { return makeMoveKeyed<true>(move); }
    void takeBack() { takeBackKeyed<true>(); }
    // The same pair with the key left alone: for a search that never reads
    // the key, the classic one, which spares it the key's work at every
    // node. The key stays the one from before the first such move; a move
    // made without the key is taken back without it.
    bool makeMoveWithoutKey(const Move& move) { return makeMoveKeyed<false>(move); }
    void takeBackWithoutKey() { takeBackKeyed<false>(); }
    // The key worked out from scratch, which the kept one must equal.
    std::uint64_t computeKey() const;
    void refreshKey() { key = computeKey(); }

    // Counts, over the reversible moves, how often the current arrangement of
    // squares left and entered balanced out (used for repetition).
    int repetitionCount() const;

    // The evaluation of the search, with the pawn terms from pawnTable, and
    // the same score worked out from scratch, which the tests hold it to.
    int evaluate();
    int evaluateFromScratch();
    const PawnEntry& pawnEntry();
    int checkedScore(int score);
    bool isInsufficientMaterial() const;
    int whiteShieldScore(int fileIndex) const;
    int blackShieldScore(int fileIndex) const;

    // Both pairs, instantiated in makemove.cpp.
    template <bool KEYED>
    bool makeMoveKeyed(const Move& move);
    template <bool KEYED>
    void takeBackKeyed();
};

}  // namespace kestrova

// Fuzz target: the FEN set-up, then a short walk of moves and take-backs.
//
// The input is a FEN text up to the first line feed; every byte after it is
// one step of the walk: 0xf0 and above take the last move back, 0xc0 to 0xef
// make a move of the captures generator's list and anything lower one of the
// full list, the byte modulo the list's length picking which. After every
// step the squares, the piece lists and the occupancy bits must agree, and a
// take-back or a refused move must restore the position exactly.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "board/board.h"
#include "board/fen.h"

namespace kestrova {
namespace {

// Deep enough for any walk the steps can make, short of the move stack's plies.
constexpr int MAX_WALK_PLIES = MAX_PLIES - 2;
constexpr std::size_t MAX_STEPS = 256;

[[noreturn]] void fail(const char* what, int square) {
    std::fprintf(stderr, "board inconsistent: %s (square %d)\n", what, square);
    std::abort();
}

void checkConsistent(const Board& b) {
    int menOnSquares[2][6] = {};
    for (int s = 0; s < 64; ++s) {
        const int colour = b.squareColor[s];
        const int piece = b.squarePiece[s];
        if ((colour == EMPTY) != (piece == EMPTY)) fail("colour and piece disagree", s);
        if (colour != EMPTY && colour != WHITE && colour != BLACK) fail("no such colour", s);
        if (piece < PAWN || piece > EMPTY) fail("no such piece", s);
        if (((b.occupied >> s) & 1) != (colour != EMPTY ? 1u : 0u)) fail("occupancy bit", s);
        if (piece != EMPTY) ++menOnSquares[colour][piece];
    }
    for (int colour = WHITE; colour <= BLACK; ++colour) {
        for (int type = PAWN; type <= KING; ++type) {
            const int count = b.pieceLists.counts[colour][type];
            if (count < 0 || count > MAX_PER_TYPE) fail("list count out of range", -1);
            if (count != menOnSquares[colour][type]) fail("list count differs from the squares", -1);
            for (int i = 0; i < count; ++i) {
                const int s = b.pieceLists.squares[colour][type][i];
                if (s < 0 || s >= 64) fail("listed square off the board", s);
                if (b.squareColor[s] != colour || b.squarePiece[s] != type) fail("listed square holds another man", s);
                for (int j = 0; j < i; ++j) {
                    if (b.pieceLists.squares[colour][type][j] == s) fail("square listed twice", s);
                }
            }
        }
        if (b.pieceLists.counts[colour][KING] != 1) fail("not one king", -1);
    }
    if (b.sideToMove + b.otherSide != WHITE + BLACK || b.sideToMove == b.otherSide) fail("sides", -1);
    if (b.epSquare < -1 || b.epSquare >= 64) fail("en-passant square", b.epSquare);
}

// What a take-back must give back.
struct Snapshot {
    int squareColor[64];
    int squarePiece[64];
    std::uint64_t occupied;
    int sideToMove, castleRights, epSquare, halfmoveClock, searchPly, undoCount;

    explicit Snapshot(const Board& b)
        : occupied(b.occupied),
          sideToMove(b.sideToMove),
          castleRights(b.castleRights),
          epSquare(b.epSquare),
          halfmoveClock(b.halfmoveClock),
          searchPly(b.searchPly),
          undoCount(b.undoCount) {
        std::memcpy(squareColor, b.squareColor, sizeof squareColor);
        std::memcpy(squarePiece, b.squarePiece, sizeof squarePiece);
    }

    void expectSame(const Board& b, const char* after) const {
        const Snapshot now(b);
        if (std::memcmp(squareColor, now.squareColor, sizeof squareColor) != 0 ||
            std::memcmp(squarePiece, now.squarePiece, sizeof squarePiece) != 0 || occupied != now.occupied ||
            sideToMove != now.sideToMove || castleRights != now.castleRights || epSquare != now.epSquare ||
            halfmoveClock != now.halfmoveClock || searchPly != now.searchPly || undoCount != now.undoCount) {
            std::fprintf(stderr, "position not restored after %s\n", after);
            std::abort();
        }
    }
};

}  // namespace
}  // namespace kestrova

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view fen = input.substr(0, lineEnd);
    std::string_view steps = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    if (steps.size() > MAX_STEPS) steps = steps.substr(0, MAX_STEPS);

    // One Board for all inputs (its tables take a while to build); newGame
    // leaves nothing of the last input that the walk could see.
    static Board* const board = new Board();
    board->newGame();
    setupFromFen(fen, *board);
    checkConsistent(*board);

    // The positions before each move of the walk, to compare after its take-back.
    std::unique_ptr<Snapshot> before[MAX_WALK_PLIES];
    for (const char step : steps) {
        const auto byte = static_cast<unsigned char>(step);
        const int ply = board->searchPly;
        if (byte >= 0xf0) {
            if (ply == 0) continue;
            board->takeBack();
            checkConsistent(*board);
            before[ply - 1]->expectSame(*board, "a take-back");
            continue;
        }
        if (ply >= MAX_WALK_PLIES) continue;
        const bool captures = byte >= 0xc0;
        if (captures) {
            board->generateCaptures();
        } else {
            board->generateMoves();
        }
        const int first = board->firstMove[ply];
        const int count = board->firstMove[ply + 1] - first;
        if (count < 0 || count > MAX_MOVES_PER_PLY) std::abort();
        if (count == 0) continue;
        const Move move = board->moveStack[first + (captures ? byte - 0xc0 : byte) % count];
        const int from = move.from;
        const int to = move.to;
        if (from < 0 || from >= 64 || to < 0 || to >= 64) std::abort();

        before[ply] = std::make_unique<Snapshot>(*board);
        const bool made = board->makeMove(move);
        checkConsistent(*board);
        if (!made) before[ply]->expectSame(*board, "a refused move");
    }
    return 0;
}

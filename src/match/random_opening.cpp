#include "match/random_opening.h"

#include <memory>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/move_probe.h"
#include "engine/result.h"

namespace kestrova::match {

std::optional<std::string> randomOpening(int plies, std::mt19937_64& random) {
    const auto board = std::make_unique<Board>();
    board->searchPly = 0;
    board->generateMoves();
    for (int ply = 0; ply < plies; ++ply) {
        std::vector<Move> legal;
        for (int i = board->firstMove[0]; i < board->firstMove[1]; ++i) {
            if (acceptsMove(*board, board->moveStack[i])) legal.push_back(board->moveStack[i]);
        }
        if (legal.empty()) return std::nullopt;
        // The draw is taken modulo the count, not through a distribution
        // whose algorithm the standard leaves open: the walk must be the
        // same with every library.
        board->makeMove(legal[random() % legal.size()]);
        board->searchPly = 0;
        board->generateMoves();
        if (gameResult(*board, RepetitionRule::KEYS) != GameResult::NONE) return std::nullopt;
    }
    return fenOf(*board, 1 + plies / 2);
}

}  // namespace kestrova::match

#pragma once

// Helpers shared by the tests: boards set up from FEN and moves found by text.

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/fen.h"

namespace kestrova::testing {

// A Board on the heap (it is large), set up from FEN when one is given.
inline std::unique_ptr<Board> makeBoard(std::string_view fen = {}) {
    auto board = std::make_unique<Board>();
    if (!fen.empty()) setupFromFen(fen, *board);
    board->searchPly = 0;
    board->generateMoves();
    return board;
}

// Texts of the moves of the current ply, in list order.
inline std::vector<std::string> moveTexts(const Board& board) {
    std::vector<std::string> texts;
    for (int i = board.firstMove[board.searchPly]; i < board.firstMove[board.searchPly + 1]; ++i) {
        texts.push_back(board.moveStack[i].moveText());
    }
    return texts;
}

// The first generated root move with this text (promotions by their letter).
inline Move findMove(Board& board, std::string_view text) {
    board.generateMoves();
    for (int i = board.firstMove[board.searchPly]; i < board.firstMove[board.searchPly + 1]; ++i) {
        if (board.moveStack[i].moveText() == text) return board.moveStack[i];
    }
    return NO_MOVE;
}

// Plays moves given as text; false at the first one that is missing or illegal.
inline bool playMoves(Board& board, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
        const Move move = findMove(board, text);
        if (move.isNone() || !board.makeMove(move)) return false;
    }
    board.searchPly = 0;
    board.generateMoves();
    return true;
}

inline std::vector<int> listOf(const Board& board, int colour, int type) {
    const PieceList& lists = board.pieceLists;
    return std::vector<int>(lists.squares[colour][type], lists.squares[colour][type] + lists.counts[colour][type]);
}

}  // namespace kestrova::testing

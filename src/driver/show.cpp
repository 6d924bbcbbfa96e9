/*
 * Turns engine state into text: the board diagram, the evaluation by terms or by network, and
 * single lines for book faults and search statistics. The write functions send their text to the
 * given stream without flushing it, while the other two return a string with no line end.
 */
#include "driver/show.h"

#include <iomanip>
#include <ostream>

#include "board/board.h"
#include "board/evaluation_terms.h"
#include "nnue/inference.h"
#include "nnue/network_store.h"
#include "search/search_result.h"

namespace kestrova {

void writeBoard(std::ostream& out, const Board& board) {
    const char* rule = " +---+---+---+---+---+---+---+---+\n";
    out << rule;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // Row 0 is the eighth rank, so the board prints from the top down: row 6, column 4 is
            // square 52, shown as e2 because the rank label is 8 - 6 = 2.
            const int square = row * 8 + column;
            const int piece = board.squarePiece[square];
            char letter = ' ';
            // EMPTY has to be ruled out first, since the piece number indexes the letters: 1 gives
            // 'n', or 'N' when the piece is white.
            if (piece != EMPTY) {
                letter = "pnbrqk"[piece];
                if (board.squareColor[square] == WHITE) letter = static_cast<char>(letter - 'a' + 'A');
            }
            out << " | " << letter;
        }
        out << " | " << 8 - row << '\n' << rule;
    }
    out << "   a   b   c   d   e   f   g   h\n";
    out << (board.sideToMove == WHITE ? "White" : "Black") << " to move\n";
}

void writeEvaluation(std::ostream& out, Board& board) {
    const EvaluationTerms e = evaluationTerms(board);
    // setw holds for the next field only, while left and right stay set, so each column repeats
    // its width and each row switches the alignment twice.
    out << std::left << std::setw(16) << "term" << std::right << std::setw(7) << "white" << std::setw(7) << "black"
        << std::setw(7) << "total" << '\n';
    // Added up from the rows as printed; the last line shows e.total instead, which is not
    // computed from these sums.
    int sums[2] = {};
    for (int term = 0; term < EvaluationTerms::TERM_COUNT; ++term) {
        const int white = e.terms[term][WHITE];
        const int black = e.terms[term][BLACK];
        sums[WHITE] += white;
        sums[BLACK] += black;
        out << std::left << std::setw(16) << EvaluationTerms::names[term] << std::right << std::setw(7) << white
            << std::setw(7) << black << std::setw(7) << white - black << '\n';
    }
    out << std::left << std::setw(16) << "sum" << std::right << std::setw(7) << sums[WHITE] << std::setw(7)
        << sums[BLACK] << std::setw(7) << sums[WHITE] - sums[BLACK] << '\n';
    if (e.deadDraw) out << "Neither side can mate: the evaluation is 0\n";
    out << "Phase: " << (e.endgame ? "endgame" : "middlegame") << '\n';
    out << "Total: " << e.total << " (" << (board.sideToMove == WHITE ? "White" : "Black") << " to move)\n";
}

void writeNetworkEvaluation(std::ostream& out, const Board& board) {
    out << "Network: " << nnue::currentNetworkName() << '\n';
    // Needs a current network, as the pointer is dereferenced here.
    out << "NNUE evaluation: " << nnue::evaluatePosition(*nnue::currentNetwork(), board) << " ("
        << (board.sideToMove == WHITE ? "White" : "Black") << " to move)\n";
}

std::string bookFaultText(std::string_view line) { return "Book error:*" + std::string(line) + "*"; }

std::string statisticsText(std::int64_t centiseconds, const SearchProgress& progress) {
    // Loaded once, so that the sign test and the decoding below work on the same move even if the
    // search stores another meanwhile.
    const int packed = progress.currentMove.load(std::memory_order_relaxed);
    std::string text = "stat01: " + std::to_string(centiseconds) + ' ' + std::to_string(progress.nodes.load()) + ' ' +
                       std::to_string(progress.depth.load()) + ' ' + std::to_string(progress.movesLeft.load()) +
                       ' ' + std::to_string(progress.totalMoves.load());
    // A negative value means there is no move to show, and the text ends after the five numbers.
    if (packed >= 0) {
        // A promotion is the only move whose promote field is not zero.
        const int promote = packed >> 12;
        // Six bits for each square, with the promotion above them: 1828 = 28 * 64 + 36 unpacks to
        // 36, 28 and promote 0, and 16392 = 4 * 4096 + 8 to 8, 0 and promote 4.
        text += ' ' + Move{packed & 63, (packed >> 6) & 63, promote, promote != 0 ? MOVE_PROMOTION : 0, 0}.moveText();
    }
    return text;
}

}  // namespace kestrova

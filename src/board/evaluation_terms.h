#pragma once

namespace kestrova {

struct Board;

// The static evaluation split into its terms, per colour, for people reading
// it ("eval"); the search never asks for it. A term of a colour is what that
// colour earns, so a penalty is negative.
struct EvaluationTerms {
    enum Term { MATERIAL, PIECE_SQUARE, PAWN_STRUCTURE, KING_SHELTER, ROOKS, MOBILITY, BISHOP_PAIR, TERM_COUNT };
    static constexpr const char* names[TERM_COUNT] = {"material",   "piece-square", "pawn structure", "king shelter",
                                                      "rooks",      "mobility",     "bishop pair"};

    int terms[TERM_COUNT][2] = {};
    bool endgame = false;
    // Nobody can mate: the evaluation is 0 whatever the terms say.
    bool deadDraw = false;
    // As evaluate() returns it: from the side to move's point of view.
    int total = 0;
};

// Fills the same scratch fields of the Board as evaluate() does.
EvaluationTerms evaluationTerms(Board& board);

}  // namespace kestrova

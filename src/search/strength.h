#pragma once

#include <cstdint>

namespace kestrova {

// A playing strength below the engine's own, as a rating on the scale of the
// limited-strength mode that front ends offer (UCI_Elo): what a search at
// that level may spend and how far its choice may stray from the best move.
struct StrengthLevel {
    static constexpr int MIN_ELO = 1000;
    static constexpr int MAX_ELO = 2100;
    static constexpr int DEFAULT_ELO = 1500;

    int elo = DEFAULT_ELO;
    // Nodes one move may search (the clock may end it sooner).
    std::int64_t nodes = 0;
    // Lines searched side by side, the candidates of the choice.
    int lines = 0;
    // Candidates score at most this many centipawns below the best line.
    int spreadCp = 0;
};

// The level for a rating, clamped to MIN_ELO .. MAX_ELO. The budget grows
// exponentially with the rating and the spread shrinks linearly, between
// anchor ratings set by playing games against a rated opponent.
StrengthLevel strengthLevel(int elo);

}  // namespace kestrova

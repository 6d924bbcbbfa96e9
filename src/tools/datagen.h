#pragma once

// Training data for the strong search's network: self-play games of the
// strong search at a fixed node count per move, one game per thread, each
// kept position written as "FEN | score | result" with the score in
// centipawns and the result (1.0, 0.5, 0.0), both from White's side.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrova::datagen {

struct DatagenOptions {
    int threads = 1;
    // Games to play; each is numbered, and game n is the same game whatever
    // thread plays it and however many threads there are.
    std::int64_t games = 1000;
    std::int64_t nodes = 5000;
    // Random legal plies before the first searched move: from the start
    // position 8 by default, from a file of positions none unless given.
    int randomPlies = -1;
    std::uint64_t seed = 1;
    int hashMb = 2;
    // Search with the classic terms instead of the network: the games of
    // the engine before its first network.
    bool classicEvaluation = false;
    // Opening positions (FEN lines); empty: the start position.
    std::vector<std::string> openings;
};

// Adjudication: a decisive score held this long ends the game; a level one
// held this long after this many plies draws it.
constexpr int WIN_SCORE = 2000;
constexpr int WIN_PLIES = 4;
constexpr int DRAW_SCORE = 10;
constexpr int DRAW_PLIES = 12;
constexpr int DRAW_FROM_PLY = 80;
// Longer games are drawn.
constexpr int MAX_GAME_PLIES = 400;
// An opening the first search scores beyond this is dropped for another.
constexpr int MAX_OPENING_SCORE = 1000;

struct DatagenTotals {
    std::int64_t games = 0;
    std::int64_t positions = 0;
    std::int64_t elapsedMs = 0;
};

// Plays the games and writes their kept positions to out, game by game in
// the order of their numbers; progress lines go to progress (may be null).
DatagenTotals runDatagen(const DatagenOptions& options, std::ostream& out, std::ostream* progress);

// One game's kept positions, as the lines runDatagen writes (for the tests).
std::string playGame(const DatagenOptions& options, std::int64_t gameNumber, std::int64_t* positions);

}  // namespace kestrova::datagen

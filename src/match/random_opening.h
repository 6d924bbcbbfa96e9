#pragma once

#include <optional>
#include <random>
#include <string>

namespace kestrova::match {

// A walk of random legal plies from the start position, each ply chosen
// evenly among the legal moves by the generator: its FEN, or nothing when the
// game ended on the way (mate, stalemate, a draw by rule). The same generator
// state gives the same walk.
std::optional<std::string> randomOpening(int plies, std::mt19937_64& random);

}  // namespace kestrova::match

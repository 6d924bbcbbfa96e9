#pragma once

#include <iosfwd>
#include <string_view>

namespace kestrova {

class Game;

// Whether a first line asks for UCI.
bool isUciRequest(std::string_view line);

// The engine's life on a pair of streams: the banner, then the protocol the
// first line asks for (UCI after "uci", else XBoard) until it quits.
void runSession(std::istream& input, std::ostream& output, Game& game);

}  // namespace kestrova

#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kestrova {

struct Board;
struct SearchProgress;

// The board as a diagram, rank 8 at the top, White in capitals.
void writeBoard(std::ostream& out, const Board& board);
// The evaluation term by term for both colours, then the total from the side
// to move's point of view (what the search sees), for "eval".
void writeEvaluation(std::ostream& out, Board& board);

// The network's score of the position from the side to move's point of view
// (what the strong search sees) and the network's name, for "eval" under
// the strong search.
void writeNetworkEvaluation(std::ostream& out, const Board& board);

// What the front end is told of a faulty line of the book.
std::string bookFaultText(std::string_view line);

// XBoard's analysis progress: "stat01: centiseconds nodes depth moves-left
// total-moves", then the root move under search if there is one.
std::string statisticsText(std::int64_t centiseconds, const SearchProgress& progress);

}  // namespace kestrova

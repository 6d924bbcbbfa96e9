#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "board/board.h"
#include "book/book.h"
#include "search/search.h"

namespace kestrova {

// The program: one Board, one Search and the driver state that the front
// end's commands set, with the command loop that ties them together.
class Main {
   public:
    Main(std::istream& input, std::ostream& output);
    // Uses the given book (tests pass one with a fixed random source).
    Main(std::istream& input, std::ostream& output, std::unique_ptr<OpeningBook> openingBook);

    // Prints the banner and runs the command loop until "quit" or end of input.
    void run();

    // Program-scope state.
    std::unique_ptr<Search> searchObject;
    std::unique_ptr<Board> boardObject;
    std::unique_ptr<OpeningBook> book;
    Board& board;
    Search& search;
    bool useBook = true;

    // Driver state.
    int computerSide = EMPTY;
    int maxDepth = 0;
    int timeLeft = 0;
    int movesPerControl = 0;
    int increment = 0;
    int movesInControl = 0;
    bool post = true;
    std::string inputLine;

   private:
    // The engine's turn: book or search, then the move is played.
    void engineTurn();
    // Carries out one input line; false on "quit".
    bool dispatch(const std::string& line);
    void moveInput(const std::string& line);
    // After every game move: ply 0, fresh root moves, root material, result.
    void afterGameMove();
    void replyUnknown(const std::string& line);

    // Commands that carry values; each checks its own words.
    void setLevel(const std::string& line);
    void setValue(const std::string& line, int& target, int scale);
    void takeOpponentClock(const std::string& line);
    void setupPosition(const std::string& line);
    void hint();
    void undo(int moves);
    // Hands the move to a side, forgetting the moves before.
    void setSideToMove(int side);
    // Writes one line and flushes it.
    void say(const std::string& text);

    std::istream& in_;
    std::ostream& out_;
};

}  // namespace kestrova

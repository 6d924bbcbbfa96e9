#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "engine/game.h"
#include "search/search_result.h"

namespace kestrova {

// The XBoard protocol: reads commands line by line, carries each out on the
// Game and prints the replies. While it is the engine's turn the engine
// thinks and moves before the next line is read.
class XBoard : private SearchReporter {
   public:
    XBoard(std::istream& input, std::ostream& output, Game& game);

    // Prints the banner and runs the command loop until "quit" or end of input.
    void run();

   private:
    // Thinking output: "depth score centiseconds nodes" and the line.
    void iterationFinished(const IterationInfo& info) override;

    // The engine's turn: choose, play, announce, until it is no longer its turn.
    void engineTurn();
    // Carries out one input line; false on "quit".
    bool dispatch(const std::string& line);
    void moveInput(const std::string& line);
    void announceResult();
    void replyUnknown(std::string_view line);

    // Commands that carry values; each checks its own words.
    std::optional<int> valueOf(const std::string& line);
    void setLevel(const std::string& line);
    void setMoveTime(const std::string& line);
    void setDepth(const std::string& line);
    void setTime(const std::string& line);
    void takeOpponentClock(const std::string& line);
    void setupPosition(const std::string& line);
    void answerPing(const std::string& line);
    void hint();
    // Writes one line and flushes it.
    void say(std::string_view text);

    std::istream& in_;
    std::ostream& out_;
    Game& game_;
};

}  // namespace kestrova

#pragma once

#include <atomic>
#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "driver/input_queue.h"
#include "driver/line_reader.h"
#include "driver/search_thread.h"
#include "engine/game.h"
#include "search/search_result.h"
#include "search/searcher.h"

namespace kestrova {

// The XBoard protocol: reads commands line by line, carries each out on the
// Game and prints the replies. While it is the engine's turn the engine
// thinks and moves before the next line is carried out; a "?" (move now)
// read during the search, or after the line that started it, stops it, and
// "quit", "result", "force", "new" or the end of input stop it too and leave
// its move unplayed. In analysis the search runs on a thread of its own and
// the commands go on.
class XBoard : private SearchReporter {
   public:
    XBoard(std::istream& input, std::ostream& output, Game& game);
    ~XBoard() override;

    // Prints the banner and runs the command loop until "quit" or end of input.
    void run();
    void printBanner();
    // The command loop, the first line already read by the reader.
    void runFrom(LineReader& reader, LineReader::Result firstRead, const std::string& firstLine);
    // The reply to a line that is no command and no move.
    void replyUnknown(std::string_view line);

   private:
    // Thinking output: "depth score centiseconds nodes" and the line.
    void iterationFinished(const IterationInfo& info) override;

    // The engine's turn: choose, play, announce, until it is no longer its turn.
    void engineTurn();
    // On the reading thread: the line with this number asks to stop the
    // search the lines before it started (or are about to).
    void interrupt(std::atomic<std::int64_t>& lineNumber, std::int64_t number);
    // Carries out one input line; false on "quit".
    bool dispatch(const std::string& line);
    // The command of the table's entry at index, or a move for -1.
    bool carryOut(int index, const std::string& line);
    void moveInput(const std::string& line);
    void announceResult();

    // Commands that carry values; each checks its own words.
    std::optional<int> valueOf(const std::string& line);
    void setLevel(const std::string& line);
    void setMoveTime(const std::string& line);
    void setDepth(const std::string& line);
    void setTime(const std::string& line);
    void takeOpponentClock(const std::string& line);
    void setupPosition(const std::string& line);
    // Prints each faulty line of the book the engine's choice passed over.
    Game::BookFaultHandler bookFaultReport();
    void answerPing(const std::string& line);
    void setOption(const std::string& line);
    void setMemory(const std::string& line);
    void setCores(const std::string& line);
    void hint();
    void evaluation();
    // Analysis: an endless search of the current position; paused (stopped
    // and waited for) around every command that touches the game.
    void startAnalysis();
    // Without a search thread: a line read while the analysis runs, taken as
    // the loop takes it then; whether it stays queued for the loop.
    bool whileAnalysing(LineReader::Result kind, const std::string& line);
    void statistics();
    // Writes one line and flushes it; from either thread.
    void say(std::string_view text);

    std::istream& in_;
    std::ostream& out_;
    Game& game_;
    // The engine is choosing a move: "?" may stop it.
    std::atomic<bool> thinking_{false};
    // Lines are numbered from 1 as they are read: the count read (on the
    // reading thread), the count the loop has taken (on the loop's), and the
    // number of the last "?" and of the last line that ends the engine's
    // move (0 for none). A number above the count taken is a line read after
    // the one that started the search.
    std::int64_t linesRead_ = 0;
    std::int64_t linesTaken_ = 0;
    std::atomic<std::int64_t> moveNowLine_{0};
    std::atomic<std::int64_t> endMoveLine_{0};
    bool analysing_ = false;
    // The Book option: off, no game is answered from the book.
    std::int64_t analysisStartMs_ = 0;
    std::mutex outputMutex_;
    SearchThread analysis_;
    // The queue of input lines while the loop runs.
    InputQueue* input_ = nullptr;
};

}  // namespace kestrova

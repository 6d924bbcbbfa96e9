#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "driver/input_queue.h"
#include "driver/line_reader.h"
#include "driver/search_thread.h"
#include "engine/game.h"
#include "search/search_result.h"
#include "search/strength.h"
#include "search/searcher.h"

namespace kestrova {

// The UCI protocol over the same Game as XBoard: a table of commands, each
// parsed into calls on the Game and its search. "go" searches on a thread of
// its own, so that "isready", "stop", "ponderhit" and "quit" are answered
// while it runs. A command that needs the position or searches again first
// lets a search under way finish, or stops it when it would only end on
// "stop" (infinite, pondering, plain "go"); its bestmove goes out first.
// While it waits, "isready", "stop" and "quit" read behind it are still
// answered at once.
class Uci : private SearchReporter {
   public:
    static constexpr int DEFAULT_MOVE_OVERHEAD_MS = 30;
    static constexpr int MAX_MOVE_OVERHEAD_MS = 5000;
    // Room for "position" with every move the undo stack holds.
    static constexpr std::size_t MAX_LINE_LENGTH = MAX_GAME_PLIES * 6 + 4096;

    Uci(LineReader& reader, std::ostream& output, Game& game);
    ~Uci() override;

    // Answers the "uci" that chose the protocol, then carries out commands
    // until "quit" or the end of input.
    void run();

    // The limits of a "go" line for the current position, its words after
    // "go" given; unknown words are named in complaints.
    struct Go {
        SearchLimits limits;
        // The bestmove waits for "stop" (or "ponderhit" when pondering).
        bool holdForStop = false;
        std::vector<std::string> complaints;
    };
    Go parseGo(const std::string_view* words, std::size_t count) const;

    // Mates longer than this are looked for as mates in this many moves.
    static constexpr int MAX_MATE_MOVES = 100;

    bool ownBook = false;
    // Whether the front end lets the engine ponder; it ponders on "go
    // ponder" whatever this says, and the front end sends that only when it
    // is on.
    bool ponder = false;
    // Limited strength; reaches the Game with the search's settings, so that
    // a hash it resizes is resized before "readyok", not on the clock.
    bool limitStrength = false;
    int elo = StrengthLevel::DEFAULT_ELO;
    int moveOverheadMs = DEFAULT_MOVE_OVERHEAD_MS;

   private:
    // Every finished iteration as an "info" line (on the search thread).
    void iterationFinished(const IterationInfo& info) override;

    // Carries out one line; false on "quit".
    bool dispatch(const std::string& line);
    void identify();
    void setOption(const std::string_view* words, std::size_t count);
    // A spin option's value from min to max into setting, or a complaint.
    bool setSpin(std::string_view name, const std::string& value, int min, int max, int& setting);
    // Loads the network file, or picks the built-in network; says which.
    void setEvalFile(const std::string& value);
    // A check option's "true" or "false" into setting, or a complaint.
    void setCheck(std::string_view name, const std::string& value, bool& setting);
    // The settings the options ask for reach the Game now if no search
    // runs, else when the command loop next waits for the search.
    void applyWhenIdle();
    void applySettings();
    void setPosition(const std::string& line);
    // Names what was refused and what the position is now, and keeps the
    // position refused until one is accepted.
    void refuse(const std::string& why, std::string_view kept);
    void go(const std::string_view* words, std::size_t count);
    void showBoard();
    void showEvaluation();
    // Sets up the given start (empty: the start position) and moves, all of
    // which must be playable; for putting back the last valid position.
    void replay(const std::string& fen, const std::vector<std::string>& moves);
    // Lets the search under way end, or stops it when it is endless; false
    // when "quit" came while it waited.
    bool finishSearch();
    // Runs a search's job on the search thread, or, built without threads,
    // here, with the lines read meanwhile taken by whileSearching.
    void runSearchJob(std::function<void()> job);
    // Without a search thread: a line read while the search runs, taken as
    // the loop takes it then; whether it stays queued for the loop.
    bool whileSearching(LineReader::Result kind, const std::string& line);
    // Writes one line and flushes it; from either thread.
    void say(std::string_view text);

    LineReader& reader_;
    std::ostream& out_;
    Game& game_;
    // The last valid position: its FEN (empty for the start position), the
    // move number the FEN gave and the moves after it.
    std::string fen_;
    int fullmoveNumber_ = 1;
    std::vector<std::string> moves_;
    // What the last "position" had that could not be set up, or empty when
    // it was accepted.
    std::string refusal_;
    // The search under way ends only on "stop".
    bool endless_ = false;
    // The queue of input lines while the loop runs.
    InputQueue* input_ = nullptr;
    // A search job runs and may touch the Game.
    std::atomic<bool> searching_{false};
    // What the options ask of the search; applySettings hands it over.
    struct WantedSearch {
        SearchKind kind = SearchKind::CLASSIC;
        SearchSettings settings;
        bool clearHash = false;
    };
    WantedSearch wanted_;
    // The search and its sizes at start-up (from the command line), which
    // the option lines announce as the defaults.
    WantedSearch started_;
    std::mutex outputMutex_;
    SearchThread searcher_;
};

// Whether a line is UCI's "quit" (the watcher stops reading after it).
bool isUciQuit(std::string_view line);

}  // namespace kestrova

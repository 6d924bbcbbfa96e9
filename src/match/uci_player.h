#pragma once

// One side of a match: an engine spoken to over UCI.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "match/engine_process.h"

namespace kestrova::match {

struct EngineSetup {
    std::string name;
    std::string command;  // the program and its arguments, as commandWords reads them
    std::vector<std::pair<std::string, std::string>> options;  // sent as setoption before each match
    std::string stderrPath;
};

// A score as the engine gave it, from its own side's point of view: mates
// become +-(MATE_SCORE - moves).
constexpr int MATE_SCORE = 100000;

struct EngineMove {
    enum class Status {
        MOVED,
        NO_REPLY,  // no bestmove before the deadline
        GONE,      // the engine closed its output or could not be written to
    };
    Status status = Status::GONE;
    std::string move;
    std::optional<int> score;
    std::chrono::milliseconds elapsed{0};
};

class UciPlayer {
   public:
    explicit UciPlayer(EngineSetup setup) : setup_(std::move(setup)) {}

    const EngineSetup& setup() const { return setup_; }
    // Starts the engine if it is not running, then "ucinewgame" and waits for
    // "readyok". False when the engine did not start or answer in time; what
    // went wrong is in error().
    bool newGame();
    // The position and "go" with both clocks, in milliseconds; the answer is
    // awaited until the deadline. An engine that fails is stopped, to be
    // started afresh by the next newGame.
    EngineMove play(const std::string& position, long long whiteMs, long long blackMs, long long whiteIncMs,
                    long long blackIncMs, std::chrono::steady_clock::time_point deadline);
    const std::string& error() const { return error_; }
    void stop() { process_.reset(); }

   private:
    bool start();
    bool waitFor(const std::string& word, std::chrono::milliseconds limit);

    EngineSetup setup_;
    std::unique_ptr<EngineProcess> process_;
    std::string error_;
};

}  // namespace kestrova::match

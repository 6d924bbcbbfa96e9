/*
 * Drives one engine process through the UCI handshake, the start of a game and the search for a
 * move. newGame has to succeed before play: it starts the process when there is none, while play
 * without one returns at once with the default status GONE. A wait or a search that fails drops
 * process_, which is what makes the next newGame start a fresh engine. Output is read line by line
 * against a fixed deadline, and lines that match nothing expected are skipped.
 */
#include "match/uci_player.h"

#include <charconv>
#include <string_view>

namespace kestrova::match {

namespace {

using Clock = std::chrono::steady_clock;

// Time an engine has to start, to answer "uci" and to answer "isready".
constexpr std::chrono::milliseconds START_LIMIT{10000};

// The words are views into line, so they are valid only until the caller reads the next line into
// the same string. Runs of blanks yield no empty words; a blank line gives an empty list.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole text must be a number that fits an int: "12x", an empty text and "+5" all give
// nullopt.
std::optional<int> numberOf(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The score of an info line, if it has one that is not a bound.
std::optional<int> scoreOf(const std::vector<std::string_view>& words) {
    for (std::size_t i = 0; i + 2 < words.size(); ++i) {
        if (words[i] != "score") continue;
        // Looks at just the one word after the value, as in "score cp 35 lowerbound". Returning
        // nothing for a bound lets play keep the last exact score.
        for (std::size_t j = i + 3; j < words.size() && j < i + 4; ++j) {
            if (words[j] == "lowerbound" || words[j] == "upperbound") return std::nullopt;
        }
        const std::optional<int> value = numberOf(words[i + 2]);
        if (!value) return std::nullopt;
        if (words[i + 1] == "cp") return *value;
        // "mate 3" becomes 99997 and "mate -3" becomes -99997, so a nearer mate lies further from
        // zero; "mate 0" becomes -100000.
        if (words[i + 1] == "mate") return *value > 0 ? MATE_SCORE - *value : -MATE_SCORE - *value;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool UciPlayer::start() {
    process_ = std::make_unique<EngineProcess>(commandWords(setup_.command), setup_.stderrPath);
    if (!process_->running()) {
        error_ = "cannot start '" + setup_.command + "'";
        process_.reset();
        return false;
    }
    if (!process_->send("uci") || !waitFor("uciok", START_LIMIT)) return false;
    for (const auto& [name, value] : setup_.options) {
        // The result is not looked at here: newGame writes to the same process next and waits for
        // its answer.
        process_->send("setoption name " + name + " value " + value);
    }
    return true;
}

bool UciPlayer::waitFor(const std::string& word, std::chrono::milliseconds limit) {
    // Fixed once for the whole wait, so an engine that keeps sending other lines (its "id" and
    // "option" lines, say) gains no time by it.
    const Clock::time_point deadline = Clock::now() + limit;
    std::string line;
    for (;;) {
        const EngineProcess::ReadStatus status = process_->readLine(line, deadline);
        if (status == EngineProcess::ReadStatus::LINE) {
            const std::vector<std::string_view> words = wordsOf(line);
            if (!words.empty() && words[0] == word) return true;
            continue;
        }
        error_ = setup_.name + (status == EngineProcess::ReadStatus::TIMEOUT ? " sent no " + word : " exited");
        process_.reset();
        return false;
    }
}

bool UciPlayer::newGame() {
    error_.clear();
    if (!process_ && !start()) return false;
    if (!process_->send("ucinewgame") || !process_->send("isready")) {
        error_ = setup_.name + " exited";
        process_.reset();
        return false;
    }
    // UCI engines answer "isready" after handling what came before it, so the options and the new
    // game are dealt with before any clock runs.
    return waitFor("readyok", START_LIMIT);
}

EngineMove UciPlayer::play(const std::string& position, long long whiteMs, long long blackMs, long long whiteIncMs,
                           long long blackIncMs, Clock::time_point deadline) {
    EngineMove reply;
    if (!process_) return reply;
    const std::string go = "go wtime " + std::to_string(whiteMs) + " btime " + std::to_string(blackMs) + " winc " +
                           std::to_string(whiteIncMs) + " binc " + std::to_string(blackIncMs);
    // If either write fails the loop below is skipped, the status stays GONE and the process is
    // dropped at the end.
    const bool sent = process_->send(position) && process_->send(go);
    const Clock::time_point started = Clock::now();
    std::string line;
    while (sent) {
        const EngineProcess::ReadStatus status = process_->readLine(line, deadline);
        if (status != EngineProcess::ReadStatus::LINE) {
            reply.status = status == EngineProcess::ReadStatus::TIMEOUT ? EngineMove::Status::NO_REPLY
                                                                        : EngineMove::Status::GONE;
            break;
        }
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty()) continue;
        if (words[0] == "info") {
            // A later score replaces an earlier one; an info line without an exact score leaves
            // the last one standing.
            if (const std::optional<int> score = scoreOf(words)) reply.score = score;
        } else if (words[0] == "bestmove") {
            reply.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
            reply.status = EngineMove::Status::MOVED;
            // The move is copied because words points into line, which dies on return. A bare
            // "bestmove" still counts as MOVED, with an empty move.
            reply.move = words.size() > 1 ? std::string(words[1]) : std::string();
            return reply;
        }
    }
    reply.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    process_.reset();
    return reply;
}

}  // namespace kestrova::match

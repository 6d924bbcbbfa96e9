#include "driver/uci.h"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>

#include "board/fen.h"
#include "driver/input_queue.h"
#include "driver/show.h"
#include "driver/values.h"
#include "nnue/builtin_network.h"
#include "nnue/network_store.h"

namespace kestrova {

namespace {

// The views point into the given line, which must outlive them. Runs of blanks make no empty
// words, and a blank line gives an empty vector.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number. from_chars stops at the first character that does not fit, so
// "12ms" leaves rest short of end and is refused, as are an empty word, a leading "+" and a value
// beyond 64 bits.
std::optional<std::int64_t> parseInt64(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end) return std::nullopt;
    return value;
}

// One space goes between words however many the line had, so an option name typed with extra
// blanks still matches.
std::string joined(const std::string_view* words, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        text += words[i];
    }
    return text;
}

// Coordinate notation's shape: "e2e4", "e7e8q".
bool looksLikeMove(std::string_view word) {
    auto square = [&](std::size_t i) {
        return word[i] >= 'a' && word[i] <= 'h' && word[i + 1] >= '1' && word[i + 1] <= '8';
    };
    // The length is tested first, because square reads by index without a check of its own. A
    // fifth character is not looked at here; legalMoveOf judges it.
    return (word.size() == 4 || word.size() == 5) && square(0) && square(2);
}

// Both bounds must fit an int, or the cast would change the value.
int clampToInt(std::int64_t value, std::int64_t low, std::int64_t high) {
    return static_cast<int>(std::clamp(value, low, high));
}

// "cp S", or "mate M" in moves, negative when the side to move is mated.
std::string scoreText(int score) {
    // The distance from INFINITY_SCORE is halved, rounding up: a distance of 1 gives mate 1, a
    // distance of 3 gives (3 + 1) / 2 = mate 2.
    if (score > MATE_THRESHOLD) return "mate " + std::to_string((INFINITY_SCORE - score + 1) / 2);
    // For the side being mated a distance of 2 gives mate -1 and 4 gives mate -2.
    if (score < -MATE_THRESHOLD) return "mate " + std::to_string(-((INFINITY_SCORE + score) / 2));
    return "cp " + std::to_string(score);
}

}  // namespace

// Looks at the first word only, just as dispatch does. The reading thread stops after the line
// this accepts, so the two tests must agree, or the loop would end while the thread still reads.
bool isUciQuit(std::string_view line) {
    const std::vector<std::string_view> words = wordsOf(line);
    return !words.empty() && words[0] == "quit";
}

Uci::Uci(LineReader& reader, std::ostream& output, Game& game)
    : reader_(reader), out_(output), game_(game), searcher_(game.signals) {
    game_.post = true;
    reader_.setMaxLength(MAX_LINE_LENGTH);
    // The command line may have chosen them already.
    wanted_.kind = game_.searchKind();
    wanted_.settings = game_.searchSettings();
    started_ = wanted_;
}

// The job uses this object's members, so its thread must have ended before they are destroyed.
Uci::~Uci() { searcher_.stopAndWait(); }

void Uci::run() {
    identify();
    // A line that was cut is not taken for a quit here, and the loop skips it too, so both sides
    // agree on the last line.
    InputQueue input(reader_, [](LineReader::Result kind, const std::string& line) {
        return kind != LineReader::Result::LINE || !isUciQuit(line);
    });
    // Lets finishSearch see the lines that arrive while it waits; the pointer is valid only as
    // long as this local queue.
    input_ = &input;
    std::string line;
    for (;;) {
        const LineReader::Result read = input.next(line);
        if (read == LineReader::Result::END) break;
        if (read == LineReader::Result::FAILED) {
            std::cerr << "kestrova: cannot read standard input\n";
            break;
        }
        if (read == LineReader::Result::TOO_LONG) {
            say("info string line too long, ignored");
            continue;
        }
        if (!dispatch(line)) break;
    }
    // "quit" or the end of input during a search: its bestmove still goes out.
    searcher_.stopAndWait();
    input_ = nullptr;
}

bool Uci::dispatch(const std::string& line) {
    const std::vector<std::string_view> words = wordsOf(line);
    if (words.empty()) return true;
    const std::string_view command = words[0];
    const std::string_view* rest = words.data() + 1;
    const std::size_t restCount = words.size() - 1;

    if (command == "quit") return false;
    if (command == "isready") {
        say("readyok");
    } else if (command == "stop") {
        // The settings that came during the search reach the Game now.
        searcher_.stopAndWait();
        applySettings();
    } else if (command == "ponderhit") {
        searcher_.ponderHit(game_.searcher().now());
    } else if (command == "uci") {
        identify();
    } else if (command == "setoption") {
        setOption(rest, restCount);
    } else if (command == "ucinewgame") {
        if (!finishSearch()) return false;
        game_.newGame();
        replay("", {});
    } else if (command == "position") {
        if (!finishSearch()) return false;
        setPosition(line);
    } else if (command == "go") {
        if (!finishSearch()) return false;
        go(rest, restCount);
    } else if (command == "d") {
        if (!finishSearch()) return false;
        showBoard();
    } else if (command == "eval") {
        if (!finishSearch()) return false;
        showEvaluation();
    } else if (command == "debug" || command == "register") {
        // Nothing to switch: no debugging output, no registration.
    } else {
        say("info string unknown command: " + line);
    }
    return true;
}

// Makes the game free for the next command, then hands over the settings that had to wait. An
// endless search would not finish by itself and is stopped; other searches are left to reach their
// own limit. Returns false if a quit was seen during the wait.
bool Uci::finishSearch() {
    if (endless_) {
        searcher_.stopAndWait();
        applySettings();
        return true;
    }
    if (input_ == nullptr || !searcher_.running()) {
        // Even a job that has ended needs its thread joined, and wait returns at once when there
        // is none.
        searcher_.wait();
        applySettings();
        return true;
    }
    // While the loop waits, "stop" and "quit" end the search at once and
    // "isready" is answered; the stop stays queued, for the search a later
    // "go" in the queue may start. The end of input waits its turn.
    bool quitting = false;
    // Lines already queued are shown to the handler on this thread, later ones on the reading
    // thread. Returning false for "isready" takes it out of the queue, so that the loop does not
    // answer it a second time.
    input_->hold([this, &quitting](LineReader::Result kind, const std::string& line) {
        if (kind != LineReader::Result::LINE) return true;
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty()) return true;
        if (words[0] == "isready") {
            say("readyok");
            return false;
        }
        if (words[0] == "quit") quitting = true;
        if (words[0] == "stop" || words[0] == "quit") game_.signals.stop = true;
        return true;
    });
    searcher_.wait();
    // The handler holds a reference to the local quitting. release takes the queue's lock, so no
    // call is still running when it returns, and quitting can be read and go out of scope.
    input_->release();
    applySettings();
    return !quitting;
}

void Uci::identify() {
    say("id name Kestrova " KESTROVA_VERSION);
    say("id author The Kestrova developers");
    say("option name OwnBook type check default false");
    say("option name Move Overhead type spin default " + std::to_string(DEFAULT_MOVE_OVERHEAD_MS) + " min 0 max " +
        std::to_string(MAX_MOVE_OVERHEAD_MS));
    // Front ends offer pondering only to an engine that names the option.
    say("option name Ponder type check default false");
    // The defaults are what the command line chose, which the engine uses
    // until a front end sets them.
    say(std::string("option name Search type combo default ") +
        (started_.kind == SearchKind::STRONG ? "strong" : "classic") + " var classic var strong");
    say("option name Hash type spin default " + std::to_string(started_.settings.hashMb) + " min 1 max " +
        std::to_string(SearchSettings::MAX_HASH_MB));
    say("option name Threads type spin default " + std::to_string(started_.settings.threads) + " min 1 max " +
        std::to_string(SearchSettings::MAX_THREADS));
    say("option name Clear Hash type button");
    say("option name MultiPV type spin default 1 min 1 max " + std::to_string(SearchSettings::MAX_MULTI_PV));
    say("option name UCI_LimitStrength type check default false");
    say("option name UCI_Elo type spin default " + std::to_string(StrengthLevel::DEFAULT_ELO) + " min " +
        std::to_string(StrengthLevel::MIN_ELO) + " max " + std::to_string(StrengthLevel::MAX_ELO));
    say(std::string("option name EvalFile type string default ") + nnue::builtInNetworkName);
    say("uciok");
}

// "setoption name N [value V]": names are compared without case, as the
// protocol allows; a value applies from the next "go". The search's own
// settings (which search, its hash, threads and lines) reach it at once, or,
// when a search runs, as soon as it has ended: never during one.
void Uci::setOption(const std::string_view* words, std::size_t count) {
    std::size_t valueAt = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (words[i] == "value") {
            valueAt = i;
            break;
        }
    }
    if (count < 2 || words[0] != "name" || valueAt < 2) {
        say("info string setoption needs: setoption name <name> [value <value>]");
        return;
    }
    const std::string name = joined(words + 1, valueAt - 1);
    const std::string value = valueAt < count ? joined(words + valueAt + 1, count - valueAt - 1) : "";
    if (equalsIgnoringCase(name, "OwnBook")) {
        setCheck("OwnBook", value, ownBook);
    } else if (equalsIgnoringCase(name, "Ponder")) {
        setCheck("Ponder", value, ponder);
    } else if (equalsIgnoringCase(name, "Move Overhead")) {
        const std::optional<std::int64_t> ms = parseInt64(value);
        if (!ms || *ms < 0 || *ms > MAX_MOVE_OVERHEAD_MS) {
            say("info string Move Overhead takes 0 to " + std::to_string(MAX_MOVE_OVERHEAD_MS) + " ms, not '" +
                value + "'");
        } else {
            moveOverheadMs = static_cast<int>(*ms);
        }
    } else if (equalsIgnoringCase(name, "UCI_LimitStrength")) {
        // Switching it resizes the strong search's hash.
        setCheck("UCI_LimitStrength", value, limitStrength);
        applyWhenIdle();
    } else if (equalsIgnoringCase(name, "UCI_Elo")) {
        if (setSpin("UCI_Elo", value, StrengthLevel::MIN_ELO, StrengthLevel::MAX_ELO, elo)) applyWhenIdle();
    } else if (equalsIgnoringCase(name, "Search")) {
        if (equalsIgnoringCase(value, "classic")) {
            wanted_.kind = SearchKind::CLASSIC;
        } else if (equalsIgnoringCase(value, "strong")) {
            wanted_.kind = SearchKind::STRONG;
        } else {
            return say("info string Search takes classic or strong, not '" + value + "'");
        }
        applyWhenIdle();
    } else if (equalsIgnoringCase(name, "Hash")) {
        if (setSpin("Hash", value, 1, SearchSettings::MAX_HASH_MB, wanted_.settings.hashMb)) applyWhenIdle();
    } else if (equalsIgnoringCase(name, "Threads")) {
        if (setSpin("Threads", value, 1, SearchSettings::MAX_THREADS, wanted_.settings.threads)) applyWhenIdle();
    } else if (equalsIgnoringCase(name, "MultiPV")) {
        if (setSpin("MultiPV", value, 1, SearchSettings::MAX_MULTI_PV, wanted_.settings.multiPv)) applyWhenIdle();
    } else if (equalsIgnoringCase(name, "EvalFile")) {
        setEvalFile(value);
    } else if (equalsIgnoringCase(name, "Clear Hash")) {
        wanted_.clearHash = true;
        applyWhenIdle();
    } else {
        say("info string no option named '" + name + "'");
    }
}

// A search under way keeps the network it began with; the next one takes
// the new one.
void Uci::setEvalFile(const std::string& value) {
    const std::string kept = nnue::currentNetworkName();
    const std::string refusal = nnue::useNetwork(value);
    if (!refusal.empty()) {
        say("info string EvalFile " + value + " refused: " + refusal + "; keeping " + kept);
    } else if (nnue::namesBuiltIn(value)) {
        say(std::string("info string EvalFile ") + nnue::builtInNetworkName + " (built in) in use");
    } else {
        say("info string EvalFile " + value + " loaded");
    }
}

// A value outside the range is refused, not clamped, and the setting keeps its old value. The
// result tells the caller whether there is anything to apply.
bool Uci::setSpin(std::string_view name, const std::string& value, int min, int max, int& setting) {
    const std::optional<std::int64_t> number = parseInt64(value);
    if (!number || *number < min || *number > max) {
        say("info string " + std::string(name) + " takes " + std::to_string(min) + " to " + std::to_string(max) +
            ", not '" + value + "'");
        return false;
    }
    setting = static_cast<int>(*number);
    return true;
}

void Uci::setCheck(std::string_view name, const std::string& value, bool& setting) {
    if (equalsIgnoringCase(value, "true")) {
        setting = true;
    } else if (equalsIgnoringCase(value, "false")) {
        setting = false;
    } else {
        say("info string " + std::string(name) + " takes true or false, not '" + value + "'");
    }
}

void Uci::applyWhenIdle() {
    // The acquire pairs with the release store at the end of the job, so the job's last writes to
    // the game are visible before the settings change it.
    if (!searching_.load(std::memory_order_acquire)) applySettings();
}

// The sizes first: choosing the strong search sizes it with them, so that its
// hash is allocated once.
void Uci::applySettings() {
    const SearchSettings& now = game_.searchSettings();
    const SearchSettings& settings = wanted_.settings;
    if (settings.hashMb != now.hashMb || settings.threads != now.threads || settings.multiPv != now.multiPv) {
        game_.configureSearch(settings);
    }
    if (wanted_.kind != game_.searchKind()) game_.setSearchKind(wanted_.kind);
    game_.limitStrength(limitStrength);
    game_.setElo(elo);
    if (wanted_.clearHash) game_.searcher().clearHash();
    wanted_.clearHash = false;
}

// "position startpos|fen F [moves M...]". A refused FEN keeps the position
// that was set before; a move that cannot be played keeps the moves before
// it. Either is named in an info line, and the position counts as refused:
// the front end's game is not the engine's, and no "go" searches until a
// position is accepted.
void Uci::setPosition(const std::string& line) {
    const std::vector<std::string_view> words = wordsOf(line);
    std::size_t i = 1;
    std::string fen;
    if (i < words.size() && words[i] == "startpos") {
        ++i;
    } else if (i < words.size() && words[i] == "fen") {
        const std::size_t start = ++i;
        while (i < words.size() && words[i] != "moves") ++i;
        fen = joined(words.data() + start, i - start);
        if (fen.empty()) {
            refuse("position fen needs a FEN", "the position is unchanged");
            return;
        }
    } else {
        refuse("position needs startpos or fen", "the position is unchanged");
        return;
    }

    std::string_view complaint;
    if (!game_.setPosition(fen, &complaint)) {
        refuse("FEN refused (" + std::string(complaint) + "): " + fen, "the position is unchanged");
        replay(fen_, moves_);
        return;
    }
    refusal_.clear();

    fen_ = fen;
    fullmoveNumber_ = 1;
    if (!fen.empty()) {
        const std::vector<std::string_view> fields = wordsOf(fen);
        if (fields.size() >= 6) {
            const std::optional<std::int64_t> number = parseInt64(fields[5]);
            if (number && *number >= 1) fullmoveNumber_ = clampToInt(*number, 1, 1000000);
        }
    }
    moves_.clear();

    if (i < words.size() && words[i] != "moves") {
        refuse("position: '" + std::string(words[i]) + "' is not 'moves'", "the rest is ignored");
        return;
    }
    for (++i; i < words.size(); ++i) {
        const std::string move(words[i]);
        const Game::MoveInput played = game_.playMoveText(move);
        if (played == Game::MoveInput::PLAYED) {
            moves_.push_back(move);
            continue;
        }
        const char* why = played == Game::MoveInput::UNKNOWN ? "no such move in the position"
                          : game_.board.undoCount >= MAX_GAME_PLIES ? "the game is longer than the engine holds"
                                                                     : "it leaves the king in check";
        refuse("illegal move " + move + " (" + why + ")", "the position is the one before it");
        return;
    }
}

void Uci::refuse(const std::string& why, std::string_view kept) {
    say("info string " + why + "; " + std::string(kept));
    refusal_ = why;
}

void Uci::replay(const std::string& fen, const std::vector<std::string>& moves) {
    // The results are not looked at: the FEN and the moves passed here are either empty or were
    // accepted before.
    game_.setPosition(fen);
    for (const std::string& move : moves) game_.playMoveText(move);
    // After a refused FEN the arguments are these very members; assigning a string or a vector to
    // itself leaves it as it is.
    fen_ = fen;
    moves_ = moves;
    // With a FEN the number is left alone, since it still belongs to the FEN being set up again.
    if (fen.empty()) fullmoveNumber_ = 1;
}

Uci::Go Uci::parseGo(const std::string_view* words, std::size_t count) const {
    Go go;
    std::optional<std::int64_t> time[2], increment[2], movesToGo, moveTime, depth, nodes;
    bool infinite = false;
    bool ponder = false;
    // A word that limits the clock, the depth or the nodes came, usable or not.
    bool limitNamed = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view word = words[i];
        std::optional<std::int64_t>* target = nullptr;
        if (word == "wtime") target = &time[WHITE];
        if (word == "btime") target = &time[BLACK];
        if (word == "winc") target = &increment[WHITE];
        if (word == "binc") target = &increment[BLACK];
        if (word == "movestogo") target = &movesToGo;
        if (word == "movetime") target = &moveTime;
        if (word == "depth") target = &depth;
        if (word == "nodes") target = &nodes;
        if (target != nullptr) limitNamed = true;
        if (target != nullptr) {
            // The word after it is its value, a number or not.
            const std::optional<std::int64_t> value = i + 1 < count ? parseInt64(words[i + 1]) : std::nullopt;
            if (!value) go.complaints.push_back("go: " + std::string(word) + " needs a number");
            if (value) *target = value;
            if (i + 1 < count) ++i;
        } else if (word == "infinite") {
            infinite = true;
        } else if (word == "ponder") {
            ponder = true;
        } else if ((word == "searchmoves" || word == "mate") && game_.searchKind() == SearchKind::CLASSIC) {
            go.complaints.push_back("go: " + std::string(word) + " is not supported, ignored");
        } else if (word == "mate") {
            const std::optional<std::int64_t> moves = i + 1 < count ? parseInt64(words[i + 1]) : std::nullopt;
            if (!moves || *moves < 1) {
                go.complaints.push_back("go: mate needs a number of moves, 1 or more");
            } else {
                go.limits.mate = clampToInt(*moves, 1, MAX_MATE_MOVES);
            }
            if (i + 1 < count) ++i;
        } else if (word == "searchmoves") {
            // The moves up to the next word that is no move.
            while (i + 1 < count && looksLikeMove(words[i + 1])) {
                const std::string_view text = words[++i];
                Move move;
                const Game::MoveInput found = game_.legalMoveOf(text, move);
                if (found != Game::MoveInput::PLAYED) {
                    go.complaints.push_back("go: searchmoves: " + std::string(text) +
                                            " is no legal move here, ignored");
                } else if (go.limits.searchMoveCount < SearchLimits::MAX_SEARCH_MOVES) {
                    go.limits.searchMoves[go.limits.searchMoveCount++] = move;
                }
            }
            if (go.limits.searchMoveCount == 0) {
                go.complaints.push_back("go: searchmoves names no legal move, ignored");
            }
        } else {
            go.complaints.push_back("go: '" + std::string(word) + "' ignored");
        }
    }

    SearchLimits& limits = go.limits;
    limits.keepUnfinishedBest = true;
    if (depth) {
        if (*depth < 1) go.complaints.push_back("go: depth " + std::to_string(*depth) + " searches depth 1");
        limits.depth = clampToInt(*depth, 1, INT32_MAX);
    }
    if (nodes) {
        if (*nodes >= 1) {
            limits.nodes = *nodes;
        } else {
            go.complaints.push_back("go: nodes takes 1 or more, not " + std::to_string(*nodes) + ", ignored");
        }
    }

    // The clock of the side to move; the only clock given stands for both.
    const int side = game_.board.sideToMove;
    const std::optional<std::int64_t> myTime = time[side] ? time[side] : time[side ^ 1];
    const std::optional<std::int64_t> myIncrement = increment[side] ? increment[side] : increment[side ^ 1];
    bool timed = false;
    if (moveTime) {
        // The whole move time, less the overhead and the margin XBoard's
        // fixed move time keeps too.
        const int given = clampToInt(*moveTime, INT32_MIN, INT32_MAX);
        const std::int64_t ms =
            clampToInt(std::int64_t{given} - moveOverheadMs - moveTimeMarginMs(std::max(given, 0)), 1, INT32_MAX);
        limits.budgetMs = ms;
        limits.hardLimitMs = ms;
        limits.fixedMoveTime = true;
        timed = true;
    } else if (myTime) {
        TimeControl clock;
        if (movesToGo && *movesToGo >= 1) {
            // The moves to go are the divisor: the control's count with none played.
            clock.movesPerControl = clampToInt(*movesToGo, 1, INT32_MAX);
            clock.movesInControl = 1;
        }
        clock.incrementMs = myIncrement ? clampToInt(*myIncrement, 0, INT32_MAX) : 0;
        clock.timeLeftMs =
            clampToInt(std::int64_t{clampToInt(*myTime, INT32_MIN, INT32_MAX)} - moveOverheadMs, 1, INT32_MAX);
        limits.budgetMs = clock.budgetMs();
        limits.hardLimitMs = clock.hardLimitMs();
        limits.clock = clock.reading();
        timed = true;
    }
    // Limits were named but none can be used ("wtime abc", "nodes 0"): not
    // a search without end, which the front end would wait on for ever, but
    // the least one, as an empty clock gives.
    if (limitNamed && !infinite && !ponder && !timed && limits.depth == 0 && limits.nodes == 0 &&
        limits.mate == 0) {
        go.complaints.push_back("go: no limit that can be used, searching depth 1");
        limits.depth = 1;
    }
    // No clock and no depth: deepen until the node limit, if any, or "stop".
    if (infinite || (!timed && limits.depth == 0)) limits.infinite = true;
    limits.ponder = ponder;
    go.holdForStop = infinite || ponder;
    return go;
}

void Uci::go(const std::string_view* words, std::size_t count) {
    if (!refusal_.empty()) {
        // No move of a position the front end's game does not have: none at
        // all, once "stop" (or "ponderhit") lets an endless search answer.
        say("info string no search: the last position was refused (" + refusal_ + ")");
        const Go parsed = parseGo(words, count);
        const bool hold = parsed.holdForStop;
        const bool ponder = parsed.limits.ponder;
        endless_ = hold;
        searching_.store(true, std::memory_order_release);
        runSearchJob([this, hold, ponder] {
            if (hold) searcher_.holdUntilStopped(ponder);
            searching_.store(false, std::memory_order_release);
            say("bestmove 0000");
        });
        return;
    }
    const Go parsed = parseGo(words, count);
    for (const std::string& complaint : parsed.complaints) say("info string " + complaint);
    game_.useBook = ownBook && fen_.empty();
    const SearchLimits limits = parsed.limits;
    const bool hold = parsed.holdForStop;
    endless_ = hold || (limits.infinite && limits.nodes == 0);
    searching_.store(true, std::memory_order_release);
    auto job = [this, limits, hold] {
        std::vector<std::string> bookFaults;
        SearchResult result = game_.searchPosition(
            limits, *this, [&bookFaults](std::string_view line) { bookFaults.push_back(bookFaultText(line)); });
        // A game at the end of the undo stack is evaluated, not searched: it
        // still has a move to name.
        if (result.bestMove.isNone() && !game_.positionRefused()) result.bestMove = game_.firstLegalMove();
        if (hold) searcher_.holdUntilStopped(limits.ponder);
        for (const std::string& text : bookFaults) say("info string " + text);
        std::string answer = "bestmove " + (result.bestMove.isNone() ? std::string("0000") : result.bestMove.moveText());
        if (!result.bestMove.isNone() && !result.ponderMove.isNone()) answer += " ponder " + result.ponderMove.moveText();
        // The Game is no longer touched: from here on settings may reach it,
        // before the front end hears the bestmove and sends the next ones.
        searching_.store(false, std::memory_order_release);
        say(answer);
    };
    runSearchJob(std::move(job));
}

void Uci::runSearchJob(std::function<void()> job) {
    searcher_.start(std::move(job), input_,
                    [this](LineReader::Result kind, const std::string& line) { return whileSearching(kind, line); });
}

// What the loop does with a line while a search runs: a command that needs
// the Game waits for the search (and ends it if only a stop would), "quit"
// and the end of input end it and the loop; the rest is carried out at once,
// settings waiting for the search's end as they do with a search thread.
bool Uci::whileSearching(LineReader::Result kind, const std::string& line) {
    if (kind == LineReader::Result::TOO_LONG) {
        say("info string line too long, ignored");
        return false;
    }
    if (kind != LineReader::Result::LINE) {
        // The end of input: the loop ends, and the search with it.
        game_.signals.stop = true;
        return true;
    }
    const std::vector<std::string_view> words = wordsOf(line);
    if (words.empty()) return true;
    const std::string_view command = words[0];
    if (command == "quit") {
        game_.signals.stop = true;
        return true;
    }
    if (command == "ucinewgame" || command == "position" || command == "go" || command == "d" ||
        command == "eval") {
        if (endless_) game_.signals.stop = true;
        return true;
    }
    dispatch(line);
    return false;
}

void Uci::iterationFinished(const IterationInfo& info) {
    const std::int64_t time = std::max<std::int64_t>(info.elapsedMs, 0);
    // At least 1 ms is counted, which avoids a division by zero: 500 nodes in 0 ms are reported as
    // 500000 per second.
    const std::int64_t nps = info.nodes * 1000 / std::max<std::int64_t>(time, 1);
    // The words only the strong search fills go out only when it filled them.
    std::string text = "info depth " + std::to_string(info.depth);
    if (info.selDepth > 0) text += " seldepth " + std::to_string(info.selDepth);
    if (info.multiPv > 0) text += " multipv " + std::to_string(info.multiPv);
    text += " score " + scoreText(info.score);
    if (info.bound > 0) text += " lowerbound";
    if (info.bound < 0) text += " upperbound";
    text += " nodes " + std::to_string(info.nodes) + " nps " + std::to_string(nps);
    // Zero is a real reading for an empty hash, so a negative value marks the field as not filled.
    if (info.hashFull >= 0) text += " hashfull " + std::to_string(info.hashFull);
    text += " time " + std::to_string(time);
    if (info.pvLength > 0) text += " pv";
    for (int i = 0; i < info.pvLength; ++i) {
        text += ' ';
        text += info.pv[i].moveText();
    }
    say(text);
}

void Uci::showBoard() {
    // The move number: the FEN's, raised by every black move since.
    const int played = static_cast<int>(moves_.size());
    // The side that began follows from the side to move now and whether the number of moves played
    // is even. An even number means that the same side is to move again.
    const bool whiteBegan = (game_.board.sideToMove == WHITE) == (played % 2 == 0);
    // From a FEN with Black to move at number 10, one move played adds (1 + 1) / 2 = 1 and gives
    // 11; had White begun, it would add 1 / 2 = 0.
    const int number = fullmoveNumber_ + (whiteBegan ? played / 2 : (played + 1) / 2);
    std::ostringstream text;
    writeBoard(text, game_.board);
    text << "Fen: " << fenOf(game_.board, number);
    // Sent line by line, so that each passes through say; getline also returns the last line,
    // which has no line feed.
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) say(line);
}

void Uci::showEvaluation() {
    std::ostringstream text;
    // The strong search and limited strength, which plays it, evaluate with
    // the network.
    if (game_.searchKind() == SearchKind::STRONG || limitStrength) {
        writeNetworkEvaluation(text, game_.board);
    } else {
        writeEvaluation(text, game_.board);
    }
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) say(line);
}

void Uci::say(std::string_view text) {
    // The command loop, the search job and the reading thread, which answers "isready" during a
    // wait, all write here; the lock keeps their lines whole.
    const std::lock_guard<std::mutex> lock(outputMutex_);
    out_ << text << '\n';
    out_.flush();
}

}  // namespace kestrova

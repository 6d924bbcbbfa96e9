#include "driver/xboard.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "driver/input_queue.h"
#include "driver/line_reader.h"
#include "driver/show.h"
#include "driver/values.h"
#include "nnue/builtin_network.h"
#include "nnue/network_store.h"
#include "search/strength.h"

namespace kestrova {

namespace {

enum class Command {
    XBOARD,
    NEW,
    QUIT,
    FORCE,
    WHITE_TO_MOVE,
    BLACK_TO_MOVE,
    LEVEL,
    ST,
    SD,
    TIME,
    OTIM,
    GO,
    HINT,
    UNDO,
    REMOVE,
    POST,
    NOPOST,
    SETBOARD,
    PROTOVER,
    PING,
    MOVE_NOW,
    ANALYZE,
    EXIT,
    STATISTICS,
    EVAL,
    OPTION,
    RESULT,
    MEMORY,
    CORES,
};

struct CommandWord {
    std::string_view word;
    bool wholeLine;  // the line must be the word itself, not merely begin with it
    Command command;
};

// Searched in this order; the first word that the line begins with wins, so
// "newgame" is "new" and "stop" is "st".
constexpr CommandWord commandTable[] = {
    {"xboard", false, Command::XBOARD},
    {"new", false, Command::NEW},
    {"quit", false, Command::QUIT},
    {"force", false, Command::FORCE},
    {"white", false, Command::WHITE_TO_MOVE},
    {"black", false, Command::BLACK_TO_MOVE},
    {"level", false, Command::LEVEL},
    {"st", false, Command::ST},
    {"sd", false, Command::SD},
    {"time", false, Command::TIME},
    {"otim", false, Command::OTIM},
    {"go", false, Command::GO},
    {"hint", false, Command::HINT},
    {"undo", false, Command::UNDO},
    {"remove", false, Command::REMOVE},
    {"post", true, Command::POST},
    {"nopost", true, Command::NOPOST},
    {"setboard", false, Command::SETBOARD},
    {"protover", false, Command::PROTOVER},
    {"ping", false, Command::PING},
    {"?", true, Command::MOVE_NOW},
    {"analyze", true, Command::ANALYZE},
    {"exit", true, Command::EXIT},
    {".", true, Command::STATISTICS},
    {"eval", true, Command::EVAL},
    {"option", false, Command::OPTION},
    {"result", false, Command::RESULT},
    {"memory", false, Command::MEMORY},
    {"cores", false, Command::CORES},
};

const CommandWord* findCommand(std::string_view text) {
    for (const CommandWord& entry : commandTable) {
        if (entry.wholeLine ? text == entry.word : text.starts_with(entry.word)) return &entry;
    }
    return nullptr;
}

// Commands after which the engine no longer plays the move it is choosing:
// the game has ended, or the engine will not play in it.
bool endsEnginesMove(std::string_view text) {
    const CommandWord* found = findCommand(text);
    if (found == nullptr) return false;
    switch (found->command) {
        case Command::QUIT:
        case Command::NEW:
        case Command::FORCE:
        case Command::RESULT: return true;
        default: return false;
    }
}

// Commands that leave the position and the search alone: analysis goes on
// through them.
bool leavesAnalysisRunning(Command command) {
    switch (command) {
        case Command::XBOARD:
        case Command::LEVEL:
        case Command::ST:
        case Command::SD:
        case Command::TIME:
        case Command::OTIM:
        case Command::PROTOVER:
        case Command::PING:
        case Command::MOVE_NOW:
        case Command::STATISTICS:
        case Command::QUIT:
        case Command::EXIT: return true;
        default: return false;
    }
}

// "setboard" and one separator character come before the FEN text.
constexpr std::size_t FEN_START = 9;

constexpr const char* BANNER[] = {
    "",
    "Kestrova",
    "Version " KESTROVA_VERSION "  Build 250809",
    "Copyright (C) 2026 The Kestrova developers",
    "All rights reserved.",
    "",
};

// The settings the front end may send ("memory", "cores", "option"), before
// the features of the protocol itself; the search in use (the command line's
// choice, at start-up) is marked as the default, and the file option's
// default is the built-in network's name.
std::string optionFeatures(SearchKind kind) {
    const bool strong = kind == SearchKind::STRONG;
    return std::string("feature memory=1 smp=1 option=\"Book -check 1\" option=\"Search -combo ") +
           (strong ? "classic /// *strong" : "*classic /// strong") +
           "\" option=\"MultiPV -spin 1 1 64\" option=\"UCI_LimitStrength -check 0\" "
           "option=\"UCI_Elo -spin 1500 1000 2100\" option=\"EvalFile -file " +
           nnue::builtInNetworkName + '"';
}
static_assert(StrengthLevel::DEFAULT_ELO == 1500 && StrengthLevel::MIN_ELO == 1000 && StrengthLevel::MAX_ELO == 2100,
              "the UCI_Elo feature names the range of the levels");

// ping=1: the front end tells a move of a finished game from one of the next
// game by the pong that follows its set-up.
constexpr const char* FEATURES =
    "feature myname=\"Kestrova " KESTROVA_VERSION "\" setboard=1 variants=\"normal\" ping=1 done=1";

const char* resultLine(GameResult result) {
    switch (result) {
        case GameResult::WHITE_MATED: return "0-1 {White mated}";
        case GameResult::BLACK_MATED: return "1-0 {Black mated}";
        case GameResult::STALEMATE: return "1/2-1/2 {Stalemate}";
        case GameResult::REPETITION: return "1/2-1/2 {Draw by repetition}";
        case GameResult::FIFTY_MOVES: return "1/2-1/2 {Draw by fifty move rule}";
        case GameResult::INSUFFICIENT_MATERIAL: return "1/2-1/2 {Draw insufficient material}";
        case GameResult::NONE: break;
    }
    return nullptr;
}

}  // namespace

XBoard::XBoard(std::istream& input, std::ostream& output, Game& game)
    : in_(input), out_(output), game_(game), analysis_(game.signals) {}

XBoard::~XBoard() { analysis_.stopAndWait(); }

void XBoard::printBanner() {
    for (const char* line : BANNER) say(line);
}

void XBoard::run() {
    printBanner();
    LineReader reader(in_);
    std::string first;
    const LineReader::Result read = reader.next(first);
    runFrom(reader, read, first);
}

void XBoard::runFrom(LineReader& reader, LineReader::Result firstRead, const std::string& firstLine) {
    // The reading thread numbers the lines and passes "?", and the lines
    // that end the engine's move (the end of input among them), on at once:
    // they stop a search under way, or the one the lines before them start.
    // Nothing is read after "quit".
    auto watch = [this](LineReader::Result kind, const std::string& text) {
        const bool over = kind == LineReader::Result::END || kind == LineReader::Result::FAILED;
        if (!over) ++linesRead_;
        const std::int64_t number = over ? linesRead_ + 1 : linesRead_;
        const bool line = kind == LineReader::Result::LINE;
        if (line && text == "?") interrupt(moveNowLine_, number);
        if (over || (line && endsEnginesMove(text))) interrupt(endMoveLine_, number);
        return !line || !text.starts_with("quit");
    };
    const bool moreInput = firstRead != LineReader::Result::END && firstRead != LineReader::Result::FAILED &&
                           watch(firstRead, firstLine);
    std::optional<InputQueue> input;
    if (moreInput) input.emplace(reader, watch);
    struct Forget {
        InputQueue*& queue;
        ~Forget() { queue = nullptr; }
    } forget{input_};
    if (input) input_ = &*input;

    std::string line = firstLine;
    bool pending = true;
    for (;;) {
        engineTurn();
        LineReader::Result read = firstRead;
        if (pending) {
            pending = false;
        } else if (input) {
            read = input->next(line);
        } else {
            read = LineReader::Result::END;
        }
        if (read == LineReader::Result::END) return;
        if (read == LineReader::Result::FAILED) {
            std::cerr << "kestrova: cannot read standard input\n";
            return;
        }
        ++linesTaken_;
        if (read == LineReader::Result::TOO_LONG) {
            replyUnknown(line);
            continue;
        }
        if (!dispatch(line)) return;
    }
}

void XBoard::interrupt(std::atomic<std::int64_t>& lineNumber, std::int64_t number) {
    // Stored before thinking_ is read, as engineTurn sets thinking_ before
    // it reads the numbers: one of the two sees the other.
    lineNumber = number;
    if (thinking_) game_.signals.stop = true;
}

void XBoard::engineTurn() {
    // No move is ever played from analysis. Lines read after the ones
    // carried out so far stop the search: a "?" has the move played at once;
    // a line that ends the engine's move leaves a search it cut short
    // unplayed and unannounced (one that ended by itself all the same plays
    // its move, as it would have before the line came).
    while (!analysing_ && game_.enginesTurn()) {
        game_.signals.stop = false;
        thinking_ = true;
        if (moveNowLine_ > linesTaken_ || endMoveLine_ > linesTaken_) game_.signals.stop = true;
        const SearchResult chosen = game_.chooseMove(*this, bookFaultReport());
        thinking_ = false;
        if (endMoveLine_ > linesTaken_ && !chosen.fromBook && chosen.aborted) return;
        // No move, or (never in a sound game) one the Board refuses: stop
        // playing rather than announce it or try it again and again.
        if (!game_.playEngineMove(chosen.bestMove)) {
            game_.computerSide = EMPTY;
            return;
        }
        say("move " + chosen.bestMove.moveText());
        announceResult();
    }
}

void XBoard::iterationFinished(const IterationInfo& info) {
    const std::lock_guard<std::mutex> lock(outputMutex_);
    out_ << info.depth << ' ' << info.score << ' ' << info.elapsedMs / 10 << ' ' << info.nodes;
    for (int i = 0; i < info.pvLength; ++i) out_ << ' ' << info.pv[i].moveText();
    out_ << '\n';
    out_.flush();
}

bool XBoard::dispatch(const std::string& line) {
    const CommandWord* found = findCommand(line);
    // Analysis pauses for a command that touches the game and starts again
    // on the position it leaves.
    const bool pause = analysing_ && (found == nullptr || !leavesAnalysisRunning(found->command));
    if (pause) analysis_.stopAndWait();
    const bool goOn = carryOut(found == nullptr ? -1 : static_cast<int>(found - commandTable), line);
    if (pause && analysing_ && goOn) startAnalysis();
    return goOn;
}

bool XBoard::carryOut(int index, const std::string& line) {
    const CommandWord* found = index < 0 ? nullptr : &commandTable[index];
    if (found == nullptr) {
        moveInput(line);
        return true;
    }

    switch (found->command) {
        case Command::XBOARD: break;
        case Command::NEW: game_.newGame(); break;
        case Command::QUIT: return false;
        // The book follows the moves from the start position, so it stays on.
        case Command::FORCE: game_.computerSide = EMPTY; break;
        case Command::WHITE_TO_MOVE:
            game_.handMoveTo(WHITE);
            game_.computerSide = BLACK;
            break;
        case Command::BLACK_TO_MOVE:
            game_.handMoveTo(BLACK);
            game_.computerSide = WHITE;
            break;
        case Command::LEVEL: setLevel(line); break;
        case Command::ST: setMoveTime(line); break;
        case Command::SD: setDepth(line); break;
        case Command::TIME: setTime(line); break;
        case Command::OTIM: takeOpponentClock(line); break;
        case Command::GO: game_.computerSide = game_.board.sideToMove; break;
        case Command::HINT: hint(); break;
        case Command::UNDO: game_.takeBack(1); break;
        case Command::REMOVE: game_.takeBack(2); break;
        case Command::POST: game_.post = true; break;
        case Command::NOPOST: game_.post = false; break;
        case Command::SETBOARD: setupPosition(line); break;
        case Command::PROTOVER:
            say(optionFeatures(game_.searchKind()));
            say(FEATURES);
            break;
        case Command::PING: answerPing(line); break;
        case Command::MOVE_NOW: break;  // a search under way has been stopped already
        case Command::ANALYZE:
            analysis_.stopAndWait();
            analysing_ = true;
            startAnalysis();
            break;
        case Command::EXIT:
            analysis_.stopAndWait();
            analysing_ = false;
            break;
        case Command::STATISTICS: statistics(); break;
        case Command::EVAL: evaluation(); break;
        case Command::OPTION: setOption(line); break;
        // The game is over: the engine plays no more moves in it.
        case Command::RESULT: game_.computerSide = EMPTY; break;
        case Command::MEMORY: setMemory(line); break;
        case Command::CORES: setCores(line); break;
    }
    return true;
}

void XBoard::startAnalysis() {
    SearchLimits limits;
    limits.infinite = true;
    limits.trackProgress = true;
    analysisStartMs_ = game_.searcher().now();
    auto job = [this, limits] {
        game_.searchPosition(limits, *this);  // an endless search never asks the book
        analysis_.holdUntilStopped(false);
    };
    analysis_.start(std::move(job), input_,
                    [this](LineReader::Result kind, const std::string& line) { return whileAnalysing(kind, line); });
}

// The commands that leave the analysis running are carried out at once (and
// counted as taken); the others, "exit", "quit" and the end of input, stop
// it and wait for the loop, which starts it again where it should.
bool XBoard::whileAnalysing(LineReader::Result kind, const std::string& line) {
    if (kind == LineReader::Result::TOO_LONG) {
        ++linesTaken_;
        replyUnknown(line);
        return false;
    }
    const CommandWord* found = kind == LineReader::Result::LINE ? findCommand(line) : nullptr;
    if (found != nullptr && leavesAnalysisRunning(found->command) && found->command != Command::QUIT &&
        found->command != Command::EXIT) {
        ++linesTaken_;
        dispatch(line);
        return false;
    }
    game_.signals.stop = true;
    return true;
}

// "stat01: time nodes depth movesleft totalmoves currentmove", time in
// centiseconds; only while analysing.
void XBoard::statistics() {
    if (!analysing_) return;
    const SearchProgress& progress = game_.searcher().progress();
    const std::int64_t centis = (game_.searcher().now() - analysisStartMs_) / 10;
    say(statisticsText(centis, progress));
}

void XBoard::evaluation() {
    std::ostringstream text;
    // The strong search and limited strength, which plays it, evaluate with
    // the network.
    if (game_.searchKind() == SearchKind::STRONG || game_.strengthLimited()) {
        writeNetworkEvaluation(text, game_.board);
    } else {
        writeEvaluation(text, game_.board);
    }
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) say(line);
}

void XBoard::setLevel(const std::string& line) {
    std::string_view words[4];
    const std::size_t count = splitWords(line, words, 4);
    if (count < 2) return;
    if (count < 4) {
        replyUnknown(line);
        return;
    }
    const auto moves = parseInt32(words[1]);
    const auto base = parseBaseMillis(words[2]);
    const auto inc = parseSecondsMillis(words[3]);
    if (!moves || !base || !inc) {
        replyUnknown(line);
        return;
    }
    game_.clock.setLevel(*moves, *base, *inc);
}

// The value of a command that takes one: none for the word alone, which
// does nothing, and none after answering a value that is no 32-bit integer.
std::optional<int> XBoard::valueOf(const std::string& line) {
    std::string_view words[2];
    if (splitWords(line, words, 2) < 2) return std::nullopt;
    const std::optional<int> value = parseInt32(words[1]);
    if (!value) replyUnknown(line);
    return value;
}

// "st N": at most N seconds for every move.
void XBoard::setMoveTime(const std::string& line) {
    if (const auto seconds = valueOf(line)) game_.clock.setMoveTime(wrapToInt32(std::int64_t{*seconds} * 1000));
}

void XBoard::setDepth(const std::string& line) {
    if (const auto depth = valueOf(line)) game_.maxDepth = *depth;
}

// "time N": the engine's clock in centiseconds.
void XBoard::setTime(const std::string& line) {
    if (const auto centiseconds = valueOf(line)) game_.clock.setTimeLeft(wrapToInt32(std::int64_t{*centiseconds} * 10));
}

// The opponent's clock is not kept; a malformed value is still answered.
void XBoard::takeOpponentClock(const std::string& line) { valueOf(line); }

// Every command before it has been carried out when the pong goes out.
void XBoard::answerPing(const std::string& line) {
    if (const auto number = valueOf(line)) say("pong " + std::to_string(*number));
}

// "option NAME=VALUE" for the options of the feature line, names and words
// without case. Analysis has
// been paused for it: no search runs while the settings change.
void XBoard::setOption(const std::string& line) {
    const std::string_view text = std::string_view(line).substr(std::min<std::size_t>(line.size(), 7));
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
    if (line.size() < 7 || line[6] != ' ' || equals == std::string_view::npos) {
        say("Error (option needs NAME=VALUE): " + line);
    } else if (equalsIgnoringCase(name, "Search")) {
        if (equalsIgnoringCase(value, "classic") || equalsIgnoringCase(value, "strong")) {
            const SearchKind kind = equalsIgnoringCase(value, "strong") ? SearchKind::STRONG : SearchKind::CLASSIC;
            // Choosing the search again would only empty its hash.
            if (kind != game_.searchKind()) game_.setSearchKind(kind);
        } else {
            say("Error (Search is classic or strong): " + line);
        }
    } else if (equalsIgnoringCase(name, "MultiPV")) {
        const std::optional<int> lines = parseInt32(value);
        if (!lines || *lines < 1 || *lines > SearchSettings::MAX_MULTI_PV) {
            say("Error (MultiPV is 1 to " + std::to_string(SearchSettings::MAX_MULTI_PV) + "): " + line);
        } else {
            SearchSettings settings = game_.searchSettings();
            settings.multiPv = *lines;
            game_.configureSearch(settings);
        }
    } else if (equalsIgnoringCase(name, "Book")) {
        if (value == "0" || value == "1") {
            game_.bookAllowed = value == "1";
        } else {
            say("Error (Book is 0 or 1): " + line);
        }
    } else if (equalsIgnoringCase(name, "UCI_LimitStrength")) {
        if (value == "0" || value == "1") {
            game_.limitStrength(value == "1");
        } else {
            say("Error (UCI_LimitStrength is 0 or 1): " + line);
        }
    } else if (equalsIgnoringCase(name, "EvalFile")) {
        // A search under way keeps the network it began with.
        const std::string path(value);
        const std::string kept = nnue::currentNetworkName();
        const std::string refusal = nnue::useNetwork(path);
        if (!refusal.empty()) say("tellusererror EvalFile " + path + " refused: " + refusal + "; keeping " + kept);
    } else if (equalsIgnoringCase(name, "UCI_Elo")) {
        const std::optional<int> elo = parseInt32(value);
        if (!elo || *elo < StrengthLevel::MIN_ELO || *elo > StrengthLevel::MAX_ELO) {
            say("Error (UCI_Elo is " + std::to_string(StrengthLevel::MIN_ELO) + " to " +
                std::to_string(StrengthLevel::MAX_ELO) + "): " + line);
        } else {
            game_.setElo(*elo);
        }
    } else {
        say("Error (no such option): " + line);
    }
}

// "memory N": all the memory the engine may take, in MB; the hash gets it,
// within its limits, unless the command line gave its size.
void XBoard::setMemory(const std::string& line) {
    if (const auto megabytes = valueOf(line); megabytes && !game_.hashFixed) {
        SearchSettings settings = game_.searchSettings();
        settings.hashMb = std::clamp(*megabytes, 1, SearchSettings::MAX_HASH_MB);
        if (settings.hashMb != game_.searchSettings().hashMb) game_.configureSearch(settings);
    }
}

// "cores N": the threads the search may run, within its limits, unless the
// command line gave their number.
void XBoard::setCores(const std::string& line) {
    if (const auto cores = valueOf(line); cores && !game_.threadsFixed) {
        SearchSettings settings = game_.searchSettings();
        settings.threads = std::clamp(*cores, 1, SearchSettings::MAX_THREADS);
        if (settings.threads != game_.searchSettings().threads) game_.configureSearch(settings);
    }
}

void XBoard::setupPosition(const std::string& line) {
    if (line.size() <= FEN_START) return replyUnknown(line);
    if (!game_.setUp(std::string_view(line).substr(FEN_START))) {
        say("Bad FEN!");
        say("tellusererror Illegal position");
    }
}

Game::BookFaultHandler XBoard::bookFaultReport() {
    return [this](std::string_view bookLine) { say(bookFaultText(bookLine)); };
}

void XBoard::hint() {
    game_.signals.stop = false;
    thinking_ = true;
    if (moveNowLine_ > linesTaken_ || endMoveLine_ > linesTaken_) game_.signals.stop = true;
    const SearchResult chosen = game_.chooseHint(*this, bookFaultReport());
    thinking_ = false;
    if (!chosen.bestMove.isNone()) say("Hint: " + chosen.bestMove.moveText());
}

void XBoard::moveInput(const std::string& line) {
    switch (game_.playMoveText(line)) {
        case Game::MoveInput::PLAYED: announceResult(); break;
        case Game::MoveInput::ILLEGAL: say("Illegal move: " + line); break;
        case Game::MoveInput::UNKNOWN: replyUnknown(line); break;
    }
}

void XBoard::announceResult() {
    if (const char* text = resultLine(game_.result())) {
        say(text);
    } else {
        out_.flush();
    }
}

void XBoard::replyUnknown(std::string_view line) { say("Unknown command: " + std::string(line)); }

void XBoard::say(std::string_view text) {
    const std::lock_guard<std::mutex> lock(outputMutex_);
    out_ << text << '\n';
    out_.flush();
}

}  // namespace kestrova

// kestrova-sprt: a candidate engine against a base engine over UCI, in game
// pairs from an opening file, until the SPRT decides. See --help.

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "match/match.h"

namespace {

using namespace kestrova::match;

// Turns the command line into one MatchSettings, checks it, and hands it to runMatch, which plays
// the match. Single values are checked as they are read, while rules that join several flags wait
// until the loop is over, since flags may come in any order. Then the openings are loaded and each
// engine is started once as a trial, so that a bad set-up ends the program before a game is
// played. The interrupt flag is the only state shared with the signal handler.
constexpr const char* USAGE =
    "usage: kestrova-sprt --engine1 COMMAND --engine2 COMMAND [options]\n"
    "\n"
    "Plays engine 1 (the candidate) against engine 2 (the base) over UCI, each\n"
    "opening twice with the colours swapped, and stops when the SPRT on the\n"
    "pentanomial pair counts accepts H0 or H1, or at the game limit.\n"
    "\n"
    "  --engine1 COMMAND, --engine2 COMMAND\n"
    "                        the program and its arguments, e.g.\n"
    "                        'build/kestrova --search strong'\n"
    "  --name1 NAME, --name2 NAME   names in the PGN (candidate, base)\n"
    "  --option1 NAME=VALUE, --option2 NAME=VALUE, --option NAME=VALUE\n"
    "                        a UCI option for engine 1, engine 2 or both\n"
    "  --openings FILE       FEN or EPD lines (the source tree's\n"
    "                        tools/openings/openings.fen)\n"
    "  --tc SECONDS[+INC]    the clock of each side (8+0.08)\n"
    "  --margin MS           how far past its clock a side may go (50)\n"
    "  --concurrency N       games at once (1)\n"
    "  --games N             stop after N games, rounded up to whole pairs\n"
    "                        (0: only the SPRT stops)\n"
    "  --no-sprt             play the --games whatever the LLR says\n"
    "  --elo0 E --elo1 E     the hypotheses, in logistic Elo (0 and 5)\n"
    "  --alpha A --beta B    the error rates (0.05 and 0.05)\n"
    "  --pgn FILE            append every game to FILE\n"
    "  --report N            a progress line every N games (20)\n"
    "  --win PLIES CP        adjudicate a win once both engines score the\n"
    "                        game at CP or more for one side for PLIES plies\n"
    "  --draw MOVE PLIES CP  adjudicate a draw after move MOVE once both\n"
    "                        engines score it within CP for PLIES plies\n"
    "  --stderr FILE         append the engines' standard error to FILE\n"
    "  -h, --help            print this help\n";

std::atomic<bool> interrupted{false};

// The first interrupt only sets the flag. Putting the default action back means a second one ends
// the process at once.
extern "C" void onInterrupt(int) {
    interrupted.store(true);
    std::signal(SIGINT, SIG_DFL);
}

int usageError(const std::string& what) {
    std::cerr << "kestrova-sprt: " << what << "\n" << USAGE;
    return 2;
}

// The whole text must be a number, so "5x" and an empty string give nothing.
std::optional<double> decimalOf(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0') return std::nullopt;
    return value;
}

// The lowest value is itself allowed. Upper limits are left to the callers.
std::optional<long long> integerOf(const char* text, long long lowest) {
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < lowest) return std::nullopt;
    return value;
}

// Splits at the first '=', so "Name=a=b" gives the value "a=b" and "Name=" an empty value. Text
// with no '=' or with no name before it is refused.
bool addOption(EngineSetup& engine, std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) return false;
    engine.options.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    MatchSettings settings;
    settings.candidate.name = "candidate";
    settings.base.name = "base";
    std::string openingsPath = KESTROVA_OPENINGS;
    std::string stderrPath;

    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "-h" || flag == "--help") {
            std::cout << USAGE;
            return 0;
        }
        // Handled before the table below because it takes no value; further down it would swallow
        // the next argument.
        if (flag == "--no-sprt") {
            settings.sprtStops = false;
            continue;
        }
        // The flags that take values. A new one has to be added here and to the chain below:
        // missing here it is refused as unknown, missing there it is accepted and its value
        // ignored.
        constexpr std::string_view FLAGS[] = {"--engine1", "--engine2", "--name1", "--name2", "--option1",
                                              "--option2", "--option", "--openings", "--tc", "--pgn",
                                              "--stderr", "--elo0", "--elo1", "--alpha", "--beta",
                                              "--margin", "--concurrency", "--games", "--report", "--win",
                                              "--draw"};
        if (std::find(std::begin(FLAGS), std::end(FLAGS), flag) == std::end(FLAGS)) {
            return usageError("unknown argument '" + std::string(flag) + "'");
        }
        // How many values follow the flag. With "--draw 40 8" as the whole command line, i is 1
        // and argc is 4, so 1 + 3 reaches argc and the flag is refused before argv is read past
        // its end.
        const int needed = flag == "--win" ? 2 : flag == "--draw" ? 3 : 1;
        if (i + needed >= argc) return usageError(std::string(flag) + " needs a value");
        const char* value = argv[i + 1];
        bool good = true;
        if (flag == "--engine1") {
            settings.candidate.command = value;
        } else if (flag == "--engine2") {
            settings.base.command = value;
        } else if (flag == "--name1") {
            settings.candidate.name = value;
        } else if (flag == "--name2") {
            settings.base.name = value;
        } else if (flag == "--option1") {
            good = addOption(settings.candidate, value);
        } else if (flag == "--option2") {
            good = addOption(settings.base, value);
        } else if (flag == "--option") {
            // Both calls split the same text, so a malformed option fails on the first engine and
            // is added to neither.
            good = addOption(settings.candidate, value) && addOption(settings.base, value);
        } else if (flag == "--openings") {
            openingsPath = value;
        } else if (flag == "--tc") {
            const std::optional<TimeControl> clock = TimeControl::parse(value);
            if (clock) settings.game.clock = *clock;
            good = clock.has_value();
        } else if (flag == "--pgn") {
            settings.pgnPath = value;
        } else if (flag == "--stderr") {
            stderrPath = value;
        } else if (flag == "--elo0" || flag == "--elo1" || flag == "--alpha" || flag == "--beta") {
            const std::optional<double> number = decimalOf(value);
            // The error rates must lie strictly between 0 and 0.5. The Elo bounds have no such
            // range and may be negative; their order is checked after the loop.
            good = number.has_value() && (flag.starts_with("--elo") || (*number > 0 && *number < 0.5));
            if (good) {
                (flag == "--elo0"   ? settings.bounds.elo0
                 : flag == "--elo1" ? settings.bounds.elo1
                 : flag == "--alpha" ? settings.bounds.alpha
                                     : settings.bounds.beta) = *number;
            }
        } else if (flag == "--margin" || flag == "--concurrency" || flag == "--games" || flag == "--report") {
            const std::optional<long long> number = integerOf(value, flag == "--concurrency" ? 1 : 0);
            // The limit of a billion also keeps the casts to int below in range.
            good = number.has_value() && *number < 1000000000;
            if (good) {
                if (flag == "--margin") settings.game.marginMs = *number;
                if (flag == "--concurrency") settings.concurrency = static_cast<int>(*number);
                if (flag == "--games") settings.maxGames = *number;
                if (flag == "--report") settings.reportEvery = static_cast<int>(*number);
            }
        } else if (flag == "--win" || flag == "--draw") {
            long long numbers[3] = {};
            // Stops at the first bad number. The fields below are then still assigned, with zeros
            // for what was not read, but the check after the chain returns before they are used.
            for (int k = 0; k < needed && good; ++k) {
                const std::optional<long long> number = integerOf(argv[i + 1 + k], 0);
                good = number.has_value() && *number < 100000;
                if (good) numbers[k] = *number;
            }
            Adjudication& adjudication = settings.game.adjudication;
            if (flag == "--win") {
                adjudication.winPlies = static_cast<int>(numbers[0]);
                adjudication.winCp = static_cast<int>(numbers[1]);
            } else {
                adjudication.drawMove = static_cast<int>(numbers[0]);
                adjudication.drawPlies = static_cast<int>(numbers[1]);
                adjudication.drawCp = static_cast<int>(numbers[2]);
            }
        }
        if (!good) return usageError("a bad value for " + std::string(flag));
        // Skips the values, and the loop's own ++i then moves to the next flag. For "--win 6 1000"
        // at index 3, i becomes 5 and then 6.
        i += needed;
    }
    if (settings.candidate.command.empty() || settings.base.command.empty()) {
        return usageError("both --engine1 and --engine2 are needed");
    }
    // Compares the final values, defaults included: --elo0 5 on its own is refused, because elo1
    // is 5 by default.
    if (settings.bounds.elo1 <= settings.bounds.elo0) return usageError("--elo1 must be above --elo0");
    // A game limit of 0 means no limit, so with the SPRT switched off as well nothing would end
    // the match.
    if (!settings.sprtStops && settings.maxGames == 0) return usageError("--no-sprt needs --games");
    // Set after the loop so that both engines get the same path wherever --stderr stood; it stays
    // empty if the flag was not given.
    settings.candidate.stderrPath = stderrPath;
    settings.base.stderrPath = stderrPath;

    std::ifstream file(openingsPath);
    if (!file) {
        std::cerr << "kestrova-sprt: cannot read the openings in " << openingsPath << "\n";
        return 1;
    }
    settings.openings = readOpenings(file, std::cerr);
    if (settings.openings.empty()) {
        std::cerr << "kestrova-sprt: no opening to play in " << openingsPath << "\n";
        return 1;
    }

    // An engine that cannot start would lose every game: say so at once.
    for (const EngineSetup* engine : {&settings.candidate, &settings.base}) {
        // The probe lives for one pass of the loop only, so it is gone before the match begins.
        UciPlayer probe(*engine);
        if (!probe.newGame()) {
            std::cerr << "kestrova-sprt: " << engine->name << ": " << probe.error() << "\n";
            return 1;
        }
    }

    // Installed only now, so an interrupt during the set-up above still ends the program in the
    // default way.
    std::signal(SIGINT, onInterrupt);
    std::cout << settings.candidate.name << " (" << settings.candidate.command << ") against " << settings.base.name
              << " (" << settings.base.command << "), " << settings.openings.size() << " openings, "
              << settings.game.clock.text() << ", concurrency " << settings.concurrency << std::endl;
    // The flag goes in by address so that an interrupt can be seen while the match runs. The exit
    // code after it is 0 whichever hypothesis was accepted, so a script has to read the verdict
    // from the output.
    runMatch(settings, std::cout, &interrupted);
    return 0;
}

/*
 * Runs self-play data generation from the command line: reads the options, loads the openings,
 * opens the output and then hands all of it to datagen::runDatagen. The order keeps mistakes
 * cheap, as no file is touched until the arguments have been accepted, and the output is not
 * emptied until the openings have proved playable. Positions go to the chosen sink, while progress
 * and complaints go to err, so the two don't mix when the data is on standard output. Bad
 * arguments end with status 2 and the usage, trouble with files with status 1 and a single
 * message.
 */
#include "driver/datagen_command.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/fen.h"
#include "search/searcher.h"
#include "tools/datagen.h"

namespace kestrova {

// The header's extern declaration gives this constant external linkage; without that include it
// would be private to this source. The defaults in brackets are text only: an option not given
// leaves its field as DatagenOptions sets it.
const char* const DATAGEN_USAGE =
    "usage: kestrova datagen [--threads N] [--games N] [--nodes N] [--random-plies N]\n"
    "                        [--openings FILE] [--seed N] [--hash MB] [--eval KIND]\n"
    "                        [--out FILE]\n"
    "\n"
    "Plays games of the strong search against itself, one game per thread, at a\n"
    "fixed node count per move, and writes one line per kept position,\n"
    "\"FEN | score | result\", the score in centipawns and the result (1.0, 0.5,\n"
    "0.0) both from White's side. Positions in check, positions whose best move\n"
    "is a capture or a promotion, and mate scores are not kept.\n"
    "\n"
    "  --threads N        games played at once, 1 to 256 (1)\n"
    "  --games N          games to play (1000)\n"
    "  --nodes N          nodes searched per move (5000)\n"
    "  --random-plies N   random legal plies before the first searched move\n"
    "                     (8 from the start position, 0 from --openings)\n"
    "  --openings FILE    start from these positions, one FEN a line, in turn\n"
    "  --seed N           the same seed plays the same games (1)\n"
    "  --hash MB          each game's hash, 1 to 4096 (2)\n"
    "  --eval KIND        network (the network in use) or classic (the classic\n"
    "                     terms, as before the first network) (network)\n"
    "  --out FILE         where the positions go (standard output)\n"
    "\n"
    "Progress (games, positions, positions per second) goes to standard error.\n";

namespace {

// For bad arguments only. Trouble with a file is written to err directly, because the usage would
// not help there.
int datagenError(std::ostream& err, const std::string& what) {
    err << "kestrova: datagen: " << what << "\n" << DATAGEN_USAGE;
    return 2;
}

std::string quoted(std::string_view text) {
    std::string q(1, '\'');
    q.append(text);
    q.push_back('\'');
    return q;
}

// Works in 64 bits because game counts, node counts and seeds may run up to INT64_MAX. A larger
// number makes from_chars fail, so it is refused rather than wrapped.
std::optional<std::int64_t> numberIn(std::string_view text, std::int64_t lowest, std::int64_t highest) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || rest != end || value < lowest || value > highest) return std::nullopt;
    return value;
}

// The openings file's positions; complaint set for an unreadable file or a
// line that is no playable position.
std::optional<std::vector<std::string>> readOpenings(const std::string& path, std::string& complaint) {
    std::ifstream file(path);
    if (!file) {
        complaint = "cannot read the openings file '" + path + "'";
        return std::nullopt;
    }
    std::vector<std::string> fens;
    // One Board serves to check every line. It is reset before each, and only the text of the
    // position is kept.
    auto board = std::make_unique<Board>();
    std::string line;
    // The count steps for blank lines too, so the number in a complaint is the line's place in the
    // file, starting at 1.
    for (int number = 1; std::getline(file, line); ++number) {
        // getline removes only the newline, so a file with CRLF line ends would otherwise leave a
        // carriage return at the end of each position.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // An EPD line's operations (after the fourth field) are not read.
        board->newGame();
        std::string_view why;
        if (!setupFromFen(line, *board, &why)) {
            // The reason is only a view, so it is copied into the complaint, which outlives this
            // function.
            complaint = path + ":" + std::to_string(number) + ": " + std::string(why);
            return std::nullopt;
        }
        fens.push_back(line);
    }
    // A file of blank lines gets this far without an error. Refusing it here means that a returned
    // list always holds at least one position.
    if (fens.empty()) {
        complaint = "the openings file '" + path + "' holds no position";
        return std::nullopt;
    }
    return fens;
}

}  // namespace

int runDatagenCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    datagen::DatagenOptions options;
    std::string outPath;
    std::string openingsPath;
    // Words 0 and 1 are the program and "datagen". Each pass takes an option with its value, and a
    // repeated option overwrites the earlier one.
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Tested before a value is asked for, since help takes none. It counts only where an
        // option is expected: in "--out --help" the second word is the file's name.
        if (option == "-h" || option == "--help") {
            out << DATAGEN_USAGE;
            return 0;
        }
        if (i + 1 >= argc) return datagenError(err, quoted(option) + " needs a value");
        const std::string_view value = argv[++i];
        // The two helpers work on the current value, so each branch below states just its range.
        // bad returns the exit status, ready to be returned in turn.
        auto number = [&](std::int64_t lowest, std::int64_t highest) { return numberIn(value, lowest, highest); };
        auto bad = [&](const std::string& range) {
            return datagenError(err, std::string(option) + " takes " + range + ", not " + quoted(value));
        };
        if (option == "--threads") {
            const auto n = number(1, 256);
            if (!n) return bad("1 to 256");
            // The range check above makes the narrowing to int harmless: the value is at most 256.
            options.threads = static_cast<int>(*n);
        } else if (option == "--games") {
            const auto n = number(1, INT64_MAX);
            if (!n) return bad("a count of 1 or more");
            options.games = *n;
        } else if (option == "--nodes") {
            const auto n = number(1, INT64_MAX);
            if (!n) return bad("a count of 1 or more");
            options.nodes = *n;
        } else if (option == "--random-plies") {
            const auto n = number(0, 100);
            if (!n) return bad("0 to 100");
            options.randomPlies = static_cast<int>(*n);
        } else if (option == "--seed") {
            const auto n = number(0, INT64_MAX);
            if (!n) return bad("a number of 0 or more");
            // Seeds are read as signed numbers from 0 up, so the cast to unsigned never changes
            // the value.
            options.seed = static_cast<std::uint64_t>(*n);
        } else if (option == "--hash") {
            const auto n = number(1, SearchSettings::MAX_HASH_MB);
            if (!n) return bad("1 to " + std::to_string(SearchSettings::MAX_HASH_MB));
            options.hashMb = static_cast<int>(*n);
        } else if (option == "--eval") {
            if (value == "classic") {
                options.classicEvaluation = true;
            } else if (value == "network") {
                // Set explicitly, so that a later "--eval network" undoes an earlier "--eval
                // classic".
                options.classicEvaluation = false;
            } else {
                return bad("network or classic");
            }
        } else if (option == "--openings") {
            // Only remembered here; the file is read after the loop, so a bad option further on is
            // reported first.
            openingsPath = value;
        } else if (option == "--out") {
            outPath = value;
        } else {
            return datagenError(err, "unknown option " + quoted(option));
        }
    }
    // An empty path stands for an option not given, here and for the output below.
    if (!openingsPath.empty()) {
        std::string complaint;
        auto fens = readOpenings(openingsPath, complaint);
        if (!fens) {
            err << "kestrova: datagen: " << complaint << "\n";
            return 1;
        }
        options.openings = std::move(*fens);
    }
    // Declared outside the block that opens it, because sink may refer to it until the end of the
    // function.
    std::ofstream file;
    if (!outPath.empty()) {
        // Empties an existing file at once, before the first game is played.
        file.open(outPath, std::ios::out | std::ios::trunc);
        if (!file) {
            err << "kestrova: datagen: cannot write '" << outPath << "'\n";
            return 1;
        }
    }
    // Binds to one of the two streams without copying; file stays unopened when the positions go
    // to out.
    std::ostream& sink = outPath.empty() ? out : file;
    const datagen::DatagenTotals totals = datagen::runDatagen(options, sink, &err);
    // A stream that has failed stays failed, so a write that went wrong early in the run still
    // shows here.
    if (!sink) {
        err << "kestrova: datagen: writing the positions failed\n";
        return 1;
    }
    // The summary goes to err, as out may be carrying the positions. Dividing by 1000.0 keeps the
    // fraction: 1500 ms is printed as 1.5 s.
    err << "done: " << totals.games << " games, " << totals.positions << " positions in "
        << totals.elapsedMs / 1000.0 << " s\n";
    return 0;
}

}  // namespace kestrova

/*
 * Turns the program's arguments into either the options of a protocol session or one command run
 * to an exit status. Both ways read search options through readSearchOption, which moves the
 * caller's index onto the value and hands a complaint back as text, leaving the caller to print
 * it. That reader takes the option's name for granted, so isSearchOption or isSessionRequest has
 * to come first. Options standing before the command are gathered by runCommandLine and passed to
 * the bench, whose own later options can still replace them.
 */
#include "driver/command_line.h"

#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/datagen_command.h"
#include "driver/values.h"
#include "tools/bench_suite.h"
#include "tools/perft.h"

namespace kestrova {

namespace {

// The limits below are plain text, while the parsers and error messages take theirs from
// SearchSettings, bench::MAX_DEPTH and MAX_PERFT_DEPTH; a changed constant has to be changed here
// by hand.
constexpr const char* USAGE =
    "usage: kestrova [[SEARCH] bench [short | DEPTH] [SEARCH] | perft DEPTH [FEN] |\n"
    "                datagen [OPTIONS] | SEARCH | --help | --version]\n"
    "\n"
    "Without arguments, or with only SEARCH, Kestrova plays chess over the XBoard\n"
    "protocol on its standard input and output, or over UCI when the first line\n"
    "it reads is \"uci\".\n"
    "\n"
    "  SEARCH                 --search classic | strong   the search to play with\n"
    "                         --hash MB     the strong search's hash, 1 to 4096\n"
    "                         --threads N   the strong search's threads, 1 to 64\n"
    "  bench [short | DEPTH]  search the bench positions to a fixed depth (6 by\n"
    "                         default, 4 for short, up to 40; with the strong\n"
    "                         search 13 and 9) and print the nodes of each, then\n"
    "                         \"N nodes X nps\"\n"
    "  perft DEPTH [FEN]      count the leaf positions of the legal move tree,\n"
    "                         DEPTH 1 to 20, from the FEN or the initial position\n"
    "  datagen [OPTIONS]      self-play games of the strong search as training\n"
    "                         data for its network (kestrova datagen --help)\n"
    "  -h, --help             print this help\n"
    "  --version              print the version\n"
    "\n"
    "See kestrova(6).\n";

// What was wrong, then the usage.
int usageError(std::ostream& err, const std::string& what) {
    err << "kestrova: " << what << "\n" << USAGE;
    // Returned rather than left to the callers, so that a command can end with "return
    // usageError(...)".
    return 2;
}

std::string quoted(std::string_view argument) {
    // Parentheses matter: they ask for one quote character, where braces would make a string of
    // two characters, 1 and the quote.
    std::string text(1, '\'');
    text.append(argument);
    text.push_back('\'');
    return text;
}

std::optional<int> numberIn(std::string_view text, int lowest, int highest) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    // The whole word must be the number: "64x" stops before its end, an empty word or "+5" is no
    // number to from_chars, and a value too large for int sets the error instead of wrapping. Both
    // limits are themselves allowed.
    if (error != std::errc() || rest != end || value < lowest || value > highest) return std::nullopt;
    return value;
}

// A name added here also needs its own branch in takes and readSearchOption, which treat whatever
// is neither "--search" nor "--hash" as "--threads".
bool isSearchOption(std::string_view word) { return word == "--search" || word == "--hash" || word == "--threads"; }

// What a search option takes.
std::string takes(std::string_view option) {
    if (option == "--search") return "classic or strong";
    return "1 to " + std::to_string(option == "--hash" ? SearchSettings::MAX_HASH_MB : SearchSettings::MAX_THREADS);
}

// One search option and its value at argv[i] into options, the value's word
// without case as the protocols read theirs; a bad one is named in what.
bool readSearchOption(const char* const* argv, int argc, int& i, SessionOptions& options, std::string& what) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) {
        what = std::string(option) + " needs a value: " + takes(option);
        return false;
    }
    // Leaves i on the value, not after it, so the caller's own step reaches the next word.
    const std::string_view value = argv[++i];
    // Written before the value is judged, so that each failure below can simply return false.
    // After a success the text is still there and means nothing.
    what = std::string(option) + " takes " + takes(option) + ", not " + quoted(value);
    if (option == "--search") {
        if (equalsIgnoringCase(value, "classic")) {
            options.kind = SearchKind::CLASSIC;
        } else if (equalsIgnoringCase(value, "strong")) {
            options.kind = SearchKind::STRONG;
        } else {
            return false;
        }
        return true;
    }
    const std::optional<int> number = option == "--hash" ? numberIn(value, 1, SearchSettings::MAX_HASH_MB)
                                                         : numberIn(value, 1, SearchSettings::MAX_THREADS);
    // Leaves before options is touched: a refused number changes neither the setting nor its
    // "given" flag.
    if (!number) return false;
    (option == "--hash" ? options.settings.hashMb : options.settings.threads) = *number;
    (option == "--hash" ? options.hashGiven : options.threadsGiven) = true;
    return true;
}

// The search options before the command ("kestrova --search strong bench"),
// for the bench, which also takes them after its word.
int runBenchCommand(int argc, const char* const* argv, SessionOptions options, std::ostream& out,
                    std::ostream& err) {
    const char* depthArgument = nullptr;
    // Words 0 and 1 are the program and "bench". Options and the depth may come in either order,
    // and a repeated option overwrites the earlier one.
    for (int i = 2; i < argc; ++i) {
        if (isSearchOption(argv[i])) {
            std::string what;
            if (!readSearchOption(argv, argc, i, options, what)) return usageError(err, what);
        } else if (depthArgument == nullptr) {
            depthArgument = argv[i];
        } else {
            return usageError(err, "bench takes one depth at most, not " + quoted(argv[i]));
        }
    }
    // Settled only after the loop, because the depth depends on the search chosen, and "--search"
    // may follow it: "bench short --search strong" has to mean the strong search's short depth.
    const std::optional<int> depth = depthArgument != nullptr
                                         ? bench::benchDepthFromArgument(depthArgument, options.kind)
                                         : bench::defaultBenchDepth(options.kind);
    if (!depth) {
        return usageError(err, "bench takes short or a depth from 1 to " + std::to_string(bench::MAX_DEPTH) +
                                   ", not " + quoted(depthArgument));
    }
    const std::optional<bench::BenchResult> result =
        bench::printBench(*depth, out, err, bench::BenchSearch{options.kind, options.settings});
    // The arguments were good but the bench failed, hence status 1 and no usage.
    if (!result) return 1;
    out << result->totalNodes << " nodes " << result->nodesPerSecond() << " nps\n" << std::flush;
    return 0;
}

int runPerftCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const std::string depths = "a depth from 1 to " + std::to_string(MAX_PERFT_DEPTH);
    if (argc < 3) return usageError(err, "perft needs " + depths);
    const std::optional<int> depth = perftDepthFromArgument(argv[2]);
    if (!depth) return usageError(err, "perft takes " + depths + ", not " + quoted(argv[2]));
    // A FEN typed without quotes arrives as several arguments, so everything after the depth is
    // handed on. For "perft 4" argc is 3 and the count passed is 0.
    return printPerft(PerftReport::TOTAL, *depth, fenFromArguments(argc - 3, argv + 3), out, err);
}

}  // namespace

// The arguments are search options and their values only: a word where an
// option should be is a command ("--search strong bench").
bool isSessionRequest(int argc, const char* const* argv) {
    if (argc < 2) return false;
    // Looks at the option places and skips the values. "--hash 64 bench" fails at index 3 and is a
    // command line, while "--hash" alone passes, leaving the lacking value for parseSessionOptions
    // to report.
    for (int i = 1; i < argc; i += 2) {
        if (!isSearchOption(argv[i])) return false;
    }
    return true;
}

std::optional<SessionOptions> parseSessionOptions(int argc, const char* const* argv, std::ostream& err) {
    SessionOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string what;
        // The call advances i past the option, and the loop's step then leaves the value behind.
        if (!readSearchOption(argv, argc, i, options, what)) {
            // The status is dropped here, since the empty result already tells the caller to exit.
            usageError(err, what);
            return std::nullopt;
        }
    }
    return options;
}

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc < 2) return usageError(err, "no argument");
    // Search options may come before the command; only the bench takes them.
    SessionOptions options;
    // Replaces the default kind of SessionOptions for the bench. It has to be set before the
    // options are read, or it would overwrite an explicit "--search".
    options.kind = bench::commandLineBenchSearch();
    int first = 1;
    // With "--search strong bench 9", first goes from 1 to 2 inside the call and to 3 after it,
    // where "bench" ends the loop.
    while (first < argc && isSearchOption(argv[first])) {
        std::string what;
        if (!readSearchOption(argv, argc, first, options, what)) return usageError(err, what);
        ++first;
    }
    if (first > 1) {
        if (first >= argc) return usageError(err, "no argument");
        if (std::string_view(argv[first]) != "bench") {
            return usageError(err, "only bench takes search options, not " + quoted(argv[first]));
        }
        // The bench's own words after its name, as when they came first.
        std::vector<const char*> rest{argv[0]};
        // Gives runBenchCommand the layout it expects, with "bench" at index 1: the example above
        // becomes program, "bench", "9". The options already read travel separately in options.
        rest.insert(rest.end(), argv + first, argv + argc);
        return runBenchCommand(static_cast<int>(rest.size()), rest.data(), options, out, err);
    }
    // No option came first, so argv[1] exists and is not a search option.
    const std::string_view command = argv[1];
    if (command == "bench") return runBenchCommand(argc, argv, options, out, err);
    if (command == "perft") return runPerftCommand(argc, argv, out, err);
    if (command == "datagen") return runDatagenCommand(argc, argv, out, err);
    if (command == "-h" || command == "--help" || command == "--version") {
        if (argc > 2) return usageError(err, std::string(command) + " takes no argument, not " + quoted(argv[2]));
        if (command == "--version") {
            // KESTROVA_VERSION is joined to its neighbours as adjacent string literals, so it must
            // be defined as a quoted string.
            out << "Kestrova " KESTROVA_VERSION "\n";
        } else {
            out << USAGE;
        }
        return 0;
    }
    return usageError(err, "unknown argument " + quoted(command));
}

}  // namespace kestrova

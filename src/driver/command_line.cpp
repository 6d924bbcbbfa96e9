#include "driver/command_line.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/bench_suite.h"
#include "tools/perft.h"

namespace kestrova {

namespace {

constexpr const char* USAGE =
    "usage: kestrova [bench [short | DEPTH] | perft DEPTH [FEN] | --help | --version]\n"
    "\n"
    "Without arguments Kestrova plays chess on its standard input and output,\n"
    "over the XBoard protocol, or over UCI when the first line it reads is\n"
    "\"uci\".\n"
    "\n"
    "  bench [short | DEPTH]  search the bench positions to a fixed depth (6 by\n"
    "                         default, 4 for short, up to 40) and print the nodes\n"
    "                         of each, then \"N nodes X nps\"\n"
    "  perft DEPTH [FEN]      count the leaf positions of the legal move tree,\n"
    "                         DEPTH 1 to 20, from the FEN or the initial position\n"
    "  -h, --help             print this help\n"
    "  --version              print the version\n"
    "\n"
    "See kestrova(6).\n";

// What was wrong, then the usage.
int usageError(std::ostream& err, const std::string& what) {
    err << "kestrova: " << what << "\n" << USAGE;
    return 2;
}

std::string quoted(std::string_view argument) {
    std::string text(1, '\'');
    text.append(argument);
    text.push_back('\'');
    return text;
}

int runBenchCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc > 3) return usageError(err, "bench takes one argument at most, not " + quoted(argv[3]));
    const std::optional<int> depth = argc == 3 ? bench::benchDepthFromArgument(argv[2]) : bench::DEFAULT_DEPTH;
    if (!depth) {
        return usageError(err, "bench takes short or a depth from 1 to " + std::to_string(bench::MAX_DEPTH) +
                                   ", not " + quoted(argv[2]));
    }
    const std::optional<bench::BenchResult> result = bench::printBench(*depth, out, err);
    if (!result) return 1;
    out << result->totalNodes << " nodes " << result->nodesPerSecond() << " nps\n" << std::flush;
    return 0;
}

int runPerftCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const std::string depths = "a depth from 1 to " + std::to_string(MAX_PERFT_DEPTH);
    if (argc < 3) return usageError(err, "perft needs " + depths);
    const std::optional<int> depth = perftDepthFromArgument(argv[2]);
    if (!depth) return usageError(err, "perft takes " + depths + ", not " + quoted(argv[2]));
    return printPerft(PerftReport::TOTAL, *depth, fenFromArguments(argc - 3, argv + 3), out, err);
}

}  // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc < 2) return usageError(err, "no argument");
    const std::string_view command = argv[1];
    if (command == "bench") return runBenchCommand(argc, argv, out, err);
    if (command == "perft") return runPerftCommand(argc, argv, out, err);
    if (command == "-h" || command == "--help" || command == "--version") {
        if (argc > 2) return usageError(err, std::string(command) + " takes no argument, not " + quoted(argv[2]));
        if (command == "--version") {
            out << "Kestrova " KESTROVA_VERSION "\n";
        } else {
            out << USAGE;
        }
        return 0;
    }
    return usageError(err, "unknown argument " + quoted(command));
}

}  // namespace kestrova

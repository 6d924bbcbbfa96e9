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
    "Without arguments Kestrova plays chess over the XBoard protocol on its\n"
    "standard input and output.\n"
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

int usageError(std::ostream& err) {
    err << USAGE;
    return 2;
}

int runBenchCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc > 3) return usageError(err);
    const std::optional<int> depth = argc == 3 ? bench::benchDepthFromArgument(argv[2]) : bench::DEFAULT_DEPTH;
    if (!depth) return usageError(err);
    const std::optional<bench::BenchResult> result = bench::printBench(*depth, out, err);
    if (!result) return 1;
    out << result->totalNodes << " nodes " << result->nodesPerSecond() << " nps\n" << std::flush;
    return 0;
}

int runPerftCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const std::optional<int> depth = argc > 2 ? perftDepthFromArgument(argv[2]) : std::nullopt;
    if (!depth) return usageError(err);
    return printPerft(PerftReport::TOTAL, *depth, fenFromArguments(argc - 3, argv + 3), out, err);
}

}  // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (argc < 2) return usageError(err);
    const std::string_view command = argv[1];
    if (command == "bench") return runBenchCommand(argc, argv, out, err);
    if (command == "perft") return runPerftCommand(argc, argv, out, err);
    if (argc > 2) return usageError(err);
    if (command == "-h" || command == "--help") {
        out << USAGE;
        return 0;
    }
    if (command == "--version") {
        out << "Kestrova " KESTROVA_VERSION "\n";
        return 0;
    }
    return usageError(err);
}

}  // namespace kestrova

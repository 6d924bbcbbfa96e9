// kestrova-perft: counts the leaf positions of the legal move tree with the
// engine's own generator, make-move and take-back; "divide" gives the count
// below each root move. "kestrova perft" prints the same total report.
//
//   kestrova-perft perft DEPTH [FEN]
//   kestrova-perft divide DEPTH [FEN]
//   kestrova-perft --help

#include <iostream>
#include <optional>
#include <string>

#include "tools/perft.h"

namespace {

constexpr const char* USAGE =
    "usage: kestrova-perft perft|divide DEPTH [FEN] | --help\n"
    "\n"
    "Counts the leaf positions of the legal move tree, DEPTH 1 to 20, from the\n"
    "FEN or the initial position: perft prints the total and the speed, divide\n"
    "one line per root move and the total.\n";

int usageError(const std::string& what) {
    std::cerr << "kestrova-perft: " << what << "\n" << USAGE;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrova;

    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 2 && (mode == "--help" || mode == "-h")) {
        std::cout << USAGE;
        return 0;
    }
    if (mode != "perft" && mode != "divide") {
        return usageError(argc > 1 ? "perft or divide, not '" + mode + "'" : std::string("perft or divide first"));
    }
    const std::string depths = "a depth from 1 to " + std::to_string(MAX_PERFT_DEPTH);
    if (argc < 3) return usageError(mode + " needs " + depths);
    const std::optional<int> depth = perftDepthFromArgument(argv[2]);
    if (!depth) return usageError(mode + " takes " + depths + ", not '" + argv[2] + "'");
    const std::optional<std::string> fen = fenFromArguments(argc - 3, argv + 3);
    return printPerft(mode == "divide" ? PerftReport::DIVIDE : PerftReport::TOTAL, *depth, fen, std::cout, std::cerr);
}

// kestrova-perft: counts the leaf positions of the legal move tree with the
// engine's own generator, make-move and take-back; "divide" gives the count
// below each root move. "kestrova perft" prints the same total report.
//
//   kestrova-perft perft DEPTH [FEN]
//   kestrova-perft divide DEPTH [FEN]

#include <iostream>
#include <optional>
#include <string>

#include "tools/perft.h"

int main(int argc, char** argv) {
    using namespace kestrova;

    const std::string mode = argc > 1 ? argv[1] : "";
    const std::optional<int> depth = argc > 2 ? perftDepthFromArgument(argv[2]) : std::nullopt;
    if ((mode != "perft" && mode != "divide") || !depth) {
        std::cerr << "usage: kestrova-perft perft|divide DEPTH [FEN]\n";
        return 2;
    }
    const std::optional<std::string> fen = fenFromArguments(argc - 3, argv + 3);
    return printPerft(mode == "divide" ? PerftReport::DIVIDE : PerftReport::TOTAL, *depth, fen, std::cout, std::cerr);
}

// kestrova-bench: searches the built-in suite to a fixed depth and prints the
// nodes and best move of every position as it is searched, then the total
// node count (the search's signature) and the speed. The same report as
// "kestrova bench".
//
//   kestrova-bench          default depth
//   kestrova-bench short    the short run used by CI
//   kestrova-bench DEPTH    any depth from 1 to 40
//   kestrova-bench --help   the usage

#include <iostream>
#include <optional>
#include <string>

#include "tools/bench_suite.h"

namespace {

constexpr const char* USAGE =
    "usage: kestrova-bench [short | DEPTH | --help]\n"
    "\n"
    "Searches the bench positions to a fixed depth (6 by default, 4 for short,\n"
    "any DEPTH from 1 to 40) and prints the nodes and best move of each as it\n"
    "is searched, then the total node count, the time and the speed.\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrova::bench;

    const std::string argument = argc > 1 ? argv[1] : "";
    if (argc == 2 && (argument == "--help" || argument == "-h")) {
        std::cout << USAGE;
        return 0;
    }
    std::optional<int> depth = DEFAULT_DEPTH;
    if (argc > 2) {
        std::cerr << "kestrova-bench: one argument at most, not '" << argv[2] << "'\n" << USAGE;
        return 2;
    }
    if (argc == 2) depth = benchDepthFromArgument(argument);
    if (!depth) {
        std::cerr << "kestrova-bench: short or a depth from 1 to " << MAX_DEPTH << ", not '" << argument << "'\n"
                  << USAGE;
        return 2;
    }
    return printBench(*depth, std::cout, std::cerr) ? 0 : 1;
}

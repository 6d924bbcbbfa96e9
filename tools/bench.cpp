// kestrova-bench: searches the built-in suite to a fixed depth and prints the
// nodes and best move of every position as it is searched, then the total
// node count (the search's signature) and the speed. The same report as
// "kestrova bench".
//
//   kestrova-bench          default depth
//   kestrova-bench short    the short run used by CI
//   kestrova-bench DEPTH    any depth from 1 to 40

#include <iostream>
#include <optional>

#include "tools/bench_suite.h"

int main(int argc, char** argv) {
    using namespace kestrova::bench;

    std::optional<int> depth = DEFAULT_DEPTH;
    if (argc > 2) depth.reset();
    if (argc == 2) depth = benchDepthFromArgument(argv[1]);
    if (!depth) {
        std::cerr << "usage: kestrova-bench [short | DEPTH]   (DEPTH 1 to 40)\n";
        return 2;
    }
    return printBench(*depth, std::cout, std::cerr) ? 0 : 1;
}

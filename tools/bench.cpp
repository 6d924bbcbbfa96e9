// kestrova-bench: searches the built-in suite to a fixed depth and prints the
// nodes and best move of every position, the total node count (the search's
// signature) and the speed.
//
//   kestrova-bench          default depth
//   kestrova-bench short    the short run used by CI
//   kestrova-bench DEPTH    any depth from 1 to 40

#include <charconv>
#include <cstdio>
#include <cstring>

#include "bench_suite.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: kestrova-bench [short | DEPTH]   (DEPTH 1 to 40)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrova::bench;

    int depth = DEFAULT_DEPTH;
    if (argc > 2) return usage();
    if (argc == 2) {
        const char* arg = argv[1];
        const char* end = arg + std::strlen(arg);
        if (std::strcmp(arg, "short") == 0) {
            depth = SHORT_DEPTH;
        } else {
            const auto [rest, error] = std::from_chars(arg, end, depth);
            if (error != std::errc() || rest != end || depth < 1 || depth > 40) return usage();
        }
    }

    const BenchResult result = runBench(depth);
    if (!result.error.empty()) {
        std::fprintf(stderr, "kestrova-bench: %s\n", result.error.c_str());
        return 1;
    }

    std::printf("Depth %d, %d positions\n", depth, benchPositionCount);
    int index = 1;
    for (const BenchEntry& entry : result.entries) {
        const std::string best = entry.bestMove.isNone() ? "none" : entry.bestMove.moveText();
        std::printf("%3d %-26s nodes %10lld  best %s\n", index++, entry.position->label,
                    static_cast<long long>(entry.nodes), best.c_str());
    }
    const long long elapsed = result.elapsedMillis > 0 ? result.elapsedMillis : 1;
    std::printf("Total nodes: %lld\n", static_cast<long long>(result.totalNodes));
    std::printf("Time: %lld ms\n", static_cast<long long>(result.elapsedMillis));
    std::printf("Nodes per second: %lld\n", static_cast<long long>(result.totalNodes) * 1000 / elapsed);
    return 0;
}

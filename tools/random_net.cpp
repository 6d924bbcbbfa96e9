// Writes a network of pseudo-random weights, the same for the same seed:
// fixtures for tests and the placeholder built in until a trained network
// exists. It plays no better than chance.
//
//     kestrova-random-net SEED FILE

#include <cstdio>
#include <cstdlib>
#include <string>

#include "nnue/network_file.h"
#include "nnue/random_network.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED FILE\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    const unsigned long long seed = std::strtoull(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0') {
        std::fprintf(stderr, "%s: the seed must be a number, not '%s'\n", argv[0], argv[1]);
        return 2;
    }
    const auto network = kestrova::nnue::randomNetwork(seed);
    const auto bytes = kestrova::nnue::networkBytes(*network);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}

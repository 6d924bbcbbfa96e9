#pragma once

#include <cstdint>

namespace kestrova {

// The random numbers of the position key: one per man on each square, one
// for Black to move, one per set of castling rights and one per en-passant
// file. They come from a fixed seed, so every run keys a position alike.
struct ZobristKeys {
    std::uint64_t pieces[2][6][64];
    std::uint64_t blackToMove;
    std::uint64_t castling[16];
    std::uint64_t epFile[8];
};

namespace detail {

// SplitMix64: a full-period generator whose outputs pass the usual tests.
constexpr std::uint64_t nextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr ZobristKeys makeZobristKeys() {
    ZobristKeys keys{};
    std::uint64_t state = 0x4B657374726F7661ull;
    for (auto& colour : keys.pieces) {
        for (auto& type : colour) {
            for (std::uint64_t& square : type) square = nextRandom(state);
        }
    }
    keys.blackToMove = nextRandom(state);
    // No rights at all keys as 0, so that a position without any is keyed by
    // its men, side and en-passant file alone.
    keys.castling[0] = 0;
    for (int rights = 1; rights < 16; ++rights) keys.castling[rights] = nextRandom(state);
    for (std::uint64_t& file : keys.epFile) file = nextRandom(state);
    return keys;
}

}  // namespace detail

inline constexpr ZobristKeys zobristKeys = detail::makeZobristKeys();

}  // namespace kestrova

#pragma once

// The network file: a 56-byte header, then the weights (doc/network.md).
// Reading checks everything the engine relies on and says why it refuses.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "nnue/network.h"

namespace kestrova::nnue {

constexpr char FILE_MAGIC[8] = {'K', 'E', 'S', 'T', 'N', 'N', 'U', 'E'};
constexpr std::uint32_t FILE_VERSION = 1;
constexpr std::uint32_t ACTIVATION_SQUARED_CLIPPED_RELU = 1;
constexpr std::size_t HEADER_SIZE = 56;
constexpr std::size_t PAYLOAD_SIZE = (std::size_t{INPUTS} * HIDDEN + HIDDEN + 2 * HIDDEN) * 2 + 4;
constexpr std::size_t FILE_SIZE = HEADER_SIZE + PAYLOAD_SIZE;
static_assert(PAYLOAD_SIZE == 394756);

// FNV-1a, 64 bits.
std::uint64_t fnv1a64(std::span<const unsigned char> bytes);

// A file read: the network, or none and the reason it was refused.
struct ReadResult {
    std::shared_ptr<const Network> network;
    std::string refusal;
};

// The network in the bytes of a file.
ReadResult readNetwork(std::span<const unsigned char> bytes);
// The same from a file; a missing, unreadable or non-regular file is refused
// too, and nothing longer than a network file is read.
ReadResult readNetworkFile(const std::string& path);

// The bytes of a file holding the network (header and checksum included).
std::vector<unsigned char> networkBytes(const Network& network);

// Whether the network keeps both overflow bounds: no position's accumulator
// leaves int16, no output sum leaves int32. The reason when not.
bool withinBounds(const Network& network, std::string* reason = nullptr);

}  // namespace kestrova::nnue

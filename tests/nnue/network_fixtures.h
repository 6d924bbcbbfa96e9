#pragma once

// Network files for the tests: the bytes of a seeded network, edited and
// resealed, written where the test may write.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "nnue/network_file.h"
#include "nnue/random_network.h"

namespace kestrova::testing {

inline std::vector<unsigned char> networkFileBytes(std::uint64_t seed) {
    return nnue::networkBytes(*nnue::randomNetwork(seed));
}

inline void put32(std::vector<unsigned char>& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

inline void put16(std::vector<unsigned char>& bytes, std::size_t offset, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes[offset] = static_cast<unsigned char>(bits);
    bytes[offset + 1] = static_cast<unsigned char>(bits >> 8);
}

// The checksum of the payload as it now stands, so that an edited file
// fails on what was edited and not on its checksum.
inline void reseal(std::vector<unsigned char>& bytes) {
    const std::uint64_t sum = nnue::fnv1a64(std::span(bytes).subspan(nnue::HEADER_SIZE));
    put32(bytes, 48, static_cast<std::uint32_t>(sum));
    put32(bytes, 52, static_cast<std::uint32_t>(sum >> 32));
}

// Offsets in the file of the payload's parts.
constexpr std::size_t INPUT_WEIGHTS_AT = nnue::HEADER_SIZE;
constexpr std::size_t BIAS_AT = INPUT_WEIGHTS_AT + std::size_t{nnue::INPUTS} * nnue::HIDDEN * 2;
constexpr std::size_t OUTPUT_WEIGHTS_AT = BIAS_AT + nnue::HIDDEN * 2;

// A file of its own in the test's temporary folder; removed with the object.
class TempFile {
   public:
    TempFile(const std::string& name, const std::vector<unsigned char>& bytes)
        : path_(tempFolder() + "kestrova-" + std::to_string(getpid()) + "-" + name) {
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        if (out != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
    }
    ~TempFile() { std::remove(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

   private:
    static std::string tempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        if (folder.back() != '/') folder += '/';
        return folder;
    }
    std::string path_;
};

}  // namespace kestrova::testing

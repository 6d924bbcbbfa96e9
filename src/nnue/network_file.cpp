/*
 * Converts between the bytes of a network file and a Network, and refuses weights that could
 * overflow the integer arithmetic of the evaluation. readNetworkFile loads a regular file and
 * hands it to readNetwork, which checks the header, the sizes, the checksum and the weight bounds
 * in that order. The result carries either a network or the text of the refusal. networkBytes
 * writes the same layout, and both directions share HEADER_FIELDS, so a change to the table
 * changes reader and writer together.
 */
#include "nnue/network_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kestrova::nnue {

namespace {

// Put together byte by byte, lowest first, so neither the processor's byte order nor the alignment
// of p matters. Each byte is widened before its shift, which keeps the top one out of an int's
// sign bit.
std::uint32_t read32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint64_t read64(const unsigned char* p) { return std::uint64_t{read32(p)} | std::uint64_t{read32(p + 4)} << 32; }

void write32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void write64(std::vector<unsigned char>& out, std::uint64_t value) {
    write32(out, static_cast<std::uint32_t>(value));
    write32(out, static_cast<std::uint32_t>(value >> 32));
}

// p is taken by reference and moves two bytes per value, so successive calls walk through the
// payload and their order is the file's layout. The bytes FE FF make 0xFFFE, which is -2.
void read16s(const unsigned char*& p, std::int16_t* to, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, p += 2) {
        to[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
    }
}

void write16s(std::vector<unsigned char>& out, const std::int16_t* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = static_cast<std::uint16_t>(from[i]);
        out.push_back(static_cast<unsigned char>(value));
        out.push_back(static_cast<unsigned char>(value >> 8));
    }
}

struct HeaderField {
    std::size_t offset;
    std::uint32_t expected;
    const char* name;
};

// The reader goes by the offsets, but networkBytes writes the values one after another and ignores
// them. The entries must therefore stay in order, four bytes apart, from byte 8 on.
constexpr HeaderField HEADER_FIELDS[] = {
    {8, FILE_VERSION, "version"},
    {12, INPUTS, "inputs"},
    {16, HIDDEN, "hidden neurons"},
    {20, ACTIVATION_SQUARED_CLIPPED_RELU, "activation"},
    {24, QA, "QA"},
    {28, QB, "QB"},
    {32, OUTPUT_SCALE, "output scale"},
    {36, 0, "reserved field"},
};

}  // namespace

// FNV-1a: the xor comes before the multiplication, which wraps modulo 2^64. Changing either the
// order or the constants would make existing files fail their checksum.
std::uint64_t fnv1a64(std::span<const unsigned char> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Stops at the first bound broken; reason may be null when the caller wants only the answer.
bool withinBounds(const Network& net, std::string* reason) {
    std::int64_t outputSum = 0;
    for (const std::int16_t v : net.outputWeights) outputSum += std::abs(v);
    // QA * QA is 65025, so the absolute output weights may add up to 33025 at most. The product is
    // taken in 64 bits because a file's weights can push it far past 32.
    if (std::int64_t{QA} * QA * outputSum >= (std::int64_t{1} << 31)) {
        if (reason) *reason = "the output weights can overflow the output sum (QA * QA * sum |V| = " +
                              std::to_string(std::int64_t{QA} * QA * outputSum) + ", not below 2^31)";
        return false;
    }
    for (int j = 0; j < HIDDEN; ++j) {
        int largest = 0;
        for (int i = 0; i < INPUTS; ++i) largest = std::max(largest, std::abs(int{net.inputWeights[i * HIDDEN + j]}));
        // The worst case is a full board whose men all have the neuron's largest weight. A bias of
        // 767 with a largest weight of 1000 reaches exactly 32767 and passes; one more is refused.
        const int reach = std::abs(int{net.inputBias[j]}) + MAX_MEN * largest;
        if (reach > 32767) {
            if (reason) *reason = "hidden neuron " + std::to_string(j) + " can overflow its accumulator (|B| + 32 * max |W| = " +
                                  std::to_string(reach) + ", above 32767)";
            return false;
        }
    }
    return true;
}

ReadResult readNetwork(std::span<const unsigned char> bytes) {
    ReadResult result;
    // Comes first because the checks below read the header at fixed offsets.
    if (bytes.size() < HEADER_SIZE) {
        result.refusal = "the file is too short for the header (" + std::to_string(bytes.size()) + " bytes)";
        return result;
    }
    const unsigned char* header = bytes.data();
    if (std::memcmp(header, FILE_MAGIC, sizeof FILE_MAGIC) != 0) {
        result.refusal = "not a network file (no KESTNNUE magic)";
        return result;
    }
    for (const HeaderField& field : HEADER_FIELDS) {
        const std::uint32_t value = read32(header + field.offset);
        if (value != field.expected) {
            result.refusal = "the " + std::string(field.name) + " is " + std::to_string(value) + ", the engine needs " +
                             std::to_string(field.expected);
            return result;
        }
    }
    const std::uint64_t payloadSize = read64(header + 40);
    // Once this has passed, the header's size is known to be PAYLOAD_SIZE, so the two messages
    // below can quote FILE_SIZE as what the header says.
    if (payloadSize != PAYLOAD_SIZE) {
        result.refusal = "the header's payload size is " + std::to_string(payloadSize) + " bytes, the engine needs " +
                         std::to_string(PAYLOAD_SIZE);
        return result;
    }
    if (bytes.size() < FILE_SIZE) {
        result.refusal = "the file is too short: " + std::to_string(bytes.size()) + " bytes, the header says " +
                         std::to_string(FILE_SIZE);
        return result;
    }
    if (bytes.size() > FILE_SIZE) {
        result.refusal = "the file is longer than the " + std::to_string(FILE_SIZE) + " bytes the header says";
        return result;
    }
    const std::span<const unsigned char> payload = bytes.subspan(HEADER_SIZE);
    // The checksum covers the payload alone; the header fields have been compared one by one
    // above.
    if (fnv1a64(payload) != read64(header + 48)) {
        result.refusal = "checksum mismatch (the payload is damaged)";
        return result;
    }

    auto net = std::make_shared<Network>();
    // The file has exactly FILE_SIZE bytes by now, so the reads need no length checks of their
    // own. They must keep the order in which networkBytes writes.
    const unsigned char* p = payload.data();
    read16s(p, net->inputWeights, std::size(net->inputWeights));
    read16s(p, net->inputBias, std::size(net->inputBias));
    read16s(p, net->outputWeights, std::size(net->outputWeights));
    net->outputBias = static_cast<std::int32_t>(read32(p));
    std::string reason;
    if (!withinBounds(*net, &reason)) {
        result.refusal = reason;
        return result;
    }
    // True when no output weight is beyond 128 either way: 255 * 128 = 32640 fits in an int16, 255
    // * 129 = 32895 does not.
    net->narrowProducts = std::all_of(std::begin(net->outputWeights), std::end(net->outputWeights),
                                      [](std::int16_t v) { return QA * std::abs(int{v}) <= 32767; });
    result.network = std::move(net);
    return result;
}

ReadResult readNetworkFile(const std::string& path) {
    ReadResult result;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        result.refusal = std::string("cannot open it (") + std::strerror(errno) + ")";
        return result;
    }
    // Devices and pipes could give endless bytes or none: only a plain file is read.
    struct stat status {};
    // Asks about the open file rather than the path, so the answer is for the very file that is
    // read below.
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        result.refusal = "not a regular file";
        return result;
    }
    // One byte more than a network file tells a longer file from one of the right size.
    std::vector<unsigned char> bytes(FILE_SIZE + 1);
    const std::size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
    // fread gives a short count both at the end of the file and on an error; ferror tells them
    // apart and has to be asked before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        result.refusal = "cannot read it";
        return result;
    }
    // Cut to what was read, so readNetwork judges the real length. A longer file arrives as
    // FILE_SIZE + 1 bytes and is refused as too long.
    bytes.resize(count);
    return readNetwork(bytes);
}

// The payload is built first because the header holds its size and checksum.
std::vector<unsigned char> networkBytes(const Network& net) {
    std::vector<unsigned char> payload;
    payload.reserve(PAYLOAD_SIZE);
    write16s(payload, net.inputWeights, std::size(net.inputWeights));
    write16s(payload, net.inputBias, std::size(net.inputBias));
    write16s(payload, net.outputWeights, std::size(net.outputWeights));
    write32(payload, static_cast<std::uint32_t>(net.outputBias));

    std::vector<unsigned char> out(FILE_MAGIC, FILE_MAGIC + sizeof FILE_MAGIC);
    for (const HeaderField& field : HEADER_FIELDS) write32(out, field.expected);
    // The magic and the eight fields fill 40 bytes, which puts the size at offset 40 and the
    // checksum at 48, where readNetwork looks for them.
    write64(out, payload.size());
    write64(out, fnv1a64(payload));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace kestrova::nnue

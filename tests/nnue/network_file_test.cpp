// The network file: what is read back from what is written, the built-in
// network, and every reason a file is refused.

#include "nnue/network_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nnue/builtin_network.h"
#include "nnue/network_store.h"
#include "nnue/random_network.h"
#include "nnue/network_fixtures.h"

namespace kestrova::nnue {
namespace {

using testing::BIAS_AT;
using testing::INPUT_WEIGHTS_AT;
using testing::OUTPUT_WEIGHTS_AT;
using testing::networkFileBytes;
using testing::put16;
using testing::put32;
using testing::reseal;

// A view of the text's own characters, nothing copied: the text must outlive the span, as the
// string literals below do. Reading chars through an unsigned char pointer is allowed by the
// aliasing rules.
std::span<const unsigned char> textBytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(NetworkFile, Fnv1a64MatchesTheReferenceValues) {
    EXPECT_EQ(fnv1a64(textBytes("")), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a64(textBytes("a")), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a64(textBytes("foobar")), 0x85944171f73967e8ULL);
}

// Every weight comes back where it was written, negative ones included, and
// the header is the one the format fixes.
TEST(NetworkFile, ReadsBackWhatWasWritten) {
    const auto written = randomNetwork(5);
    const std::vector<unsigned char> bytes = networkBytes(*written);
    ASSERT_EQ(bytes.size(), FILE_SIZE);
    EXPECT_EQ(std::memcmp(bytes.data(), "KESTNNUE", 8), 0);
    // The eight 32-bit fields at bytes 8 to 39, low byte first: 0, 3 is 3 * 256 = 768 inputs, and
    // 144, 1 is 144 + 256 = 400, the output scale. The payload size and checksum that follow, from
    // byte 40, are not compared here.
    const unsigned char header[] = {1, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0,
                                    255, 0, 0, 0, 64, 0, 0, 0, 144, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 8, header, sizeof header), 0);

    const ReadResult read = readNetwork(bytes);
    // Must be an ASSERT: the next line dereferences the network, which a refused file doesn't
    // have.
    ASSERT_TRUE(read.network) << read.refusal;
    const Network& net = *read.network;
    EXPECT_EQ(std::memcmp(net.inputWeights, written->inputWeights, sizeof net.inputWeights), 0);
    EXPECT_EQ(std::memcmp(net.inputBias, written->inputBias, sizeof net.inputBias), 0);
    EXPECT_EQ(std::memcmp(net.outputWeights, written->outputWeights, sizeof net.outputWeights), 0);
    EXPECT_EQ(net.outputBias, written->outputBias);
    EXPECT_TRUE(net.narrowProducts);
    // The first weight is little-endian int16 right after the header.
    EXPECT_EQ(static_cast<std::int16_t>(bytes[INPUT_WEIGHTS_AT] | bytes[INPUT_WEIGHTS_AT + 1] << 8),
              written->inputWeights[0]);
}

TEST(NetworkFile, TheBuiltInNetworkIsAcceptedAndNamedByItsFile) {
    const ReadResult read = readNetwork(std::span(builtInNetworkBytes, builtInNetworkSize));
    EXPECT_TRUE(read.network) << read.refusal;
    EXPECT_EQ(builtInNetworkSize, FILE_SIZE);
    const std::string name = builtInNetworkName;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(name.rfind("kestrova-", 0), 0u) << name;
    // 9 + 12 + 5 = 26 characters. Only the length of the middle part is checked, not which
    // characters it holds.
    EXPECT_EQ(name.size(), std::string("kestrova-").size() + 12 + std::string(".nnue").size()) << name;
    EXPECT_TRUE(builtInNetwork());
}

// One way to spoil a good file: edit changes its bytes in place, and reason is a piece of the
// refusal text expected, not necessarily the whole.
struct Refusal {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> edit;
    const char* reason;
};

// Each damaged file is refused for its own fault (the reason names it).
TEST(NetworkFile, RefusesEachFaultWithItsReason) {
    // Edits to the header need no reseal, since the checksum covers only the payload after it. The
    // flipped payload byte is left unsealed on purpose, to reach the checksum's own refusal.
    const Refusal cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "too short for the header"},
        {"header cut", [](auto& b) { b.resize(40); }, "too short for the header"},
        {"bad magic", [](auto& b) { b[3] = 'X'; }, "no KESTNNUE magic"},
        {"version 2", [](auto& b) { put32(b, 8, 2); }, "the version is 2, the engine needs 1"},
        {"other inputs", [](auto& b) { put32(b, 12, 704); }, "the inputs is 704"},
        {"512 hidden", [](auto& b) { put32(b, 16, 512); }, "the hidden neurons is 512, the engine needs 256"},
        {"other activation", [](auto& b) { put32(b, 20, 2); }, "the activation is 2"},
        {"QA 256", [](auto& b) { put32(b, 24, 256); }, "the QA is 256, the engine needs 255"},
        {"QB 128", [](auto& b) { put32(b, 28, 128); }, "the QB is 128"},
        {"scale 600", [](auto& b) { put32(b, 32, 600); }, "the output scale is 600"},
        {"reserved", [](auto& b) { put32(b, 36, 1); }, "the reserved field is 1"},
        {"payload size", [](auto& b) { put32(b, 40, 394758); }, "payload size is 394758 bytes"},
        {"payload cut", [](auto& b) { b.resize(b.size() - 1); }, "too short: 394811 bytes"},
        {"longer file", [](auto& b) { b.push_back(0); }, "longer than the 394812 bytes"},
        {"flipped byte", [](auto& b) { b[BIAS_AT + 7] ^= 0x10; }, "checksum mismatch"},
        {"flipped checksum", [](auto& b) { b[50] ^= 1; }, "checksum mismatch"},
        {"accumulator bound",
         [](auto& b) {
             // Neuron 3: 32 men of weight 1100 pass 32767.
             put16(b, INPUT_WEIGHTS_AT + (100 * HIDDEN + 3) * 2, 1100);
             // Without a new checksum the file would be refused for that instead. One raised
             // weight is enough, as the bound multiplies the neuron's largest by 32: 32 * 1100 =
             // 35200.
             reseal(b);
         },
         "hidden neuron 3 can overflow its accumulator"},
        {"output bound",
         [](auto& b) {
             // The signs cancel to a plain sum of 0, so only a bound on magnitudes catches this:
             // 512 * 65 = 33280, and 255 * 255 * 33280 = 2164032000 is past 2^31 = 2147483648.
             // With 64 throughout it would still fit.
             for (int j = 0; j < 2 * HIDDEN; ++j) put16(b, OUTPUT_WEIGHTS_AT + j * 2, j % 2 ? 65 : -65);
             reseal(b);
         },
         "can overflow the output sum"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one fault never carries over into the next.
        std::vector<unsigned char> bytes = networkFileBytes(3);
        c.edit(bytes);
        const ReadResult read = readNetwork(bytes);
        EXPECT_FALSE(read.network);
        EXPECT_NE(read.refusal.find(c.reason), std::string::npos) << read.refusal;
    }
}

// The bounds are the format's, not tighter: right at each limit a file is
// accepted; output weights too large for 16-bit products keep the bound and
// are read for the plain loops only.
TEST(NetworkFile, AcceptsFilesRightAtTheBounds) {
    std::vector<unsigned char> bytes = networkFileBytes(3);
    // |B| + 32 * max |W| = 32767 for neuron 0.
    put16(bytes, BIAS_AT, 31);
    // Neuron 0's weights lie one row of HIDDEN int16 values apart, one row per input. 31 + 32 *
    // 1023 is exactly 32767.
    for (int i = 0; i < INPUTS; ++i) put16(bytes, INPUT_WEIGHTS_AT + i * HIDDEN * 2, i % 2 ? 1023 : -1023);
    // QA * QA * sum |V| just below 2^31: sum |V| = 129 + 256 + 510 * 64 = 33025.
    put16(bytes, OUTPUT_WEIGHTS_AT, 129);
    // 255 * 255 * 33025 = 2147450625, which is 33023 below 2^31; one more unit of weight would add
    // 65025 and pass it.
    put16(bytes, OUTPUT_WEIGHTS_AT + 2, -256);
    for (int j = 2; j < 2 * HIDDEN; ++j) put16(bytes, OUTPUT_WEIGHTS_AT + j * 2, j % 2 ? 64 : -64);
    reseal(bytes);
    const ReadResult read = readNetwork(bytes);
    ASSERT_TRUE(read.network) << read.refusal;
    // 129 * 255 = 32895 no longer fits in an int16, while 128 * 255 = 32640 would.
    EXPECT_FALSE(read.network->narrowProducts);
}

TEST(NetworkFile, RefusesFilesItCannotRead) {
    EXPECT_NE(readNetworkFile("/nonexistent/kestrova.nnue").refusal.find("cannot open it"), std::string::npos);
    // A device and a folder exist, unlike the path above, so they must be told apart by their
    // kind. The whole refusal is compared here, not a part of it.
    EXPECT_EQ(readNetworkFile("/dev/zero").refusal, "not a regular file");
    EXPECT_EQ(readNetworkFile("/tmp").refusal, "not a regular file");
    // Kept as a named object because its destructor deletes the file, which has to exist until the
    // read below is done.
    const testing::TempFile good("good.nnue", networkFileBytes(9));
    EXPECT_TRUE(readNetworkFile(good.path()).network);
}

}  // namespace
}  // namespace kestrova::nnue

// The output layer: the AVX2 path bit for bit against the plain loops, the
// plain loops against 64-bit sums, and the integer rounding of the score.

#include "nnue/inference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "nnue/network_file.h"
#include "nnue/random_network.h"
#include "nnue/simd.h"
#include "support/positions.h"
#include "nnue/network_fixtures.h"

namespace kestrova::nnue {
namespace {

struct Lcg {
    std::uint64_t state;
    int within(int low, int high) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + static_cast<int>((state >> 33) % static_cast<std::uint64_t>(high - low + 1));
    }
};

// Accumulators over and beyond the clipped range (negative, above QA, at
// both ends of int16) and output weights of either sign up to the largest
// the fast path takes.
TEST(Inference, FastPathEqualsPlainLoopsOnRandomAccumulators) {
    if (!avx2Available()) GTEST_SKIP() << "this processor has no AVX2";
#ifdef KESTROVA_NNUE_AVX2
    auto net = randomNetwork(21);
    Lcg random{77};
    // 128 * 255 fits in an int16; sum |V| stays within the output bound.
    for (int j = 0; j < 2 * HIDDEN; ++j) net->outputWeights[j] = static_cast<std::int16_t>(random.within(-64, 64));
    net->outputWeights[5] = 128;
    net->outputWeights[300] = -128;
    ASSERT_TRUE(withinBounds(*net));
    Accumulator acc;
    for (int round = 0; round < 2000; ++round) {
        for (auto& side : acc.values) {
            for (std::int16_t& x : side) {
                const int pick = random.within(0, 9);
                x = static_cast<std::int16_t>(pick == 0   ? -32768
                                              : pick == 1 ? 32767
                                              : pick == 2 ? QA
                                              : pick == 3 ? 0
                                                          : random.within(-400, 600));
            }
        }
        const std::int32_t plain = outputSumPlain(*net, acc.values[0], acc.values[1]);
        ASSERT_EQ(outputSumAvx2(*net, acc.values[0], acc.values[1]), plain) << "round " << round;
        ASSERT_EQ(outputSumWide(*net, acc.values[0], acc.values[1]), plain) << "round " << round;
    }
#endif
}

TEST(Inference, FastPathEqualsPlainLoopsOnPositions) {
    if (!avx2Available()) GTEST_SKIP() << "this processor has no AVX2";
#ifdef KESTROVA_NNUE_AVX2
    const auto net = randomNetwork(22);
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "QQQQQQQk/QQQQQQQQ/8/8/8/8/8/K7 b - - 0 1"}) {
        SCOPED_TRACE(fen);
        auto board = testing::makeBoard(fen);
        Accumulator acc;
        refreshAccumulator(*net, board->pieceBits, acc);
        for (const int side : {WHITE, BLACK}) {
            const std::int16_t* us = acc.values[side];
            const std::int16_t* them = acc.values[side ^ 1];
            EXPECT_EQ(outputSumAvx2(*net, us, them), outputSumPlain(*net, us, them));
        }
    }
#endif
}

// The first layer's changes: any number added and removed, sums that wrap
// past int16 on the way, in place or from another entry.
TEST(Inference, FastAccumulatorChangesEqualPlainLoops) {
    if (!avx2Available()) GTEST_SKIP() << "this processor has no AVX2";
#ifdef KESTROVA_NNUE_AVX2
    const auto net = randomNetwork(25);
    Lcg random{78};
    for (int round = 0; round < 500; ++round) {
        Accumulator from;
        for (std::int16_t& x : from.values[0]) x = static_cast<std::int16_t>(random.within(-32768, 32767));
        const std::int16_t* added[MAX_CHANGED_MEN];
        const std::int16_t* removed[MAX_CHANGED_MEN];
        const int addedCount = random.within(0, 16);
        const int removedCount = random.within(0, 16);
        for (int i = 0; i < addedCount; ++i) added[i] = net->weightsOf(random.within(0, INPUTS - 1));
        for (int i = 0; i < removedCount; ++i) removed[i] = net->weightsOf(random.within(0, INPUTS - 1));
        Accumulator plain;
        Accumulator fast;
        applyChangesPlain(plain.values[0], from.values[0], added, addedCount, removed, removedCount);
        applyChangesAvx2(fast.values[0], from.values[0], added, addedCount, removed, removedCount);
        ASSERT_EQ(std::memcmp(plain.values[0], fast.values[0], sizeof plain.values[0]), 0) << "round " << round;
        applyChangesAvx2(from.values[0], from.values[0], added, addedCount, removed, removedCount);
        ASSERT_EQ(std::memcmp(plain.values[0], from.values[0], sizeof plain.values[0]), 0) << "in place, round " << round;
    }
#endif
}

// A network whose output weights are too large for 16-bit products but keep
// the bound is evaluated by the plain loops, whatever the processor.
TEST(Inference, WideOutputWeightsTakeThePlainLoops) {
    auto net = randomNetwork(23);
    for (int j = 0; j < 2 * HIDDEN; ++j) net->outputWeights[j] = 0;
    net->outputWeights[0] = 20000;
    net->narrowProducts = false;
    ASSERT_TRUE(withinBounds(*net));
    Accumulator acc{};
    acc.values[WHITE][0] = 200;
    EXPECT_EQ(outputSum(*net, acc.values[WHITE], acc.values[BLACK]), 200 * 200 * 20000);
}

// (sum / QA + c) * 400 / (QA * QB), each division truncating towards zero.
TEST(Inference, ScoreTruncatesTowardsZero) {
    auto net = randomNetwork(24);
    net->outputBias = 0;
    EXPECT_EQ(scoreOfSum(*net, 0), 0);
    EXPECT_EQ(scoreOfSum(*net, 254), 0);
    EXPECT_EQ(scoreOfSum(*net, -254), 0);
    // 40 * 400 / 16320 = 0.98: still 0; 41 gives 1.0049.
    EXPECT_EQ(scoreOfSum(*net, 40 * QA), 0);
    EXPECT_EQ(scoreOfSum(*net, 41 * QA), 1);
    EXPECT_EQ(scoreOfSum(*net, -41 * QA - 254), -1);
    net->outputBias = QA * QB;  // one unit of the output: 400 centipawns
    EXPECT_EQ(scoreOfSum(*net, 0), 400);
    // A bias of any int32 cannot overflow the product.
    net->outputBias = 2000000000;
    EXPECT_EQ(scoreOfSum(*net, 0), 2000000000LL * 400 / (QA * QB));
}

}  // namespace
}  // namespace kestrova::nnue

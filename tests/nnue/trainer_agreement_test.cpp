// The engine and the trainer read one network alike: the trainer's integer
// scores of the fixture positions (tests/nnue/fixtures, made by the trainer
// from its own model) are the engine's, from scratch and as the search
// keeps them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "nnue/accumulator.h"
#include "nnue/inference.h"
#include "nnue/network_file.h"
#include "support/positions.h"

namespace kestrova::nnue {
namespace {

const std::string FIXTURES = KESTROVA_SOURCE_DIR "/tests/nnue/fixtures/";

struct Scored {
    std::string fen;
    int score;
};

std::vector<Scored> trainerScores() {
    std::vector<Scored> scores;
    std::ifstream file(FIXTURES + "fixture_scores.txt");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto bar = line.rfind(" | ");
        scores.push_back({line.substr(0, bar), std::stoi(line.substr(bar + 3))});
    }
    return scores;
}

TEST(TrainerAgreement, TheEngineScoresTheFixturePositionsAsTheTrainerDoes) {
    const ReadResult read = readNetworkFile(FIXTURES + "fixture.nnue");
    ASSERT_TRUE(read.network) << read.refusal;
    const std::vector<Scored> scores = trainerScores();
    ASSERT_GE(scores.size(), 10u);
    bool differ = false;
    for (const Scored& s : scores) {
        auto board = testing::makeBoard(s.fen);
        EXPECT_EQ(evaluatePosition(*read.network, *board), s.score) << s.fen;
        // Through the search's stack, with the root worked out from scratch.
        AccumulatorStack stack;
        stack.reset(*read.network, *board);
        EXPECT_EQ(stack.evaluate(*board), s.score) << s.fen;
        differ |= s.score != scores.front().score;
    }
    // A fixture whose scores were all alike would show nothing.
    EXPECT_TRUE(differ);
}

}  // namespace
}  // namespace kestrova::nnue

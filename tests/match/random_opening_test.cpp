#include "match/random_opening.h"

#include <gtest/gtest.h>

#include <set>

#include "match/referee.h"

namespace kestrova::match {
namespace {

TEST(RandomOpening, WalksAreLegalRepeatableAndVaried) {
    std::mt19937_64 first(7);
    std::mt19937_64 second(7);
    std::set<std::string> distinct;
    Referee referee;
    for (int walk = 0; walk < 50; ++walk) {
        const std::optional<std::string> fen = randomOpening(8, first);
        EXPECT_EQ(fen, randomOpening(8, second));
        if (!fen) continue;
        distinct.insert(*fen);
        // Eight plies from the start: White to move at move 5, in a
        // position the referee takes as an opening.
        EXPECT_NE(fen->find(" w "), std::string::npos) << *fen;
        EXPECT_TRUE(fen->ends_with(" 5")) << *fen;
        EXPECT_TRUE(referee.start(*fen)) << *fen;
    }
    EXPECT_GT(distinct.size(), 45u);
    std::mt19937_64 odd(7);
    const std::optional<std::string> sevenPlies = randomOpening(7, odd);
    ASSERT_TRUE(sevenPlies.has_value());
    EXPECT_NE(sevenPlies->find(" b "), std::string::npos);
}

}  // namespace
}  // namespace kestrova::match

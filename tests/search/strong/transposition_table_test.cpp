// The strong search's hash: what is stored comes back for its key only,
// mates count from the node, and a bucket keeps what is worth most.

#include <gtest/gtest.h>

#include <cstdint>

#include "search/strong/transposition_table.h"

namespace kestrova::strong {
namespace {

constexpr std::uint64_t KEY = 0x9E3779B97F4A7C15ull;

struct TableTest : ::testing::Test {
    TranspositionTable table;
    void SetUp() override { table.resize(1); }
};

TEST_F(TableTest, StoredEntryComesBackForItsKeyOnly) {
    const Move move(12, 28, 0, 0, 0);
    table.store(KEY, 0, move, -123, 45, 7, Bound::LOWER);
    TableHit hit;
    ASSERT_TRUE(table.probe(KEY, 0, hit));
    EXPECT_EQ(hit.move.from, 12);
    EXPECT_EQ(hit.move.to, 28);
    EXPECT_EQ(hit.score, -123);
    EXPECT_EQ(hit.eval, 45);
    EXPECT_EQ(hit.depth, 7);
    EXPECT_EQ(hit.bound, Bound::LOWER);
    EXPECT_FALSE(table.probe(KEY ^ 1, 0, hit));
    EXPECT_FALSE(table.probe(KEY ^ (std::uint64_t{1} << 63), 0, hit));
    // A promotion keeps its piece; an entry without a move has none.
    table.store(KEY + 1, 0, Move(9, 1, QUEEN, 0, 0), 0, 0, 1, Bound::EXACT);
    ASSERT_TRUE(table.probe(KEY + 1, 0, hit));
    EXPECT_EQ(hit.move.promote, QUEEN);
    table.store(KEY + 2, 0, NO_MOVE, 0, 0, 1, Bound::UPPER);
    ASSERT_TRUE(table.probe(KEY + 2, 0, hit));
    EXPECT_TRUE(hit.move.isNone());
    table.clear();
    EXPECT_FALSE(table.probe(KEY, 0, hit));
}

TEST_F(TableTest, MateScoresCountFromTheNodeWhereverItIsReached) {
    struct Case {
        int score, storedAt, readAt, expected;
    };
    const Case cases[] = {
        {MATE_SCORE - 9, 3, 3, MATE_SCORE - 9},   // mate in 6 plies from the node
        {MATE_SCORE - 9, 3, 7, MATE_SCORE - 13},  // four plies deeper: four further
        {-MATE_SCORE + 10, 4, 2, -MATE_SCORE + 8},
        {250, 3, 9, 250},  // other scores are what they are
    };
    TableHit hit;
    for (const Case& c : cases) {
        table.store(KEY, c.storedAt, NO_MOVE, c.score, 0, 5, Bound::EXACT);
        ASSERT_TRUE(table.probe(KEY, c.readAt, hit));
        EXPECT_EQ(hit.score, c.expected) << c.score << " stored at ply " << c.storedAt;
    }
}

TEST_F(TableTest, SameKeyKeepsTheDeeperResultAndItsMove) {
    table.store(KEY, 0, Move(1, 2, 0, 0, 0), 10, 0, 12, Bound::LOWER);
    // Far shallower and only a bound: the deep entry stays.
    table.store(KEY, 0, Move(3, 4, 0, 0, 0), 20, 0, 2, Bound::UPPER);
    TableHit hit;
    ASSERT_TRUE(table.probe(KEY, 0, hit));
    EXPECT_EQ(hit.depth, 12);
    // A result without a move keeps the move the entry had.
    table.store(KEY, 0, NO_MOVE, 30, 0, 13, Bound::UPPER);
    ASSERT_TRUE(table.probe(KEY, 0, hit));
    EXPECT_EQ(hit.depth, 13);
    EXPECT_EQ(hit.move.from, 1);
    EXPECT_EQ(hit.move.to, 2);
}

TEST_F(TableTest, FullBucketGivesUpItsShallowestEntryAndOldSearchesFirst) {
    // Keys that differ only in their low bits share the bucket of their high bits.
    std::uint64_t keys[TranspositionTable::BUCKET_ENTRIES + 1];
    for (int i = 0; i <= TranspositionTable::BUCKET_ENTRIES; ++i) keys[i] = KEY + static_cast<std::uint64_t>(i);
    for (int i = 0; i < TranspositionTable::BUCKET_ENTRIES; ++i) {
        table.store(keys[i], 0, NO_MOVE, 0, 0, 10 + i, Bound::EXACT);
    }
    table.store(keys[TranspositionTable::BUCKET_ENTRIES], 0, NO_MOVE, 0, 0, 5, Bound::EXACT);
    TableHit hit;
    EXPECT_FALSE(table.probe(keys[0], 0, hit)) << "the shallowest entry goes";
    for (int i = 1; i <= TranspositionTable::BUCKET_ENTRIES; ++i) EXPECT_TRUE(table.probe(keys[i], 0, hit)) << i;
    // Two searches later the deepest entry of the old ones counts for less
    // than a new shallow one.
    table.newSearch();
    table.newSearch();
    table.store(KEY + 100, 0, NO_MOVE, 0, 0, 1, Bound::EXACT);
    EXPECT_TRUE(table.probe(KEY + 100, 0, hit));
    table.store(KEY + 101, 0, NO_MOVE, 0, 0, 1, Bound::EXACT);
    EXPECT_TRUE(table.probe(KEY + 100, 0, hit)) << "this search's entry stays";
    EXPECT_TRUE(table.probe(KEY + 101, 0, hit));
}

TEST_F(TableTest, HashFullCountsThisSearchsEntries) {
    EXPECT_EQ(table.hashFull(), 0);
    for (std::uint64_t i = 0; i < table.bucketCount() * TranspositionTable::BUCKET_ENTRIES; ++i) {
        table.store(i * 0x9E3779B97F4A7C15ull + 1, 0, NO_MOVE, 0, 0, 3, Bound::EXACT);
    }
    EXPECT_GT(table.hashFull(), 500);
    table.newSearch();
    EXPECT_EQ(table.hashFull(), 0);
}

TEST(TableSize, BytesFollowTheMegabytes) {
    TranspositionTable table;
    for (int mb : {1, 16, 3}) {
        table.resize(mb);
        EXPECT_EQ(table.bytes(), static_cast<std::size_t>(mb) * 1024 * 1024) << mb;
    }
}

}  // namespace
}  // namespace kestrova::strong

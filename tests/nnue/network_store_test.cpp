// The network in use: a refused file keeps it, an accepted one replaces
// it, the built-in one's names bring it back; a search keeps its own.

#include "nnue/network_store.h"

#include <gtest/gtest.h>

#include <string>

#include "nnue/builtin_network.h"
#include "nnue/network_fixtures.h"
#include "nnue/random_network.h"

namespace kestrova::nnue {
namespace {

// Leaves the built-in network in use for the next test.
struct BuiltInAfterwards {
    ~BuiltInAfterwards() { useNetwork(""); }
};

TEST(NetworkStore, RefusedKeepsAcceptedReplacesBuiltInNamesRestore) {
    BuiltInAfterwards restore;
    ASSERT_EQ(useNetwork(""), "");
    EXPECT_EQ(currentNetwork(), builtInNetwork());
    EXPECT_EQ(currentNetworkName(), builtInNetworkName);

    const testing::TempFile good("store-good.nnue", testing::networkFileBytes(31));
    EXPECT_EQ(useNetwork(good.path()), "");
    const auto loaded = currentNetwork();
    EXPECT_NE(loaded, builtInNetwork());
    EXPECT_EQ(currentNetworkName(), good.path());

    std::vector<unsigned char> bytes = testing::networkFileBytes(32);
    bytes[100] ^= 1;
    const testing::TempFile damaged("store-damaged.nnue", bytes);
    EXPECT_NE(useNetwork(damaged.path()).find("checksum"), std::string::npos);
    EXPECT_NE(useNetwork("/nonexistent.nnue"), "");
    EXPECT_EQ(currentNetwork(), loaded);
    EXPECT_EQ(currentNetworkName(), good.path());

    for (const std::string& name : {std::string(builtInNetworkName), std::string("<default>"), std::string()}) {
        ASSERT_EQ(useNetwork(good.path()), "");
        EXPECT_EQ(useNetwork(name), "") << name;
        EXPECT_EQ(currentNetwork(), builtInNetwork()) << name;
        EXPECT_EQ(currentNetworkName(), builtInNetworkName) << name;
    }
    // What a search took stays whole after another is chosen: only it holds
    // the file's network now.
    EXPECT_EQ(loaded.use_count(), 1);
    EXPECT_EQ(loaded->inputBias[7], randomNetwork(31)->inputBias[7]);
}

}  // namespace
}  // namespace kestrova::nnue

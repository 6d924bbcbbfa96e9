/*
 * Runs the built perft binary through a shell and checks the text it prints: node counts per root
 * move and in total, and the messages for unusable arguments.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string run(const std::string& command) {
    std::string output;
    // The pipe carries standard output only, so a test that wants error text adds 2>&1 to its
    // command.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

TEST(PerftTool, DividePrintsOneLinePerRootMoveAndTheTotal) {
    const std::string out = run(std::string(KESTROVA_PERFT_BINARY) + " divide 2");
    EXPECT_EQ(out.rfind("a2a3: 20\na2a4: 20\n", 0), 0u) << out;
    // 20 root moves with 20 replies each give 20 * 20 = 400; the speed after nps varies and is not
    // compared.
    EXPECT_NE(out.find("\ng1h3: 20\ntotal: 400\nnps: "), std::string::npos) << out;
}

TEST(PerftTool, CountsFromAGivenPosition) {
    const std::string out = run(std::string(KESTROVA_PERFT_BINARY) +
                                " perft 3 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1'");
    EXPECT_EQ(out.rfind("nodes: 97862\nnps: ", 0), 0u) << out;
}

TEST(PerftTool, RefusesBadArguments) {
    EXPECT_NE(run(std::string(KESTROVA_PERFT_BINARY) + " perft x 2>&1").find("usage"), std::string::npos);
    EXPECT_NE(run(std::string(KESTROVA_PERFT_BINARY) + " perft 2 'not a fen' 2>&1").find("not a playable"),
              std::string::npos);
}

}  // namespace

// kestrova-sprt run as a user runs it: a short match between two scripted
// engines from the project's opening file, and the arguments it refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/engine_process.h"

namespace kestrova::testing {
namespace {

const std::string scripted = KESTROVA_SCRIPTED_UCI_BINARY;

TEST(SprtTool, PlaysPairsFromTheProjectsOpenings) {
    const std::filesystem::path pgn =
        std::filesystem::temp_directory_path() /
        ("kestrova-sprt-tool-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".pgn");
    std::filesystem::remove(pgn);
    // The candidate crashes at its first move; the base's one move, Ng1-h3,
    // is legal in the file's first two openings, where White is to move.
    const ProgramRun run = runWithArguments({"--engine1", scripted + " exit", "--engine2", scripted + " g1h3",
                                             "--games", "4", "--concurrency", "2", "--pgn", pgn.string()},
                                            60000, KESTROVA_SPRT_BINARY);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Every line of the opening file is a position to play.
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("400 openings, 8+0.08, concurrency 2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Final: Games 4: +0 =0 -4, pairs [2 0 0 0 0], Elo -inf +- inf, LLR "), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("disconnects 4 / 0 (candidate / base)"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(pgn));
    std::filesystem::remove(pgn);
}

TEST(SprtTool, RefusesWhatItCannotRun) {
    const std::vector<std::string> engines = {"--engine1", scripted, "--engine2", scripted};
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* what;
    };
    const auto with = [&engines](std::vector<std::string> more) {
        std::vector<std::string> arguments = engines;
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    const Case cases[] = {
        {{"--engine1", scripted}, 2, "both --engine1 and --engine2 are needed"},
        {with({"--tc", "fast"}), 2, "a bad value for --tc"},
        {with({"--alpha", "0.7"}), 2, "a bad value for --alpha"},
        {with({"--elo0", "5", "--elo1", "0"}), 2, "--elo1 must be above --elo0"},
        {with({"--no-sprt"}), 2, "--no-sprt needs --games"},
        {with({"--option1", "Hash"}), 2, "a bad value for --option1"},
        {with({"--draw", "40", "8"}), 2, "--draw needs a value"},
        {with({"--concurrency", "0"}), 2, "a bad value for --concurrency"},
        {with({"--ponder"}), 2, "unknown argument '--ponder'"},
        {with({"--openings", "/nonexistent/openings.fen"}), 1, "cannot read the openings in /nonexistent/openings.fen"},
        {{"--engine1", "/nonexistent/engine", "--engine2", scripted}, 1, "candidate: cannot start '/nonexistent/engine'"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runWithArguments(c.arguments, 30000, KESTROVA_SPRT_BINARY);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(run.err.rfind(std::string("kestrova-sprt: ") + c.what + "\n", 0), 0u) << run.err;
    }
}

}  // namespace
}  // namespace kestrova::testing

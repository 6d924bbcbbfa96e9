// Self-play training data: the line format, the filters, reproducibility,
// and the command's refusals.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "e2e/engine_process.h"
#include "search/strong/transposition_table.h"
#include "tools/datagen.h"

namespace kestrova::testing {
namespace {

// Tests for the self-play data generator, run both in process and through the command. The text
// that comes out is split by parse into Line records of position, score and game result, and the
// tests then check those records or compare whole outputs byte for byte. Most in-process runs
// start from smallRun and change one or two options at a time, so that a difference in output can
// be put down to that change. The last test starts the real program and checks its exit codes and
// messages as well as the file it writes.
struct Line {
    std::string fen;
    int score = 0;
    std::string result;
};

// Splits each line at its first two " | " separators. In "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 | 35 |
// 1.0" they stand at 31 and 36, so the score is the 2 characters from 34 and the result starts at
// 39.
std::vector<Line> parse(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find(" | ");
        // With no separator at all, first is npos and first + 3 wraps round to 2. The second
        // search then finds nothing either, so checking second alone covers both cases.
        const auto second = line.find(" | ", first + 3);
        // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The malformed line is reported, then skipped.
        EXPECT_NE(second, std::string::npos) << line;
        if (second == std::string::npos) continue;
        Line parsed;
        parsed.fen = line.substr(0, first);
        parsed.score = std::stoi(line.substr(first + 3, second - first - 3));
        parsed.result = line.substr(second + 3);
        lines.push_back(parsed);
    }
    return lines;
}

datagen::DatagenOptions smallRun() {
    datagen::DatagenOptions options;
    options.nodes = 400;
    options.games = 3;
    options.seed = 7;
    return options;
}

TEST(Datagen, EveryLineIsAQuietPlayablePositionWithItsScoreAndTheGameResult) {
    const datagen::DatagenOptions options = smallRun();
    std::int64_t count = 0;
    const std::string text = datagen::playGame(options, 0, &count);
    const std::vector<Line> lines = parse(text);
    // Fatal, since lines.front() and *results.begin() below need at least one line.
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(static_cast<std::int64_t>(lines.size()), count);
    auto board = std::make_unique<Board>();
    std::set<std::string> results;
    for (const Line& line : lines) {
        // One Board serves all the lines, so it is reset before each set-up.
        board->newGame();
        std::string_view why;
        ASSERT_TRUE(setupFromFen(line.fen, *board, &why)) << line.fen << ": " << why;
        EXPECT_FALSE(board->sideToMoveInCheck()) << line.fen;
        EXPECT_LT(std::abs(line.score), strong::MATE_BOUND) << line.fen;
        results.insert(line.result);
    }
    // One game, one result, from White's side.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(*results.begin() == "1.0" || *results.begin() == "0.5" || *results.begin() == "0.0");
    // Eight random plies from the start: no kept position is the start.
    EXPECT_NE(lines.front().fen.rfind("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 0), 0u);
}

TEST(Datagen, TheSameSeedPlaysTheSameGamesOnAnyNumberOfThreads) {
    datagen::DatagenOptions options = smallRun();
    std::ostringstream one, three, other;
    const datagen::DatagenTotals totals = datagen::runDatagen(options, one, nullptr);
    options.threads = 3;
    datagen::runDatagen(options, three, nullptr);
    EXPECT_EQ(one.str(), three.str());
    EXPECT_EQ(totals.games, 3);
    EXPECT_EQ(totals.positions, static_cast<std::int64_t>(parse(one.str()).size()));
    // The thread count is still 3 here. As it has just been shown not to change the output, the
    // difference from the first run comes from the seed.
    options.seed = 8;
    datagen::runDatagen(options, other, nullptr);
    EXPECT_NE(one.str(), other.str());
}

// The engine before the network plays other games from the same seed, the
// same ones every time.
TEST(Datagen, TheClassicTermsPlayTheirOwnGames) {
    datagen::DatagenOptions options = smallRun();
    std::ostringstream network, classic, again;
    datagen::runDatagen(options, network, nullptr);
    options.classicEvaluation = true;
    datagen::runDatagen(options, classic, nullptr);
    // The thread count changes along with the repeat, so the last comparison covers both
    // repeatability and threading.
    options.threads = 2;
    datagen::runDatagen(options, again, nullptr);
    // Without this check an empty classic run would also pass as different from the network's.
    EXPECT_FALSE(parse(classic.str()).empty());
    EXPECT_NE(classic.str(), network.str());
    EXPECT_EQ(classic.str(), again.str());
}

TEST(Datagen, OpeningsFromAFileAreTakenInTurn) {
    datagen::DatagenOptions options = smallRun();
    options.openings = {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1"};
    // Two games for two openings, so each opening is played once.
    options.games = 2;
    std::ostringstream out;
    datagen::runDatagen(options, out, nullptr);
    const std::vector<Line> lines = parse(out.str());
    ASSERT_FALSE(lines.empty());
    // No random plies from a file unless asked: the first line is the first opening.
    EXPECT_EQ(lines.front().fen.rfind("4k3/8/8/8/8/8/4P3/4K3 w - -", 0), 0u) << lines.front().fen;
    bool secondSeen = false;
    for (const Line& line : lines) secondSeen |= line.fen.rfind("4k3/4p3/8/8/8/8/8/4K3 b - -", 0) == 0;
    EXPECT_TRUE(secondSeen);
}

TEST(Datagen, TheCommandWritesItsFileAndRefusesWhatItCannotUse) {
    const std::string dir = ::testing::TempDir();
    const std::string out = dir + "/datagen_out.txt";
    const ProgramRun run = runWithArguments({"datagen", "--games", "2", "--nodes", "300", "--threads", "2", "--out", out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("games 2, positions "), std::string::npos) << run.err;
    std::ifstream file(out);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_FALSE(parse(text.str()).empty());

    const std::string badOpenings = dir + "/datagen_bad_openings.fen";
    std::ofstream(badOpenings) << "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nnot a position\n";
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* what;
    };
    // Exit code 2 goes with arguments that are refused as such, 1 with files that cannot be read,
    // parsed or written.
    const Case cases[] = {
        {{"datagen", "--nodes", "0"}, 2, "--nodes takes a count of 1 or more, not '0'"},
        {{"datagen", "--threads", "257"}, 2, "--threads takes 1 to 256, not '257'"},
        {{"datagen", "--random-plies", "x"}, 2, "--random-plies takes 0 to 100, not 'x'"},
        {{"datagen", "--games"}, 2, "'--games' needs a value"},
        {{"datagen", "--fast", "1"}, 2, "unknown option '--fast'"},
        {{"datagen", "--eval", "nnue"}, 2, "--eval takes network or classic, not 'nnue'"},
        {{"datagen", "--openings", dir + "/no-such-file.fen"}, 1, "cannot read the openings file"},
        {{"datagen", "--openings", badOpenings}, 1, "datagen_bad_openings.fen:2: "},
        {{"datagen", "--games", "1", "--out", dir + "/no-such-dir/x.txt"}, 1, "cannot write"},
    };
    for (const Case& c : cases) {
        const ProgramRun refused = runWithArguments(c.arguments);
        EXPECT_EQ(refused.exitCode, c.exitCode) << c.what;
        EXPECT_NE(refused.err.find(c.what), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "") << c.what;
    }
}

}  // namespace
}  // namespace kestrova::testing

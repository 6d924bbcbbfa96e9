/*
 * Starts scripted engine processes, lets playGame and runMatch play them against each other, and
 * checks what comes back: the game record, the PGN text, the tally and the commands one engine
 * logged. The scripts fix each engine's moves and faults, so the results are known beforehand,
 * while the clocks run in real time and are checked by ranges or with wide gaps. The two tests
 * that write files share a fixture with a temporary folder. Two further tests check the parsing of
 * clock texts and command lines without an engine.
 */
#include "match/match.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/types.h"

namespace kestrova::match {
namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The script is appended to the command line unquoted. Its words are the engine's replies in turn:
// a move, a move with a delay in milliseconds after a slash, "exit" or "hang".
EngineSetup scripted(const std::string& name, const std::string& script) {
    return {name, std::string(KESTROVA_SCRIPTED_UCI_BINARY) + " " + script, {}, {}};
}

// A file that can't be opened gives an empty string, so a missing log or PGN shows up as a failed
// search in the test that reads it.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class MatchFiles : public ::testing::Test {
   protected:
    void SetUp() override {
        // The test's name is part of the path, so two tests of this fixture running at once in
        // separate processes don't delete each other's files.
        directory_ = std::filesystem::temp_directory_path() /
                     ("kestrova-match-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that died before TearDown may have left under the same name.
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    std::filesystem::path directory_;
};

TEST_F(MatchFiles, AGameOverPipesWithClocksHistoryAndPgn) {
    const std::filesystem::path log = directory_ / "black.log";
    UciPlayer white(scripted("W", "f2f3 g2g4"));
    UciPlayer black(scripted("B", "--log=" + log.string() + " e7e5@30 d8h4"));
    GameSettings settings;
    settings.clock = {10000, 100};
    const GameRecord game = playGame(white, black, START, settings);

    EXPECT_EQ(game.san, (std::vector<std::string>{"f3", "e5", "g4", "Qh4#"}));
    EXPECT_EQ(game.ending.outcome, Outcome::BLACK_WINS);
    EXPECT_EQ(game.ending.reason, "Black mates");
    // The engine gets the whole game and both clocks: White's has run a
    // little and gained its increment, Black's is full.
    const std::string received = fileText(log);
    // This is the command before Black's second move: it repeats the start position and lists all
    // three plies so far, not just the latest.
    EXPECT_NE(received.find("position fen " + std::string(START) + " moves f2f3 e7e5 g2g4\n"), std::string::npos)
        << received;
    // The first "go" in the log follows White's first move, when Black has not yet used any time.
    // The 9 below is the length of "go wtime ", and the word read between the numbers swallows the
    // names btime, winc and binc.
    const std::size_t go = received.find("go wtime ");
    ASSERT_NE(go, std::string::npos) << received;
    long long wtime = 0;
    long long btime = 0;
    long long winc = 0;
    long long binc = 0;
    std::istringstream words(received.substr(go + 9));
    std::string word;
    words >> wtime >> word >> btime >> word >> winc >> word >> binc;
    // White has 10000 - used + 100 left, so an instant move gives at most 10100, and the lower
    // limit tolerates a move of just under 1.1 seconds.
    EXPECT_GT(wtime, 9000);
    EXPECT_LE(wtime, 10100);
    EXPECT_EQ(btime, 10000);
    EXPECT_EQ(winc, 100);
    EXPECT_EQ(binc, 100);

    const std::string pgn = pgnOf(game, 7, "2026.01.02", settings.clock.text());
    for (const char* part : {"[Round \"7\"]", "[White \"W\"]", "[Black \"B\"]", "[Result \"0-1\"]",
                             "[TimeControl \"10+0.1\"]", "[Termination \"normal\"]", "[PlyCount \"4\"]",
                             "\n1. f3 e5 2. g4 Qh4# {Black mates} 0-1\n"}) {
        EXPECT_NE(pgn.find(part), std::string::npos) << part << "\n" << pgn;
    }
}

TEST(Match, AFaultLosesTheGameForTheEngineAtFault) {
    struct Case {
        const char* whiteScript;
        const char* termination;
    };
    const Case cases[] = {
        {"e2e5", "illegal move"},
        {"exit", "abandoned"},
        // No reply before the clock and the margin run out.
        {"hang", "time forfeit"},
        {"e2e4/3000", "time forfeit"},
    };
    GameSettings settings;
    settings.clock = {300, 0};
    // Clock and margin together allow 500 ms: a delay of 3000 is far beyond that, while the 350
    // used further down overruns the clock but not the margin.
    settings.marginMs = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whiteScript);
        UciPlayer white(scripted("W", c.whiteScript));
        UciPlayer black(scripted("B", "e7e5"));
        const GameRecord game = playGame(white, black, START, settings);
        EXPECT_EQ(game.ending.outcome, Outcome::BLACK_WINS);
        EXPECT_EQ(game.ending.termination, c.termination);
        EXPECT_EQ(game.ending.atFault, WHITE);
        // The move at fault is not recorded, not even e2e4, which is legal but came too late.
        EXPECT_TRUE(game.san.empty());
    }
    // Late, but within the margin: the game goes on.
    UciPlayer white(scripted("W", "e2e4/350 d1h5"));
    // Black leaves at its first turn, which ends the game right after e4. That Black is at fault,
    // not White, shows that the late move was accepted.
    UciPlayer black(scripted("B", "exit"));
    const GameRecord game = playGame(white, black, START, settings);
    EXPECT_EQ(game.san, std::vector<std::string>{"e4"});
    EXPECT_EQ(game.ending.termination, "abandoned");
    EXPECT_EQ(game.ending.atFault, BLACK);
}

TEST(Match, ClockText) {
    struct Case {
        const char* text;
        long long base, increment;
        const char* shown;
    };
    // Seconds become milliseconds, so "8+0.08" gives 8000 and 80. The text form is normalised:
    // ".1" comes back as "0.1", and a zero increment is left out.
    const Case cases[] = {{"8+0.08", 8000, 80, "8+0.08"}, {"10", 10000, 0, "10"}, {"0.5+.1", 500, 100, "0.5+0.1"}};
    for (const Case& c : cases) {
        const std::optional<TimeControl> clock = TimeControl::parse(c.text);
        ASSERT_TRUE(clock.has_value()) << c.text;
        EXPECT_EQ(clock->baseMs, c.base);
        EXPECT_EQ(clock->incMs, c.increment);
        EXPECT_EQ(clock->text(), c.shown);
    }
    // The increment may be missing but not empty after a plus, and a base of zero is refused even
    // with an increment.
    for (const char* bad : {"", "+1", "8+", "x", "8+0.0.8", "-1+0", "0+1"}) EXPECT_FALSE(TimeControl::parse(bad)) << bad;
}

TEST_F(MatchFiles, PairsAreCountedAndTheSprtStopsTheMatch) {
    // The candidate crashes at its first move, whatever its colour: each pair
    // is two losses. With H0 at 200 Elo and H1 at 400 the LLR passes the
    // lower bound at the fourth such pair (-2.92 after three, -3.89 after
    // four, by the Python check of sprt_test.cpp).
    MatchSettings settings;
    settings.candidate = scripted("candidate", "exit");
    settings.base = scripted("base", "e2e4");
    // One opening has to serve all four pairs, so the list is reused once it runs out.
    settings.openings = {START};
    settings.game.clock = {2000, 0};
    // Far above the eight games expected, so that the verdict and not this limit ends the match.
    settings.maxGames = 40;
    // With both error rates at 0.05 the lower bound is ln(0.05 / 0.95), about -2.94. Three lost
    // pairs at -2.92 just miss it and the fourth crosses it.
    settings.bounds = {200, 400, 0.05, 0.05};
    settings.pgnPath = (directory_ / "games.pgn").string();
    std::ostringstream out;
    const MatchTally tally = runMatch(settings, out);

    EXPECT_EQ(tally.verdict, SprtVerdict::ACCEPT_H0);
    // The first slot counts the pairs in which the candidate lost both games, so four there
    // account for the eight losses.
    EXPECT_EQ(tally.pentanomial.pairs, (std::array<std::int64_t, 5>{4, 0, 0, 0, 0}));
    EXPECT_EQ(tally.losses, 8);
    // Index 0 is the candidate and 1 the base.
    EXPECT_EQ(tally.disconnects[0], 8);
    EXPECT_EQ(tally.disconnects[1], 0);
    // The text is matched up to the minus sign, which leaves the digits of the LLR free.
    EXPECT_NE(out.str().find("H0 accepted after 8 games (LLR -"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("under way"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("Final: Games 8: +0 =0 -8, pairs [4 0 0 0 0]"), std::string::npos) << out.str();

    const std::string pgn = fileText(settings.pgnPath);
    std::size_t games = 0;
    for (std::size_t at = pgn.find("[Termination \"abandoned\"]"); at != std::string::npos;
         at = pgn.find("[Termination \"abandoned\"]", at + 1)) {
        ++games;
    }
    EXPECT_EQ(games, 8u);
    // The candidate played White in the odd rounds and Black in the even.
    EXPECT_NE(pgn.find("[Round \"1\"]\n[White \"candidate\"]\n[Black \"base\"]\n[Result \"0-1\"]"), std::string::npos);
    EXPECT_NE(pgn.find("[Round \"2\"]\n[White \"base\"]\n[Black \"candidate\"]\n[Result \"1-0\"]"), std::string::npos);
}

TEST(Match, CommandWords) {
    EXPECT_EQ(commandWords("build/kestrova --search strong"),
              (std::vector<std::string>{"build/kestrova", "--search", "strong"}));
    // A quoted part joins the text that touches it, so "a b"c is the single word a bc.
    EXPECT_EQ(commandWords("  'my engine'  -x \"a b\"c "), (std::vector<std::string>{"my engine", "-x", "a bc"}));
    // An unclosed quote voids the whole line, and the result is the same empty list that a blank
    // line gives.
    EXPECT_TRUE(commandWords("'unclosed").empty());
    EXPECT_TRUE(commandWords("   ").empty());
}

}  // namespace
}  // namespace kestrova::match

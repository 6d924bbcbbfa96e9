// The command loop seen through the engine's pipes: exact replies to the
// front end's commands, typed moves and the line rules.

#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "e2e/engine_process.h"

namespace kestrova::testing {
namespace {

TEST(Protocol, BannerThenSilentXboardThenFeatureLine) {
    EXPECT_EQ(runEngine("xboard\nprotover 2\nquit\n"),
              BANNER + PROTOVER_REPLY);
}

// XBoard's engine settings show the search in use: the command line's
// choice is the combo's default (it showed "classic" while the engine played
// the strong search).
TEST(Protocol, FeatureLineMarksTheSearchTheCommandLineChose) {
    const std::string classic = "option=\"Search -combo *classic /// strong\"";
    const std::string strong = "option=\"Search -combo classic /// *strong\"";
    ASSERT_NE(OPTION_FEATURES.find(classic), std::string::npos);
    std::string features = OPTION_FEATURES;
    features.replace(features.find(classic), classic.size(), strong);
    EngineProcess engine({"--search", "strong"});
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(engine.readLine());
    ASSERT_TRUE(engine.send("xboard\nprotover 2"));
    EXPECT_EQ(engine.readLine(), features);
    EXPECT_EQ(engine.readLine(), FEATURES);
}

TEST(Protocol, EndOfInputEndsTheProgramLikeQuit) {
    EXPECT_EQ(runEngine(""), BANNER);
    // A last line without terminator is still carried out.
    EXPECT_EQ(runEngine("xboard\nprotover 2"),
              BANNER + PROTOVER_REPLY);
}

TEST(Protocol, QuitEndsAtOnceWhateverFollows) {
    EXPECT_EQ(runEngine("quit\nprotover 2\n"), BANNER);
    EXPECT_EQ(runEngine("quitting\nprotover 2\n"), BANNER);
}

TEST(Protocol, SigintIsIgnored) {
    EngineProcess engine;
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(engine.readLine());
    ASSERT_EQ(::kill(engine.pid(), SIGINT), 0);
    ASSERT_TRUE(engine.send("protover 2"));
    EXPECT_EQ(engine.readLine(), OPTION_FEATURES);
    EXPECT_EQ(engine.readLine(), FEATURES);
    ASSERT_EQ(::kill(engine.pid(), SIGINT), 0);
    ASSERT_TRUE(engine.send("quit"));
    const auto status = engine.waitExit(10000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST(Protocol, CommandWordsArePrefixesExceptPostAndNopost) {
    // "newgame" is "new": the engine plays Black and answers e2e4 at once.
    const std::string newgame = runEngine("newgame\ne2e4\nquit\n");
    ASSERT_EQ(newgame.rfind(BANNER + "move ", 0), 0u) << newgame;

    // "stop" is "st" without a value and does nothing; "POST" and "post "
    // are no commands; "nopost" and "post" are.
    EXPECT_EQ(runEngine("stop\nPOST\npost \nnopost\npost\nnopost \nxboardx\n"),
              BANNER + "Unknown command: POST\nUnknown command: post \nUnknown command: nopost \n");
}

TEST(Protocol, LinesThatAreNoCommandAndNoMoveAreUnknown) {
    const char* lines[] = {"e2e5", "accepted setboard", "random", "hard", "computer", "e2", "", "E2E4", " e2e4"};
    std::string input;
    std::string expected = BANNER;
    for (const char* line : lines) {
        input += std::string(line) + "\n";
        expected += "Unknown command: " + std::string(line) + "\n";
    }
    // Nothing changed: the initial position still takes e2e4.
    input += "force\ne2e4\n";
    EXPECT_EQ(runEngine(input), expected);
}

// A move's squares are a-h and 1-8: "i2a3" was once read as a1a3, the
// file past h running into the next row.
TEST(Protocol, SquaresOffTheBoardAreNoMove) {
    EXPECT_EQ(runEngine("force\na2a4\na7a5\ni2a3\na1i3\na1a3\n"),
              BANNER + "Unknown command: i2a3\nUnknown command: a1i3\n");
}

// "ping N" is answered "pong N" once every command before it is carried out:
// after the engine's move when the command before it gave the engine its turn.
TEST(Protocol, PingIsAnsweredInTurn) {
    EXPECT_EQ(runEngine("ping 1\nping -7\nping\nping x\n"), BANNER + "pong 1\npong -7\nUnknown command: ping x\n");
    const std::string played =
        runEngine("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nnopost\nsd 2\ngo\nping 9\n");
    EXPECT_EQ(played, BANNER + "move a1a8\n1-0 {Black mated}\npong 9\n");
}

TEST(Protocol, MovesLeavingTheKingAttackedAreIllegal) {
    // The knight on e2 is pinned by the rook on e7.
    EXPECT_EQ(runEngine("force\nsetboard 4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1\ne2c3\ne2c3 trailing\n"),
              BANNER + "Illegal move: e2c3\nIllegal move: e2c3 trailing\n");
    // d1 is covered by the rook on d7; e1e2 is fine and so is e8e7 after it.
    EXPECT_EQ(runEngine("force\nsetboard 4k3/3r4/8/8/8/8/8/4K3 w - - 0 1\ne1d1\ne1e2\ne8e7\n"),
              BANNER + "Illegal move: e1d1\n");
}

// After the promotion and a black move, three probes tell the new piece by
// what it can do: a8b6 only a knight, a8b7 a bishop or queen, a8a3 a rook or
// queen. An accepted probe is taken back for the next one. The black pawn
// keeps mating material on the board.
TEST(Protocol, PromotionLetterChoosesThePiece) {
    struct Case {
        const char* move;
        bool knight, diagonal, straight;
    };
    const Case cases[] = {
        {"a7a8q", false, true, true},  {"a7a8r", false, false, true}, {"a7a8b", false, true, false},
        {"a7a8n", true, false, false}, {"a7a8x", false, true, true},  {"a7a8", false, true, true},
    };
    for (const Case& c : cases) {
        std::string input = std::string("force\nsetboard 8/P7/8/7k/8/7p/8/K7 w - - 0 1\n") + c.move + "\nh5h4\n";
        std::string expected = BANNER;
        const std::pair<const char*, bool> probes[] = {{"a8b6", c.knight}, {"a8b7", c.diagonal}, {"a8a3", c.straight}};
        for (const auto& [probe, accepted] : probes) {
            input += std::string(probe) + (accepted ? "\nundo\n" : "\n");
            if (!accepted) expected += "Unknown command: " + std::string(probe) + "\n";
        }
        EXPECT_EQ(runEngine(input), expected) << c.move;
    }
}

TEST(Protocol, UndoAndRemoveAtTheEdgesOfTheHistory) {
    // Nothing to take back: silent, and White is still to move.
    // One move made: "remove" does nothing (Black stays to move, so e2e4 is
    // no move), "undo" takes it back. Two moves: "remove" takes both back.
    EXPECT_EQ(runEngine("force\nundo\nremove\ne2e4\nremove\ne2e4\nundo\ne2e4\ne7e5\nremove\ne2e4\nundo\nundo\n"),
              BANNER + "Unknown command: e2e4\n");
}

TEST(Protocol, WhiteAndBlackForgetTheMovesBefore) {
    // After "white" the two moves are out of reach: "undo" leaves White to
    // move, so e7e5 is no move of the position.
    EXPECT_EQ(runEngine("force\ne2e4\ne7e5\nwhite\nforce\nundo\ne7e5\n"),
              BANNER + "Unknown command: e7e5\n");
    // "black" hands Black the move in the position after e2e4.
    EXPECT_EQ(runEngine("force\ne2e4\nblack\nforce\nundo\ne2e4\ne7e5\n"),
              BANNER + "Unknown command: e2e4\n");
}

// "white" and "black" can hand the move to a side whose opponent is in
// check, or leave an en-passant square that the new side to move cannot
// use. Such moves are refused, and the engine, given the side, still finds
// a proper move.
TEST(Protocol, HandingOverTheMoveNeverCapturesAKing) {
    const std::string output = runEngineUntil(
        "force\ne2e4\nf7f6\nd1h5\nwhite\nforce\nh5e8\nnopost\nsd 2\ngo\n", "move ");
    const std::string refused = BANNER + "Illegal move: h5e8\n";
    ASSERT_EQ(output.substr(0, refused.size()), refused);
    const std::string rest = output.substr(refused.size());
    ASSERT_EQ(rest.rfind("move ", 0), 0u) << rest;
    EXPECT_NE(rest, "move h5e8\n");

    // After e2e4 the en-passant square e3 stays set when "white" gives White
    // the move again; d2e3 captures nothing and must not be made.
    const std::string enPassant = runEngine("force\ne2e4\nwhite\nforce\nd2e3\nd2d3\n");
    EXPECT_TRUE(enPassant == BANNER + "Illegal move: d2e3\n" || enPassant == BANNER + "Unknown command: d2e3\n")
        << enPassant;
}

TEST(Protocol, LineTerminatorsAreCrLfLfOrLoneCr) {
    const std::string feature = PROTOVER_REPLY;
    EXPECT_EQ(runEngine("protover 2\r\nprotover 2\rprotover 2\n\r\n"),
              BANNER + feature + feature + feature + "Unknown command: \n");
    // Only the terminator is removed.
    EXPECT_EQ(runEngine("post\t\n post\n"), BANNER + "Unknown command: post\t\nUnknown command:  post\n");
}

TEST(Protocol, MalformedValuesAreAnsweredAndChangeNothing) {
    // "sd 2", then values the engine refuses: had one of them been taken,
    // the fixed-depth search below would not run to exactly depth 2.
    const std::string output = runEngine(
        "force\nsetboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nsd 2\nsd x\nsd 99999999999\nlevel 40 5\n"
        "setboard\nsetboard \nst\nstop\npost\ngo\n");
    const std::string expected = BANNER +
                                 "Unknown command: sd x\n"
                                 "Unknown command: sd 99999999999\n"
                                 "Unknown command: level 40 5\n"
                                 "Unknown command: setboard\n"
                                 "Unknown command: setboard \n";
    ASSERT_EQ(output.substr(0, expected.size()), expected);
    // Two thinking lines (depth 1 and 2), then the move.
    const std::string rest = output.substr(expected.size());
    ASSERT_EQ(rest.rfind("1 ", 0), 0u) << rest;
    const std::size_t second = rest.find('\n') + 1;
    ASSERT_EQ(rest.compare(second, 2, "2 "), 0) << rest;
    const std::size_t third = rest.find('\n', second) + 1;
    EXPECT_EQ(rest.compare(third, 5, "move "), 0) << rest;
}

TEST(Protocol, HugeLinesAndBinaryGarbageAreAnsweredAndForgotten) {
    const std::string huge(300000, 'x');
    const std::string output = runEngine(huge + "\nsetboard " + huge + "\nprotover 2\n", 60000);
    const std::string kept(64 * 1024, 'x');
    EXPECT_EQ(output, BANNER + "Unknown command: " + kept + "\nUnknown command: setboard " +
                          kept.substr(9) +
                          "\n" + PROTOVER_REPLY);

    std::string garbage;
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
    const std::string afterGarbage = runEngine("force\n" + garbage + "\nsetboard " + garbage + "\nforce\nprotover 2\n");
    const std::string feature = PROTOVER_REPLY;
    ASSERT_GE(afterGarbage.size(), feature.size());
    EXPECT_EQ(afterGarbage.substr(afterGarbage.size() - feature.size()), feature);
}

}  // namespace
}  // namespace kestrova::testing

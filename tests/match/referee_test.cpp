/*
 * Feeds moves, scores and faults straight to a Referee, with no engine or clock involved, and
 * checks the ending it declares. A game begins with start, which must accept the opening; play
 * then takes one move and the mover's score, and returns an ending when that move finishes the
 * game or nothing when it goes on. Lost time and lost engines are reported through calls of their
 * own. Most tests run a table of positions, with a new referee for each case so that no history
 * carries over.
 */
#include "match/referee.h"

#include <gtest/gtest.h>

#include <sstream>

#include "board/types.h"
#include "match/match.h"

namespace kestrova::match {
namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Played {
    std::optional<Ending> ending;
    int plies = 0;  // the moves accepted before the ending
};

// Plays the moves from the position and stops at the first ending.
Played playOut(Referee& referee, const std::vector<const char*>& moves) {
    Played played;
    for (const char* move : moves) {
        // No score is passed, so the endings seen through this helper come from the rules of chess
        // or from an illegal move.
        played.ending = referee.play(move, std::nullopt);
        // Leaves before the count goes up, so the move that ended the game is not in plies.
        if (played.ending) break;
        ++played.plies;
    }
    return played;
}

TEST(Referee, EndsGamesByTheRules) {
    struct Case {
        const char* name;
        const char* fen;
        std::vector<const char*> moves;
        Outcome outcome;
        const char* reason;
    };
    // In the stalemate case the queen on c7 covers a7, b7 and b8 without checking a8. In the last
    // case the king takes the rook on d2, which leaves king and bishop against a bare king.
    const Case cases[] = {
        {"mate", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", {"h5f7"},
         Outcome::WHITE_WINS, "White mates"},
        {"mate by Black", START, {"f2f3", "e7e5", "g2g4", "d8h4"}, Outcome::BLACK_WINS, "Black mates"},
        {"stalemate", "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1", {"c1c7"}, Outcome::DRAW, "Draw by stalemate"},
        // The start position stands for the third time after the eighth ply,
        // not the fourth.
        {"repetition", START, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}, Outcome::DRAW,
         "Draw by threefold repetition"},
        // The FEN's counters are read: the hundredth quiet ply ends it.
        {"fifty moves", "4k3/8/8/8/8/8/R7/4K3 w - - 99 80", {"a2a3"}, Outcome::DRAW,
         "Draw by the fifty-move rule"},
        // ... unless that ply mates.
        {"mate on the hundredth ply", "7k/R7/6K1/8/8/8/8/8 w - - 99 80", {"a7a8"}, Outcome::WHITE_WINS,
         "White mates"},
        {"insufficient material", "4k3/8/8/8/8/8/3r4/4KB2 w - - 0 1", {"e1d2"}, Outcome::DRAW,
         "Draw by insufficient material"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Referee referee;
        ASSERT_TRUE(referee.start(c.fen));
        const Played played = playOut(referee, c.moves);
        ASSERT_TRUE(played.ending.has_value());
        // The ending has to come on the last move listed, not sooner. If the repetition were
        // called at the fourth ply, plies would be 3 and 3 + 1 would not match the eight moves.
        EXPECT_EQ(played.plies + 1, static_cast<int>(c.moves.size()));
        EXPECT_EQ(played.ending->outcome, c.outcome);
        EXPECT_EQ(played.ending->termination, "normal");
        EXPECT_EQ(played.ending->reason, c.reason);
        // -1 means that neither side is at fault, which sets a normal ending apart from a forfeit.
        EXPECT_EQ(played.ending->atFault, -1);
    }
}

TEST(Referee, AnIllegalMoveLosesForItsSide) {
    struct Case {
        const char* fen;
        const char* move;
        int mover;
    };
    // The mover is the side to move in the FEN, whoever the move would suit. In the last case e2e4
    // was White's move a ply earlier, but it is Black's turn, so Black loses.
    const Case cases[] = {
        {START, "e2e5", WHITE},                              // no move of the position
        {START, "", WHITE},                                  // an empty bestmove
        {START, "0000", WHITE},                              // the null move
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", WHITE},  // the bishop is pinned
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8", WHITE},   // a promotion needs its piece
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "e2e4", BLACK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " '" + c.move + "'");
        Referee referee;
        ASSERT_TRUE(referee.start(c.fen));
        const std::optional<Ending> ending = referee.play(c.move, std::nullopt);
        ASSERT_TRUE(ending.has_value());
        EXPECT_EQ(ending->outcome, c.mover == WHITE ? Outcome::BLACK_WINS : Outcome::WHITE_WINS);
        EXPECT_EQ(ending->termination, "illegal move");
        EXPECT_EQ(ending->atFault, c.mover);
        // The refused move must not reach the move list.
        EXPECT_TRUE(referee.sanMoves().empty());
    }
}

TEST(Referee, TimeForfeitLosesUnlessTheOtherSideCannotMate) {
    struct Case {
        const char* fen;
        Outcome outcome;
    };
    // The side to move is the one whose time ran out, and what counts is the material of its
    // opponent. The same rook ending is therefore a White win when Black's time is gone and a draw
    // when White's is.
    const Case cases[] = {
        {START, Outcome::BLACK_WINS},
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", Outcome::WHITE_WINS},
        // Black's bare king, or a lone knight, can never mate.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", Outcome::DRAW},
        {"4k3/8/8/8/8/8/5n2/R3K3 w - - 0 1", Outcome::DRAW},
        // Two minor pieces might.
        {"4k3/8/8/8/8/8/4bn2/R6K w - - 0 1", Outcome::BLACK_WINS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Referee referee;
        ASSERT_TRUE(referee.start(c.fen));
        const Ending ending = referee.timeForfeit();
        EXPECT_EQ(ending.outcome, c.outcome);
        EXPECT_EQ(ending.termination, "time forfeit");
        // Declaring the forfeit does not pass the turn, so the side to move is still the one that
        // ran out of time.
        EXPECT_EQ(ending.atFault, referee.sideToMove());
    }
    Referee referee;
    ASSERT_TRUE(referee.start(START));
    // The side is given by the caller: here Black is at fault although it is White's turn.
    const Ending gone = referee.disconnect(BLACK, "it exited");
    EXPECT_EQ(gone.outcome, Outcome::WHITE_WINS);
    EXPECT_EQ(gone.termination, "abandoned");
    EXPECT_EQ(gone.atFault, BLACK);
}

TEST(Referee, AdjudicatesOnBothEnginesScores) {
    // Four plies in a row at 400 or more for the same side decide a win. Four in a row within 10
    // of zero make a draw, from move 2 on. Both limits are inclusive, as the cases with -400 and
    // with -10 and 10 show.
    const Adjudication rules{4, 400, 2, 4, 10};
    // Quiet knight moves that bring the start position back just once, at the fourth ply, so no
    // rule of chess ends the game before the scores can.
    const char* dance[] = {"g1f3", "g8f6", "f3g1", "f6g8", "b1c3", "b8c6"};
    // Scores are each engine's own: Black's -450 is White's +450.
    struct Case {
        const char* name;
        std::vector<std::optional<int>> scores;
        int plies;  // where it ends, 0 for not within the dance
        Outcome outcome;
    };
    // When both engines claim 450, White's view flips at each ply and no run builds up. The
    // missing score leaves a run of three after it, one short. The draw at ply 4 counts plies from
    // move 1, so a run may begin before move 2, though it can't end the game there. The opening 50
    // moves the run to plies 2 to 5.
    const Case cases[] = {
        {"White wins", {500, -450, 420, -400}, 4, Outcome::WHITE_WINS},
        {"Black wins", {-500, 450, -420, 600}, 4, Outcome::BLACK_WINS},
        {"one engine disagrees", {500, 450, 420, 400, 500, 450}, 0, Outcome::DRAW},
        {"a ply with no score breaks the run", {500, -450, std::nullopt, -400, 500, -500}, 0, Outcome::DRAW},
        // Within 10 cp for four plies, but only from move 2 on.
        {"draw", {0, 5, -10, 10, 0, 3}, 4, Outcome::DRAW},
        {"draw after a run of four", {50, 5, -10, 10, 0, 3}, 5, Outcome::DRAW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Referee referee(rules);
        ASSERT_TRUE(referee.start(START));
        std::optional<Ending> ending;
        int plies = 0;
        while (!ending && plies < static_cast<int>(c.scores.size())) {
            ending = referee.play(dance[plies], c.scores[static_cast<std::size_t>(plies)]);
            // Unlike in playOut, the ply that ends the game is counted.
            ++plies;
        }
        // For these cases the outcome in the table is a filler that is never compared.
        if (c.plies == 0) {
            EXPECT_FALSE(ending.has_value());
            continue;
        }
        ASSERT_TRUE(ending.has_value());
        EXPECT_EQ(plies, c.plies);
        EXPECT_EQ(ending->outcome, c.outcome);
        EXPECT_EQ(ending->termination, "adjudication");
    }
    // Off by default.
    Referee plain;
    ASSERT_TRUE(plain.start(START));
    for (int ply = 0; ply < 6; ++ply) EXPECT_FALSE(plain.play(dance[ply], 900).has_value());
}

TEST(Referee, ReadsFenAndEpdOpenings) {
    Referee referee;
    // An EPD line has operations where a FEN has its two counters. They are dropped, and the
    // counters become 0 and 1.
    ASSERT_TRUE(referee.start("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 bm e5; id \"open\";"));
    EXPECT_EQ(referee.startFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    ASSERT_FALSE(referee.play("e7e5", std::nullopt).has_value());
    ASSERT_FALSE(referee.play("g1f3", std::nullopt).has_value());
    // The command keeps the opening as its base and appends the moves in coordinate form, while
    // the SAN list holds the same moves by name.
    EXPECT_EQ(referee.positionCommand(),
              "position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 moves e7e5 g1f3");
    EXPECT_EQ(referee.sanMoves(), (std::vector<std::string>{"e5", "Nf3"}));

    // The same referee takes a new opening in place of the game above, and this time the counters
    // given in the FEN are kept.
    ASSERT_TRUE(referee.start("4k3/8/8/8/8/8/R7/4K3 w - - 12 40"));
    EXPECT_EQ(referee.startFen(), "4k3/8/8/8/8/8/R7/4K3 w - - 12 40");
    EXPECT_EQ(referee.fullmoveNumberAtStart(), 40);

    std::string complaint;
    // This board has seven ranks instead of eight.
    EXPECT_FALSE(referee.start("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", &complaint));
    EXPECT_FALSE(complaint.empty());
    // A game already over is no opening.
    EXPECT_FALSE(referee.start("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", &complaint));
    // Neither an empty line nor the stalemate above it, where Black has no move, is accepted.
    EXPECT_FALSE(referee.start("", &complaint));

    std::istringstream file(std::string("# openings\n\n") + START + "\nnot a fen\n4k3/8/8/8/8/8/R7/4K3 w - -\n");
    std::ostringstream err;
    const std::vector<std::string> openings = readOpenings(file, err);
    // Openings are returned as they were written: the last one does not gain counters here, as it
    // would in startFen.
    EXPECT_EQ(openings, (std::vector<std::string>{START, "4k3/8/8/8/8/8/R7/4K3 w - -"}));
    EXPECT_NE(err.str().find("line 4"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace kestrova::match

// "setboard" through the pipes: which positions are taken, which are
// refused with "Bad FEN!", and what a refused one leaves behind. Each case
// probes the position with typed moves: silence means the move was made.

#include <gtest/gtest.h>

#include <string>

#include "e2e/engine_process.h"

namespace kestrova::testing {
namespace {

struct FenCase {
    const char* name;
    const char* fen;
    const char* probes;    // lines sent after the set-up
    const char* expected;  // output after the banner
};

TEST(Setboard, FieldsOfAnAcceptedPosition) {
    const FenCase cases[] = {
        {"en passant e3", "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "d4e3\n", ""},
        {"no en passant", "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "d4e3\n",
         "Unknown command: d4e3\n"},
        {"en passant c6", "rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 1", "d5c6\n", ""},
        {"upper-case side", "4k3/8/8/8/8/8/4P3/4K3 W - - 0 1", "e2e4\n", ""},
        {"black to move", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", "e2e4\ne8d8\n", "Unknown command: e2e4\n"},
        {"castling Kq", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", "e1c1\ne1g1\ne8g8\ne8c8\n",
         "Unknown command: e1c1\nUnknown command: e8g8\n"},
        {"castling -", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1\ne1c1\n",
         "Unknown command: e1g1\nUnknown command: e1c1\n"},
        {"castling KQ", "r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1\ne8g8\ne8c8\n",
         "Unknown command: e8g8\nUnknown command: e8c8\n"},
        // The counters are not read: a quiet move after "99" gives no
        // fifty-move line.
        {"counters ignored", "k7/8/8/8/8/8/1R6/K7 w - - 99 80", "b2c2\n", ""},
        {"text ends with the side", "4k3/8/8/8/8/8/8/R3K3 w", "e1c1\ne1d1\n", "Unknown command: e1c1\n"},
        {"one character after the side", "4k3/8/8/8/8/8/8/R3K3 w ", "e1c1\ne1d1\n",
         "Unknown command: e1c1\n"},
        {"rights without a rook are dropped", "4k3/8/8/8/8/8/7R/4K3 w K - 0 1", "e1g1\n",
         "Unknown command: e1g1\n"},
        {"rights without the king at home are dropped", "r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1",
         "d1e1\ne8g8\ne1g1\n", "Unknown command: e1g1\n"},
        // Without a black pawn on e5 the en-passant square is dropped, so the
        // capture is no move at all rather than a refused one.
        {"en passant without a victim", "4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1", "d5e6\n",
         "Unknown command: d5e6\n"},
        {"en passant with its victim", "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", "d5e6\n", ""},
        {"ten knights fit", "4k3/8/8/8/8/NNNNNNNN/NN6/4K3 w - - 0 1", "a3b5\n", ""},
        // Any run of spaces and tabs parts the fields, two spaces after
        // "setboard" too (that was once refused).
        {"two spaces after setboard", " 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4\n", ""},
        {"tabs and runs of spaces", "4k3/8/8/8/8/8/4P3/4K3\tb  -\t\t-   0 1", "e2e4\ne8d8\n",
         "Unknown command: e2e4\n"},
        {"no counters", "4k3/8/8/8/8/8/4P3/4K3 w - -", "e2e4\n", ""},
    };
    for (const FenCase& c : cases) {
        const std::string input = std::string("force\nsetboard ") + c.fen + "\n" + c.probes;
        EXPECT_EQ(runEngine(input), BANNER + c.expected) << c.name;
    }
}

// A refused text is reported to the user, and until the next "new" or
// accepted position the engine plays from it no move and takes none.
TEST(Setboard, UnplayablePositionsAreRefused) {
    const FenCase cases[] = {
        {"no white king", "4k3/8/8/8/8/8/8/8 w - - 0 1", "", ""},
        {"two white kings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "", ""},
        {"no black king", "8/8/8/8/8/8/8/4K3 w - - 0 1", "", ""},
        {"two black kings", "3kk3/8/8/8/8/8/8/4K3 b - - 0 1", "", ""},
        {"white pawn on rank 8", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "", ""},
        {"white pawn on rank 1", "4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "", ""},
        {"black pawn on rank 1", "4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "", ""},
        {"black pawn on rank 8", "p3k3/8/8/8/8/8/8/4K3 w - - 0 1", "", ""},
        {"eleven knights", "4k3/8/8/8/8/NNNNNNNN/NNN5/4K3 w - - 0 1", "", ""},
        {"nine pawns", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "", ""},
        {"more promoted men than pawns gone", "r2nNNNN/NNNNqb2/4pr2/2r5/KQP5/pppppppk/8/1RNBQ3 b - - 0 1", "", ""},
        {"side not to move in check", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1", "", ""},
        // Malformed text, once read as something else.
        {"nine rows", "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", "", ""},
        {"a row of seven squares", "4k3/8/8/8/8/8/4P3/4K2 w - - 0 1", "", ""},
        {"a row of nine squares", "4k3/8/8/8/8/8/PPPPPPPPP/4K3 w - - 0 1", "", ""},
        {"an unknown piece letter", "4k3/8/8/8/8/8/4P3/3XK3 w - - 0 1", "", ""},
        {"side x", "4k3/8/8/8/8/8/4P3/4K3 x - - 0 1", "", ""},
        {"castling letters not of KQkq", "r3k2r/8/8/8/8/8/4P3/R3K2R w KQx - 0 1", "", ""},
        {"en passant off the board", "4k3/8/8/8/8/8/4P3/4K3 w - z9 0 1", "", ""},
        {"text ends before the side", "4k3/8/8/8/8/8/8/4K3", "", ""},
        {"text ends after the separator", "4k3/8/8/8/8/8/8/4K3 ", "", ""},
        {"text ends inside the placement", "4k3/8/8", "", ""},
    };
    for (const FenCase& c : cases) {
        const std::string input = std::string("force\nsetboard ") + c.fen + "\ne2e4\nsd 1\ngo\nhint\nping 1\n";
        EXPECT_EQ(runEngine(input), BANNER + "Bad FEN!\ntellusererror Illegal position\nIllegal move: e2e4\npong 1\n")
            << c.name;
    }
    // A nine-square row that leaves no playable position says "Bad FEN!" once.
    EXPECT_EQ(runEngine("setboard 4k3/8/8/8/8/8/PPPPPPPPP/8 w - - 0 1\ngo\nping 2\n"),
              BANNER + "Bad FEN!\ntellusererror Illegal position\npong 2\n");
    // "new" and an accepted position end the refusal.
    const std::string refused = "setboard 4k3/8/8/8/8/8/8/8 w - - 0 1\n";
    EXPECT_EQ(runEngine(refused + "new\ne2e4\nforce\nping 3\n").find("Illegal move"), std::string::npos);
    EXPECT_EQ(runEngine(refused + "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ne2e4\nping 3\n"),
              BANNER + "Bad FEN!\ntellusererror Illegal position\npong 3\n");
}

// After any set-up, even of the initial position, the engine searches
// instead of asking the book: a searched move is preceded by its thinking line.
TEST(Setboard, TurnsTheBookOff) {
    const char* fens[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"};
    for (const char* fen : fens) {
        EngineProcess engine;
        for (int i = 0; i < 6; ++i) ASSERT_TRUE(engine.readLine());
        ASSERT_TRUE(engine.send("new"));
        ASSERT_TRUE(engine.send(std::string("setboard ") + fen));
        ASSERT_TRUE(engine.send("post"));
        ASSERT_TRUE(engine.send("go"));
        auto line = engine.readLine();
        ASSERT_TRUE(line);
        EXPECT_EQ(line->rfind("1 ", 0), 0u) << fen << ": " << *line;
        const auto move = engine.readLine();
        ASSERT_TRUE(move);
        EXPECT_EQ(move->rfind("move ", 0), 0u) << fen << ": " << *move;
        ASSERT_TRUE(engine.send("quit"));
    }
}

}  // namespace
}  // namespace kestrova::testing

#include "board/fen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "board/board.h"
#include "support/board_checks.h"
#include "support/positions.h"

namespace kestrova {
namespace {

struct FenSetup {
    std::unique_ptr<Board> board = std::make_unique<Board>();
    std::string_view complaint;
    bool ok = false;

    explicit FenSetup(std::string_view fen) {
        board->newGame();
        ok = setupFromFen(fen, *board, &complaint);
    }
};

bool sameSquaresAsNewGame(const Board& b) {
    auto fresh = testing::makeBoard();
    return std::memcmp(b.squarePiece, fresh->squarePiece, sizeof b.squarePiece) == 0 &&
           std::memcmp(b.squareColor, fresh->squareColor, sizeof b.squareColor) == 0;
}

TEST(SetupFromFen, InitialPosition) {
    FenSetup s("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.complaint, "");
    EXPECT_TRUE(sameSquaresAsNewGame(*s.board));
    EXPECT_EQ(s.board->castleRights, 15);
    EXPECT_EQ(s.board->epSquare, -1);
    EXPECT_FALSE(s.board->whiteCastled);
    EXPECT_FALSE(s.board->blackCastled);
    EXPECT_EQ(s.board->rootMaterialWhite, 3200);
    EXPECT_EQ(testing::listOf(*s.board, WHITE, ROOK), (std::vector<int>{56, 63}));
}

TEST(SetupFromFen, SideCastlingAndCounters) {
    struct Case {
        const char* fen;
        int side, rights;
        bool whiteCastled, blackCastled;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R W - - 0 1", WHITE, 0, true, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", BLACK, 9, false, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", WHITE, 3, false, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", WHITE, 12, true, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 57 80", WHITE, 15, false, false},
        // Rights whose rook or king has left home are dropped.
        {"1r2k2r/8/8/8/8/8/8/R4K1R w KQkq - 0 1", WHITE, CASTLE_BLACK_KINGSIDE, true, false},
        // Text ending with the side character, or one character after it.
        {"r3k2r/8/8/8/8/8/8/R3K2R w", WHITE, 0, true, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b ", BLACK, 0, true, true},
        // Castling field cut short before its space.
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kk", WHITE, 5, false, false},
        // Fields apart by any run of spaces and tabs, before and after too.
        {"  r3k2r/8/8/8/8/8/8/R3K2R \t b\tKq  -\t\t0   1  ", BLACK, 9, false, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R\tw\tk", WHITE, 4, true, false},
    };
    for (const Case& c : cases) {
        FenSetup s(c.fen);
        EXPECT_TRUE(s.ok) << c.fen;
        EXPECT_EQ(s.board->sideToMove, c.side) << c.fen;
        EXPECT_EQ(s.board->otherSide, 1 - c.side) << c.fen;
        EXPECT_EQ(s.board->castleRights, c.rights) << c.fen;
        EXPECT_EQ(s.board->whiteCastled, c.whiteCastled) << c.fen;
        EXPECT_EQ(s.board->blackCastled, c.blackCastled) << c.fen;
        EXPECT_EQ(s.board->halfmoveClock, 0) << c.fen;
        EXPECT_EQ(s.complaint, "") << c.fen;
    }
}

TEST(SetupFromFen, EnPassantSquareIsKeptOnlyAfterAPossibleDoubleStep) {
    struct Case {
        const char* fen;
        int ep;
    };
    const Case cases[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", 44},
        {"4k3/8/8/2p5/8/8/8/4K3 w - c6 0 1", 18},
        {"4k3/8/8/8/8/8/4P3/4K3 b - e3 0 1", -1},    // no pawn in front of it
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", -1},    // the side to move made no double step
        {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3 0 1", -1},  // square occupied
        {"4k3/8/8/8/4P3/8/8/4K3 b - e6 0 1", -1},    // the wrong rank
    };
    for (const Case& c : cases) {
        FenSetup s(c.fen);
        EXPECT_TRUE(s.ok) << c.fen;
        EXPECT_EQ(s.board->epSquare, c.ep) << c.fen;
    }
}

// Text that is not of the FEN's form is refused, not read as something
// else: a nine-square row was once reported and its ninth man skipped, a
// side "x" gave Black the move, unknown castling letters and a square off
// the board were passed over.
TEST(SetupFromFen, MalformedFieldsAreRefusedWithWhatWasWrong) {
    struct Case {
        const char* fen;
        const char* complaint;
    };
    const char* const MORE_ROWS = "the placement has more than eight rows";
    const char* const SHORT_ROW = "a row describes fewer than eight squares";
    const char* const LONG_ROW = "a row describes more than eight squares";
    const char* const NO_MAN = "a row holds a character that is no man and no count of 1 to 8";
    const char* const SIDE = "the side to move is neither w nor b";
    const char* const CASTLING = "the castling field is neither - nor letters of KQkq";
    const char* const EP = "the en-passant field is neither - nor a square";
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", MORE_ROWS},
        {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", MORE_ROWS},
        {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", SHORT_ROW},
        {"4k3/7/8/8/8/8/8/4K3 w - - 0 1", SHORT_ROW},
        {"4k3//8/8/8/8/8/8/4K3 w - - 0 1", SHORT_ROW},
        {"4k3/8/8/8/8/8/PPPPPPPPP/4K3 w - - 0 1", LONG_ROW},
        {"4k3/8/8/8/8/8/8/4K3R w - - 0 1", LONG_ROW},
        {"4k3/8/8/8/8/8/8/4K4 w - - 0 1", LONG_ROW},
        {"4k3/8/8/8/8/8/8/3XK3 w - - 0 1", NO_MAN},
        {"4k3/8/8/8/8/8/8/4K30 w - - 0 1", NO_MAN},
        {"4k3/8/8/8/8/8/8/4K2x w - - 0 1", NO_MAN},
        {"4k3/9/8/8/8/8/8/4K3 w - - 0 1", NO_MAN},
        {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", SIDE},
        {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", SIDE},
        {"4k3/8/8/8/8/8/8/4K3 - w - 0 1", SIDE},
        {"4k3/8/8/8/8/8/8/4K3", "the side to move is missing"},
        {"4k3/8/8/8/8/8/8/4K3 \t ", "the side to move is missing"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQx - 0 1", CASTLING},
        {"r3k2r/8/8/8/8/8/8/R3K2R w -K - 0 1", CASTLING},
        {"r3k2r/8/8/8/8/8/8/R3K2R w 0 - 0 1", CASTLING},
        {"4k3/8/8/8/4P3/8/8/4K3 b - z9 0 1", EP},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e9 0 1", EP},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e", EP},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e33 0 1", EP},
        {"4k3/8/8/8/4P3/8/8/4K3 b - 0 1", EP},
    };
    for (const Case& c : cases) {
        FenSetup s(c.fen);
        EXPECT_FALSE(s.ok) << c.fen;
        EXPECT_EQ(s.complaint, c.complaint) << c.fen;
        EXPECT_TRUE(testing::consistent(*s.board)) << c.fen;
        EXPECT_TRUE(sameSquaresAsNewGame(*s.board)) << c.fen;
        EXPECT_EQ(s.board->sideToMove, WHITE) << c.fen;
    }
}

TEST(SetupFromFen, MaterialAGameCanReachIsAccepted) {
    const char* cases[] = {
        "4k3/8/8/8/8/RRR5/PPPPPPP1/4K3 w - - 0 1",    // one rook promoted, one pawn gone
        "4k3/8/QQQQQQQQ/Q7/8/8/8/4K3 b - - 0 1",      // eight queens promoted
        "4k3/8/NNNNNNNN/NN6/8/8/8/4K3 b - - 0 1",     // ten knights
        "4k3/8/8/8/8/8/BBBBBBBB/2B1K3 b - - 0 1",      // nine bishops
    };
    for (const char* fen : cases) {
        FenSetup s(fen);
        EXPECT_TRUE(s.ok) << fen;
        EXPECT_EQ(s.complaint, "") << fen;
        EXPECT_TRUE(testing::consistent(*s.board)) << fen;
    }
}

TEST(SetupFromFen, UnplayablePositionsAreRefused) {
    const char* cases[] = {
        "8/8/8/8/8/8/8/4K3 w - - 0 1",                 // no black king
        "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",              // two white kings
        "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",              // pawn on rank 8
        "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",              // pawn on rank 1
        "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",             // side not to move in check
        "4k3/NNNNNNNN/NNN5/8/8/8/8/4K3 w - - 0 1",     // eleven knights
        // Material no game reaches: nine pawns, seventeen men, more promoted
        // men than pawns gone (counting queens beyond one, rooks, bishops
        // and knights beyond two).
        "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1",
        "4k3/8/8/8/QQQQQQQQ/8/PPPPPPPP/4K3 w - - 0 1",
        "4k3/8/8/8/8/QQ6/PPPPPPPP/4K3 w - - 0 1",
        "4k3/8/8/8/8/RRR5/PPPPPPPP/4K3 w - - 0 1",
        "4k3/8/8/pppppp2/nnnnn3/8/8/4K3 b - - 0 1",
        "r2nNNNN/NNNNqb2/4pr2/2r5/KQP5/pppppppk/8/1RNBQ3 b - - 0 1",
        "4k3/8/8/8/8/8/8/4K3",                         // ends before the side
        "4k3/8/8",                                     // ends inside the placement
        "",
    };
    for (const char* fen : cases) {
        FenSetup s(fen);
        EXPECT_FALSE(s.ok) << fen;
        EXPECT_TRUE(testing::consistent(*s.board)) << fen;
        EXPECT_NE(s.complaint, "") << fen;
        EXPECT_TRUE(sameSquaresAsNewGame(*s.board)) << fen;
        EXPECT_EQ(s.board->castleRights, 15) << fen;
        EXPECT_EQ(s.board->sideToMove, WHITE) << fen;
    }
}

TEST(SetupFromFen, ComplaintsSayWhat) {
    struct Case {
        const char* fen;
        bool ok;
        const char* complaint;
    };
    const Case cases[] = {
        {"8/8/8/8/8/8/8/4K3 w - - 0 1", false, "each side needs exactly one king"},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", false, "a pawn stands on a back rank"},
        {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", false, "the side not to move is in check"},
        {"4k3/8/8/8/8/QQ6/PPPPPPPP/4K3 w - - 0 1", false, "more men than a game can have"},
        {"4k3/8/8", false, "the placement of the men is incomplete or leaves the board"},
        {"", false, "the placement of the men is incomplete or leaves the board"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, ""},
    };
    for (const Case& c : cases) {
        auto board = testing::makeBoard();
        std::string_view complaint;
        EXPECT_EQ(setupFromFen(c.fen, *board, &complaint), c.ok) << c.fen;
        EXPECT_EQ(complaint, c.complaint) << c.fen;
    }
}

// The text of a position read back: placement, side, castling and en
// passant as given (the counters are the Board's own and the caller's).
TEST(FenOf, GivesBackWhatWasSetUp) {
    const char* cases[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 7",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w Kq - 0 12",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 40",
    };
    for (const char* fen : cases) {
        auto board = testing::makeBoard();
        ASSERT_TRUE(setupFromFen(fen, *board)) << fen;
        const std::string text(fen);
        const std::string number = text.substr(text.rfind(' ') + 1);
        EXPECT_EQ(fenOf(*board, std::stoi(number)), text) << fen;
    }
}

TEST(SetupFromFen, GarbageNeverWritesOutsideTheBoard) {
    const char* cases[] = {"////////", "\x01\x02\xff/9999/", "kK//////// w", "99999999k/K w", "k/K\x80\x80 w - - 0 1"};
    for (const char* fen : cases) {
        FenSetup s(fen);
        // Either a playable position or the new-game position; the lists agree with the squares.
        EXPECT_TRUE(testing::consistent(*s.board)) << fen;
    }
}

}  // namespace
}  // namespace kestrova

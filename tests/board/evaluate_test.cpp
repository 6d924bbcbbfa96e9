// Static evaluation. Expected scores are worked out by hand, term by term, in
// the comments next to each position: W and B are White's and Black's sums,
// the score is W - B with White to move. Unless a test says otherwise the
// positions are the game position (so the root material equals the current
// material) and both mobility counts are zero.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "support/positions.h"

namespace kestrova {
namespace {

// Sets fen up as the game position with both mobility counts zero.
bool load(Board& board, std::string_view fen) {
    board.newGame();
    const bool ok = setupFromFen(fen, board);
    board.mobility[WHITE] = 0;
    board.mobility[BLACK] = 0;
    return ok;
}

std::vector<std::string> fields(std::string_view fen) {
    std::istringstream in{std::string(fen)};
    std::vector<std::string> parts;
    for (std::string part; in >> part;) parts.push_back(part);
    return parts;
}

// The same position with the other side to move.
std::string withOtherSideToMove(std::string_view fen) {
    std::vector<std::string> f = fields(fen);
    std::ostringstream flipped;
    flipped << f[0] << (f[1] == "w" ? " b " : " w ") << f[2] << " - 0 1";
    return flipped.str();
}

// The position with the board turned upside down and the colours swapped,
// the other side to move: the mover's score must not change.
std::string colourMirrored(std::string_view fen) {
    std::vector<std::string> f = fields(fen);
    std::vector<std::string> rows;
    std::istringstream placement(f[0]);
    for (std::string row; std::getline(placement, row, '/');) {
        for (char& c : row) {
            c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                            : static_cast<char>(std::toupper(c));
        }
        rows.push_back(row);
    }
    std::reverse(rows.begin(), rows.end());
    std::ostringstream mirrored;
    for (std::size_t i = 0; i < rows.size(); ++i) mirrored << (i == 0 ? "" : "/") << rows[i];

    std::string castling;
    for (char right : std::string("KQkq")) {
        const char counterpart = std::isupper(static_cast<unsigned char>(right))
                                     ? static_cast<char>(std::tolower(right))
                                     : static_cast<char>(std::toupper(right));
        if (f[2].find(counterpart) != std::string::npos) castling += right;
    }
    if (castling.empty()) castling.push_back('-');
    mirrored << (f[1] == "w" ? " b " : " w ") << castling << " - 0 1";
    return mirrored.str();
}

class EvaluateTest : public ::testing::Test {
   protected:
    // Score of fen, or a marker that fails every comparison if it is refused.
    int scoreOf(std::string_view fen) {
        if (!load(*board, fen)) {
            ADD_FAILURE() << "position refused: " << fen;
            return -999999;
        }
        return board->evaluate();
    }

    std::unique_ptr<Board> board = std::make_unique<Board>();
};

struct Case {
    const char* what;
    const char* fen;
    int score;
    // Both colours' non-pawn material on the same side of the endgame line,
    // so the phase survives swapping the colours.
    bool mirrorable;
};

// clang-format off
const Case handDerived[] = {
    // Endgame, kings e1/e8 (0 in the endgame king table). Pawn e5: 100 + 4,
    // isolated with no black pawn on its file -30, passed on rank 5 +120.
    {"lone passed pawn", "4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", 194, true},
    {"lone passed pawn, Black to move", "4k3/8/8/4P3/8/8/8/4K3 b - - 0 1", -194, true},
    // Not insufficient material. Lead 160; knight b1 and bishop c1 each 300 - 10.
    {"knight and bishop against king", "4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", 740, true},
    // e4: 102, doubled -10, isolated open -30, passed +90 = 152.
    // e3 (rearmost, not doubled): 101 - 30 + 60 = 131.
    {"doubled isolated pawns", "4k3/8/8/8/4P3/4P3/8/4K3 w - - 0 1", 283, true},
    // e4: 102, isolated with a black pawn on its file -20, not passed (e6 ahead) = 82.
    // a7: 100, isolated open -30, passed +30 = 100. e6: 101, isolated closed -20 = 81.
    {"isolated open and closed", "4k3/p7/4p3/8/4P3/8/8/4K3 w - - 0 1", -99, true},
    // c4: 102, passed +90 = 192. d3: 101, backward (c4 ahead, no e-pawn, e5
    // guards d4), open d-file -25, not passed (e5) = 76. e5: 102, isolated open -30 = 72.
    {"backward pawn, open file", "4k3/8/8/4p3/2P5/3P4/8/4K3 w - - 0 1", 196, true},
    // c4: 102 (d6 stops it being passed). d3: 101, backward closed -15 = 86.
    // h2: 100 - 30 + 30 = 100. d6: 101, backward (c4 guards d5) closed -15 = 86.
    // e5: 102 (d6 behind it on the d-file is further back, so not backward).
    {"backward pawns, closed files", "4k3/8/3p4/4p3/2P5/3P4/7P/4K3 w - - 0 1", 100, true},
    // e5: 104 - 30 + 120 = 194: d5 stands level, not ahead. d5: 102 - 30 + 90 = 162.
    {"passed beside a level pawn", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 32, true},
    // e5: 104 - 30 = 74, d6 stands ahead on a neighbouring file. d6: 101 - 30 = 71.
    {"passer stopped from the side", "4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1", 3, true},
    // Edge files look at one guard square only; the other offset would wrap
    // to the far file, where a pawn stands in each of these positions.
    // a3: 101 + 60, not backward (b5 empty; h6 is no guard). b4: 102 + 90.
    // h6: 101 - 30 + 60 = 131.
    {"a-file pawn, white", "4k3/8/7p/8/1P6/P7/8/4K3 w - - 0 1", 222, true},
    // h3: 101 + 60 (g5 empty; a4 is no guard). g4: 102 + 90. a4: 104 - 30 + 120.
    {"h-file pawn, white", "4k3/8/8/8/p5P1/7P/8/4K3 w - - 0 1", 159, true},
    // a6: 101 + 60 (b4 empty; h5 is no guard). b5: 102 + 90. h5: 104 - 30 + 120.
    {"a-file pawn, black", "4k3/8/p7/1p5P/8/8/8/4K3 w - - 0 1", -159, true},
    // h6: 101 + 60 (g4 empty; a3 is no guard). g5: 102 + 90. a3: 101 - 30 + 60.
    {"h-file pawn, black", "4k3/8/7p/6p1/8/P7/8/4K3 w - - 0 1", -222, true},
    // Lead 160, bishops c1 and f1 at 290 each, pair +20.
    {"bishop pair", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 760, true},
    // A third bishop (d3: 303) cancels the pair bonus: 160 + 290 + 290 + 303.
    {"three bishops", "4k3/8/8/8/8/3B4/8/2B1KB2 w - - 0 1", 1043, true},
    // Bishops on different shades: not a draw. d4 300, c8 290.
    {"bishops of different shades", "2b1k3/8/8/8/3B4/8/8/4K3 w - - 0 1", 10, true},

    // Middlegame, both sides above the endgame line; "-" castling counts as
    // castled for both (+50 each).
    // W: castled 50; pawns a2 100, b2 100, c3 102, f2 100, g2 100, h3 100 + 60
    //    passed = 662; king g1 40, shelter h -25 (h3 -10, open to Black -15),
    //    g -15, f 0 halved = -40; rook h1 500, trapped by the king on g1 -20;
    //    bishops c4 303, e3 303, pair 20; queen 1000. W = 2818.
    // B: lead 160 (2300 against 2100); castled 50; pawns a7 100, b7 100,
    //    c6 102, d5 115, f7 100 isolated closed -20 = 497; king b8 20, shelter
    //    a 0, b 0, c -10 halved -5; rook c2 500 + 30 on White's second rank,
    //    rook e8 500 + 25 open file, not connected; knight f6 305; queen 1000.
    //    B = 3082.
    {"middlegame", "1k1qr3/pp3p2/2p2n2/3p4/2B5/2P1B2P/PPr2PP1/3Q2KR w - - 0 1", -264, true},
    // W: rooks a1 525 (open), h1 500 (own pawn), connected through the queen
    //    +15; king e3 -40; queen 1000; castled 50; h2 100 - 30 isolated + 30
    //    passed. W = 2150.
    // B: rooks a8 525, h8 510 (half-open), the king on e8 parts them; king 0;
    //    queen 1000; castled 50. B = 2085.
    {"rooks connected and parted", "r2qk2r/8/8/8/8/4K3/7P/R2Q3R w - - 0 1", 65, true},

    // The shelter position below with black heavy pieces added, so that it
    // turns round: the odd -25 of the f-file halves to -13 for either colour.
    // W: castled 50; g2 100, h2 130; king g1 40 - 15 - 15 - 13; rook d1 525;
    //    queen 1000. W = 1802.
    // B: castled 50; f7 70; king a8 0 - 40 - 40 - 20; rook b8 525 (open, not
    //    trapped: the king stands to its left); queen 1000. B = 1545.
    {"shelter, both sides armed", "krq5/5p2/8/8/8/8/6PP/1Q1R2K1 w - - 0 1", 257, true},

    // Only White's material picks the phase: these do not survive mirroring.
    // W (1100, endgame): king g1 -3, rook 500, knight b1 290, bishop c1 290 = 1077.
    // B: lead 160; pawns 8 x (100 + 30 passed, no white pawns); rooks 1000;
    //    knights 580; bishops 580 + pair 20; queen 1000. No castling, no
    //    shelter, no rook terms: B = 4380.
    {"endgame by White's material", "rnbqkbnr/pppppppp/8/8/8/8/8/RNB3K1 w kq - 0 1", -3303, false},
    // W (1500, middlegame): lead 160; rook a1 500 + 10 half-open, not
    //    trapped (king e1); queen 1000. No castling term: Black has no pieces.
    // B: castled 50; pawns 8 x 130. Score 1670 - 1090.
    {"middlegame by White's material", "4k3/pppppppp/8/8/8/8/8/R2QK3 w - - 0 1", 580, false},
    // W: lead 160; e7 100 + 22 + 180 passed - 30 isolated = 272; rook a1 525;
    //    queen 1000. B: castled 50; king h8 20, shelter -40 -40 -20 = -80.
    {"pawn on e7", "7k/4P3/8/8/8/8/8/R2QK3 w - - 0 1", 1987, false},
    // W: lead 160; g2 100, h2 130 (passed); king g1 40, shelter h -15, g -15,
    //    f -25 (no white f-pawn, black f-pawn at home) halved to -13; rook d1
    //    525; queen 1000. W = 1912.
    // B: castled 50; f7 100 - 30 isolated; king a8 0, shelter -40 -40 -20. B = 20.
    {"shelter with an enemy f-pawn", "k7/5p2/8/8/8/8/6PP/1Q1R2K1 w - - 0 1", 1892, false},
    // No f-pawn at all: f -40 halved to -20; g2 is now passed (130).
    // W = 160 + 130 + 130 + 40 - 50 + 525 + 1000 = 1935; B = 50 - 100.
    {"shelter on an open f-file", "k7/8/8/8/8/8/6PP/1Q1R2K1 w - - 0 1", 1985, false},
    // W: lead 160; king e2 -20; rooks a1, a8 525 each, the queen between them
    //    lets them see each other +15; queen 1000. B: castled 50; king h6 -40.
    {"rooks connected through a queen", "R7/8/7k/8/Q7/8/4K3/R7 w - - 0 1", 2195, false},
    // As above, but a black knight (a4: 290) blocks the file.
    {"rooks blocked by a knight", "R7/8/7k/8/n7/1Q6/4K3/R7 w - - 0 1", 1890, false},
    // Rooks on a1 and b2 share neither row nor file.
    {"rooks on no common line", "8/8/7k/8/Q7/8/1R2K3/R7 w - - 0 1", 2180, false},
    // Three rooks listed a8, a1, h1: a8 and a1 are compared (blocked by the
    // knight), although a1 and h1 see each other. Rooks 3 x 525.
    {"three rooks", "R7/8/6k1/8/n7/1Q6/4K3/R6R w - - 0 1", 2415, false},
};
// clang-format on

TEST_F(EvaluateTest, HandDerivedScoresHoldForEitherMoverAndBothColours) {
    for (const Case& c : handDerived) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
        EXPECT_EQ(scoreOf(c.fen), c.score);
        EXPECT_EQ(scoreOf(withOtherSideToMove(c.fen)), -c.score);
        if (c.mirrorable) {
            EXPECT_EQ(scoreOf(colourMirrored(c.fen)), c.score);
        }
    }
}

TEST_F(EvaluateTest, ThreeRookCaseReadsTheListOrderItAssumes) {
    ASSERT_TRUE(load(*board, "R7/8/6k1/8/n7/1Q6/4K3/R6R w - - 0 1"));
    EXPECT_EQ(testing::listOf(*board, WHITE, ROOK), (std::vector<int>{0, 56, 63}));
}

TEST_F(EvaluateTest, CastlingTermsInTheInitialPosition) {
    // Both sides well above the endgame line. Keeping both rights costs 35,
    // keeping one gives nothing, and a side without rights counts as castled (+50).
    const struct {
        const char* rights;
        int score;
    } cases[] = {
        {"KQkq", 0}, {"Kkq", 35}, {"Qkq", 35}, {"kq", 85},
        {"KQk", -35}, {"KQ", -85}, {"Kk", 0}, {"-", 0},
    };
    for (const auto& c : cases) {
        const std::string fen =
            std::string("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w ") + c.rights + " - 0 1";
        SCOPED_TRACE(fen);
        EXPECT_EQ(scoreOf(fen), c.score);
        EXPECT_EQ(scoreOf(withOtherSideToMove(fen)), -c.score);
    }
}

TEST_F(EvaluateTest, WhiteCastlingTermWaitsForBlackPieces) {
    // Same placement, only White's rights differ (both or king side only).
    // Without black pieces the -35 for keeping both rights is not applied.
    EXPECT_EQ(scoreOf("4k3/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w KQ - 0 1"),
              scoreOf("4k3/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w K - 0 1"));
    // With a queen and a rook (1500) it is.
    EXPECT_EQ(scoreOf("r2qk3/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w KQ - 0 1"),
              scoreOf("r2qk3/pppppppp/8/8/8/8/PPPPPPPP/R2QK2R w K - 0 1") - 35);
}

TEST_F(EvaluateTest, RookTermsByDifference) {
    // Each pair differs in one rook's square only; everything else scores alike.
    const struct {
        const char* what;
        const char* before;
        const char* after;
        int change;
    } cases[] = {
        // The black rook earns 30 on rank 2, nothing on rank 7.
        {"black rook a7 to a2", "4k3/r7/8/8/8/8/8/R2QK3 w - - 0 1",
         "4k3/8/8/8/8/8/r7/R2QK3 w - - 0 1", -30},
        // A lone rook beside its king on the back rank, on the side away
        // from the centre, is shut in (-20): not once it stands on the other
        // side of the king or off the back rank.
        {"white king c1, rook a1 to d1", "7k/8/8/8/8/8/8/R1K3Q1 w - - 0 1",
         "7k/8/8/8/8/8/8/2KR2Q1 w - - 0 1", 20},
        {"white king c1, rook a1 to a2", "7k/8/8/8/8/8/8/R1K3Q1 w - - 0 1",
         "7k/8/8/8/8/8/R7/2K3Q1 w - - 0 1", 20},
        {"white king f1, rook h1 to e1", "8/8/8/k7/8/8/8/3Q1K1R w - - 0 1",
         "8/8/8/k7/8/8/8/3QRK2 w - - 0 1", 20},
        {"black king f8, rook h8 to e8", "3q1k1r/8/8/8/K7/8/8/R2Q4 w - - 0 1",
         "3qrk2/8/8/8/K7/8/8/R2Q4 w - - 0 1", -20},
        {"black king f8, rook h8 to h7", "3q1k1r/8/8/8/K7/8/8/R2Q4 w - - 0 1",
         "3q1k2/7r/8/8/K7/8/8/R2Q4 w - - 0 1", -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scoreOf(c.after) - scoreOf(c.before), c.change);
    }
}

TEST_F(EvaluateTest, MobilityCountsInTheMiddlegameOnly) {
    // White has 1500 (middlegame): both counts enter the score.
    ASSERT_TRUE(load(*board, "4k3/pppppppp/8/8/8/8/8/R2QK3 w - - 0 1"));
    board->mobility[WHITE] = 40;
    board->mobility[BLACK] = 7;
    EXPECT_EQ(board->evaluate(), 580 + 40 - 7);

    // As the move generators leave it: the queen on d1 has 15 moves (6 up the
    // d-file to the d7 capture, c1, b1, c2-a4, e2-h5); rooks do not count.
    board->generateMoves();
    ASSERT_EQ(board->mobility[WHITE], 15);
    EXPECT_EQ(board->evaluate(), 595);
    board->generateCaptures();
    EXPECT_EQ(board->evaluate(), 580);

    // White has 1100 (endgame): mobility is ignored.
    ASSERT_TRUE(load(*board, "rnbqkbnr/pppppppp/8/8/8/8/8/RNB3K1 w kq - 0 1"));
    board->mobility[WHITE] = 40;
    board->mobility[BLACK] = 7;
    EXPECT_EQ(board->evaluate(), -3303);
}

TEST_F(EvaluateTest, ShieldScoresOfOneFile) {
    // White king g1 without an f-pawn: the f-file scores -25 with the black
    // f-pawn at home and -40 with no f-pawn of either colour. The same seen
    // from Black after turning the board round.
    const struct {
        const char* fen;
        int fFile;
    } fFiles[] = {
        {"k7/5p2/8/8/8/8/6PP/1Q1R2K1 w - - 0 1", -25},
        {"k7/8/8/8/8/8/6PP/1Q1R2K1 w - - 0 1", -40},
    };
    for (const auto& c : fFiles) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(load(*board, c.fen));
        board->evaluateFromScratch();
        EXPECT_EQ(board->whiteShieldScore(6), c.fFile);
        ASSERT_TRUE(load(*board, colourMirrored(c.fen)));
        board->evaluateFromScratch();
        EXPECT_EQ(board->blackShieldScore(6), c.fFile);
    }

    // Every row of both tables, file by file (own part + enemy part):
    //   file  white pawn  black pawn   white shield       black shield
    //   a     a3          a4           -10 + -5 = -15     -20 + 0 = -20
    //   b     b4          b7           -20 + 0  = -20       0 + 0 = 0
    //   c     -           c3           -25 + -10 = -35    -20 + -15 = -35
    //   d     d2          -              0 + -15 = -15    -25 + 0 = -25
    //   e     e2          e6             0 + 0   = 0      -10 + 0 = -10
    //   f     f6          -            -20 + -15 = -35    -25 + -10 = -35
    //   g     g5          -            -20 + -15 = -35    -25 + -5 = -30
    ASSERT_TRUE(load(*board, "7k/1p6/4pP2/6P1/pP6/P1p5/3PP3/7K w - - 0 1"));
    board->evaluateFromScratch();
    const int white[7] = {-15, -20, -35, -15, 0, -35, -35};
    const int black[7] = {-20, 0, -35, -25, -10, -35, -30};
    for (int file = 1; file <= 7; ++file) {
        SCOPED_TRACE(file);
        EXPECT_EQ(board->whiteShieldScore(file), white[file - 1]);
        EXPECT_EQ(board->blackShieldScore(file), black[file - 1]);
    }
}

TEST_F(EvaluateTest, TradeDownBonusComparesWithTheRoot) {
    // The side ahead gains 30 once the other side has fewer pieces than at
    // the root. Before the capture: lead 160 + rook 500 against a knight on
    // the edge (290) = 370. After it: 160 + 30 + 500 = 690, seen by the side
    // that lost the knight.
    const struct {
        const char* fen;
        const char* capture;
    } cases[] = {
        {"4k3/8/8/8/8/8/n7/R3K3 w - - 0 1", "a1a2"},
        {"r3k3/N7/8/8/8/8/8/4K3 b - - 0 1", "a8a7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        ASSERT_TRUE(load(*board, c.fen));
        EXPECT_EQ(board->evaluate(), 370);
        const Move move = testing::findMove(*board, c.capture);
        ASSERT_FALSE(move.isNone());
        ASSERT_TRUE(board->makeMove(move));
        EXPECT_EQ(board->evaluate(), -690);
        board->takeBack();
        EXPECT_EQ(board->evaluate(), 370);
    }
}

TEST_F(EvaluateTest, InsufficientMaterial) {
    const struct {
        const char* what;
        const char* fen;
        bool insufficient;
    } cases[] = {
        {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"white knight", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
        {"black knight", "1n2k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"white bishop", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", true},
        {"black bishop", "2b1k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"bishops on light squares", "2b1k3/8/8/8/4B3/8/8/4K3 w - - 0 1", true},
        {"bishops on different shades", "2b1k3/8/8/8/3B4/8/8/4K3 w - - 0 1", false},
        {"white knight and bishop", "4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", false},
        {"black knight and bishop", "1nb1k3/8/8/8/8/8/8/4K3 w - - 0 1", false},
        {"knight against bishop", "2b1k3/8/8/8/8/8/8/1N2K3 w - - 0 1", false},
        {"knight against knight", "1n2k3/8/8/8/8/8/8/1N2K3 w - - 0 1", false},
        {"two knights", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", false},
        {"two bishops of one side", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},
        {"bishop and a pawn", "4k3/p7/8/8/8/8/8/2B1K3 w - - 0 1", false},
        {"a pawn", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"a rook", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", false},
        {"a black queen", "3qk3/8/8/8/8/8/8/4K3 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.fen);
        ASSERT_TRUE(load(*board, c.fen));
        EXPECT_EQ(board->isInsufficientMaterial(), c.insufficient);
        // A lone minor would otherwise score its value and the lead, same-shade
        // bishops on e4 and c8 the 10 of their table squares.
        if (c.insufficient) {
            EXPECT_EQ(board->evaluate(), 0);
        }
    }
}

}  // namespace
}  // namespace kestrova

// The engine's own moves through the pipes: thinking lines of the
// fixed-depth path, "hint", the search without clock values, and a whole
// game on the clock against an opponent that the test plays.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "engine/result.h"
#include "e2e/engine_process.h"

namespace kestrova::testing {
namespace {


struct Thinking {
    int depth = 0;
    long long nodes = 0;
    std::string firstMove;
};

bool isInteger(const std::string& word, bool mayBeNegative) {
    std::size_t i = mayBeNegative && !word.empty() && word[0] == '-' ? 1 : 0;
    if (i == word.size()) return false;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
    }
    return true;
}

bool isMoveText(const std::string& word) {
    return (word.size() == 4 || (word.size() == 5 && std::string("nbrq").find(word[4]) != std::string::npos)) &&
           word[0] >= 'a' && word[0] <= 'h' && word[1] >= '1' && word[1] <= '8' && word[2] >= 'a' &&
           word[2] <= 'h' && word[3] >= '1' && word[3] <= '8';
}

// "depth score centiseconds nodes", then the principal variation, each
// separated by one space.
Thinking parseThinking(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t space; (space = line.find(' ', start)) != std::string::npos; start = space + 1) {
        words.push_back(line.substr(start, space - start));
    }
    words.push_back(line.substr(start));
    Thinking thinking;
    const bool numbers = words.size() >= 4 && isInteger(words[0], false) && isInteger(words[1], true) &&
                         isInteger(words[2], false) && isInteger(words[3], false);
    EXPECT_TRUE(numbers) << line;
    if (!numbers) return thinking;
    for (std::size_t i = 4; i < words.size(); ++i) EXPECT_TRUE(isMoveText(words[i])) << line;
    thinking.depth = std::stoi(words[0]);
    thinking.nodes = std::stoll(words[3]);
    if (words.size() > 4) thinking.firstMove = words[4];
    return thinking;
}

bool sendLines(EngineProcess& engine, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (!engine.send(line)) return false;
    }
    return true;
}

void skipBanner(EngineProcess& engine) {
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(engine.readLine());
}

// A middlegame position with captures and checks on both sides.
constexpr const char* MIDDLEGAME = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5";

TEST(EnginePlay, FixedDepthPostsOneLinePerDepthThenMoves) {
    EngineProcess engine;
    skipBanner(engine);
    ASSERT_TRUE(sendLines(engine, {"force", std::string("setboard ") + MIDDLEGAME, "post", "sd 4", "go"}));
    long long nodes = 0;
    std::string lastFirstMove;
    for (int depth = 1; depth <= 4; ++depth) {
        const auto line = engine.readLine();
        ASSERT_TRUE(line);
        const Thinking thinking = parseThinking(*line);
        EXPECT_EQ(thinking.depth, depth) << *line;
        EXPECT_GT(thinking.nodes, nodes) << *line;
        nodes = thinking.nodes;
        lastFirstMove = thinking.firstMove;
    }
    EXPECT_EQ(engine.readLine(), "move " + lastFirstMove);
    // Nothing else follows: the next reply is the one to the next command.
    ASSERT_TRUE(engine.send("protover 2"));
    EXPECT_EQ(engine.readLine(), OPTION_FEATURES);
    EXPECT_EQ(engine.readLine(), FEATURES);
}

TEST(EnginePlay, HintNamesAMoveAndPlaysNothing) {
    EngineProcess engine;
    skipBanner(engine);
    ASSERT_TRUE(sendLines(engine, {"force", std::string("setboard ") + MIDDLEGAME, "nopost", "sd 3", "hint"}));
    const auto hint = engine.readLine();
    ASSERT_TRUE(hint);
    ASSERT_EQ(hint->rfind("Hint: ", 0), 0u) << *hint;
    // White is still to move and the hinted move is one of its moves.
    ASSERT_TRUE(engine.send(hint->substr(6)));
    ASSERT_TRUE(engine.send("protover 2"));
    EXPECT_EQ(engine.readLine(), OPTION_FEATURES);
    EXPECT_EQ(engine.readLine(), FEATURES);
}

TEST(EnginePlay, WithoutClockValuesOnlyDepthOneIsSearched) {
    EngineProcess engine;
    skipBanner(engine);
    ASSERT_TRUE(sendLines(engine, {"force", std::string("setboard ") + MIDDLEGAME, "post", "go"}));
    const auto line = engine.readLine();
    ASSERT_TRUE(line);
    const Thinking thinking = parseThinking(*line);
    EXPECT_EQ(thinking.depth, 1) << *line;
    EXPECT_EQ(engine.readLine(), "move " + thinking.firstMove);
    ASSERT_TRUE(engine.send("protover 2"));
    EXPECT_EQ(engine.readLine(), OPTION_FEATURES);
    EXPECT_EQ(engine.readLine(), FEATURES);
}

// The test's own copy of the game, kept with the engine's Board code, tells
// which moves are legal and which result line each move must bring.
class GameMirror {
   public:
    explicit GameMirror(const char* fen) {
        EXPECT_TRUE(setupFromFen(fen, *board_));
        refresh();
    }

    std::vector<Move> legalMoves() {
        std::vector<Move> moves;
        for (int i = 0; i < board_->firstMove[1]; ++i) {
            const Move move = board_->moveStack[i];
            if (board_->makeMove(move)) {
                board_->takeBack();
                moves.push_back(move);
            }
        }
        return moves;
    }

    // Plays a move given by its text; false if it is no legal move. Returns
    // the result line that the move must bring ("" for none).
    bool play(const std::string& text, std::string& resultLine) {
        for (int i = 0; i < board_->firstMove[1]; ++i) {
            const Move move = board_->moveStack[i];
            if (move.moveText() != text) continue;
            if (!board_->makeMove(move)) return false;
            refresh();
            resultLine = resultText(gameResult(*board_));
            return true;
        }
        return false;
    }

   private:
    static std::string resultText(GameResult result) {
        switch (result) {
            case GameResult::WHITE_MATED: return "0-1 {White mated}";
            case GameResult::BLACK_MATED: return "1-0 {Black mated}";
            case GameResult::STALEMATE: return "1/2-1/2 {Stalemate}";
            case GameResult::REPETITION: return "1/2-1/2 {Draw by repetition}";
            case GameResult::FIFTY_MOVES: return "1/2-1/2 {Draw by fifty move rule}";
            case GameResult::INSUFFICIENT_MATERIAL: return "1/2-1/2 {Draw insufficient material}";
            case GameResult::NONE: break;
        }
        return "";
    }

    void refresh() {
        board_->searchPly = 0;
        board_->generateMoves();
        board_->computeRootMaterial();
    }

    std::unique_ptr<Board> board_ = std::make_unique<Board>();
};

// "level 40 5 0": five minutes for forty moves. Before each engine move the
// test sends both clocks, as the front end does, and charges the engine the
// wall time it took; the engine must never run out. The engine plays White
// from a won position against random replies and has to finish the game.
TEST(EnginePlay, WholeTimedGameWithinTheClock) {
    const char* start = "4k3/pppp4/8/8/8/8/PPPPPPPP/RN1QKBNR w KQ - 0 1";
    GameMirror mirror(start);
    std::mt19937 random(4005);

    EngineProcess engine;
    skipBanner(engine);
    ASSERT_TRUE(sendLines(engine, {"xboard", "protover 2"}));
    ASSERT_EQ(engine.readLine(), OPTION_FEATURES);
    ASSERT_EQ(engine.readLine(), FEATURES);
    ASSERT_TRUE(sendLines(engine, {"new", "force", std::string("setboard ") + start, "level 40 5 0", "nopost"}));

    constexpr long long CONTROL_MILLIS = 5 * 60 * 1000;
    long long engineClock = CONTROL_MILLIS;
    long long opponentClock = CONTROL_MILLIS;
    int engineMoves = 0;
    std::string lastLineSent = "go";
    std::string result;

    while (result.empty()) {
        ASSERT_LT(engineMoves, 80) << "no result after 80 engine moves";
        ASSERT_TRUE(engine.send("time " + std::to_string(engineClock / 10)));
        ASSERT_TRUE(engine.send("otim " + std::to_string(opponentClock / 10)));
        const auto asked = std::chrono::steady_clock::now();
        ASSERT_TRUE(engine.send(lastLineSent));

        // The engine's move, checked against the mirror and charged to its clock.
        const auto moveLine = engine.readLine(static_cast<int>(engineClock) + 5000);
        const long long used = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - asked)
                                   .count();
        ASSERT_TRUE(moveLine) << "no move within the engine's clock";
        ASSERT_EQ(moveLine->rfind("move ", 0), 0u) << *moveLine;
        engineClock -= used;
        ASSERT_GT(engineClock, 0) << "the engine overstepped its clock on move " << engineMoves + 1;
        if (++engineMoves % 40 == 0) engineClock += CONTROL_MILLIS;
        ASSERT_TRUE(mirror.play(moveLine->substr(5), result)) << "illegal engine move " << *moveLine;
        if (!result.empty()) {
            EXPECT_EQ(engine.readLine(), result);
            break;
        }

        // A random legal reply; the engine must announce exactly what the
        // mirror finds after it.
        const std::vector<Move> replies = mirror.legalMoves();
        ASSERT_FALSE(replies.empty());
        const std::string reply = replies[random() % replies.size()].moveText();
        ASSERT_TRUE(mirror.play(reply, result));
        if (!result.empty()) {
            ASSERT_TRUE(engine.send(reply));
            EXPECT_EQ(engine.readLine(), result);
            break;
        }
        lastLineSent = reply;
    }
    // A game won by White ends with Black mated; the random replies can also
    // reach a draw, which the engine must then announce like the mirror.
    EXPECT_TRUE(result == "1-0 {Black mated}" || result.rfind("1/2-1/2", 0) == 0) << result;
    ASSERT_TRUE(engine.send("quit"));
    EXPECT_TRUE(engine.waitExit(60000));
}

}  // namespace
}  // namespace kestrova::testing

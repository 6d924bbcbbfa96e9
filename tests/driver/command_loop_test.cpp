// The command loop run in-process on string streams: the driver state that
// each command sets, the engine's turn and what "hint" leaves behind.

#include "driver/xboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "book/book.h"

namespace kestrova {
namespace {

const std::string BANNER =
    "\nKestrova\nVersion 0.6.1  Build 250809\nCopyright (C) 2026 The Kestrova developers\nAll rights reserved.\n\n";

constexpr const char* INITIAL_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The output of a session, and whether a line beginning with a text has
// appeared in it yet.
class WatchedOutput : public std::stringbuf {
   public:
    explicit WatchedOutput(const std::string& awaited) : awaited_("\n" + awaited) {}

    // Waits until the awaited line has been written, for a minute at most.
    void waitForAwaited() {
        std::unique_lock<std::mutex> lock(mutex_);
        seen_.wait_for(lock, std::chrono::minutes(1), [this] { return found_; });
    }

   private:
    int sync() override {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            found_ = found_ || str().find(awaited_) != std::string::npos;
        }
        seen_.notify_all();
        return 0;
    }

    std::string awaited_;
    std::mutex mutex_;
    std::condition_variable seen_;
    bool found_ = false;
};

// The input of a session that ends only once the output shows the awaited
// line, as a front end closes the pipe only after the engine's answer: the end
// of input stops a search under way.
class InputUntilAnswered : public std::streambuf {
   public:
    InputUntilAnswered(std::string text, WatchedOutput& output) : text_(std::move(text)), output_(output) {}

   private:
    int_type underflow() override {
        if (served_) {
            output_.waitForAwaited();
            return traits_type::eof();
        }
        served_ = true;
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return text_.empty() ? underflow() : traits_type::to_int_type(text_[0]);
    }

    std::string text_;
    WatchedOutput& output_;
    bool served_ = false;
};

// One run of the program over the given input; the book always takes its
// first candidate, so book answers do not vary. With an awaited text the
// input ends only once a line of the output begins with it.
struct Session {
    WatchedOutput output;
    InputUntilAnswered input;
    std::istringstream in;
    std::ostream out;
    std::unique_ptr<Game> game;

    // setUp runs on the Game before the first line is read.
    explicit Session(const std::string& text, const std::function<void(Game&)>& setUp = {},
                     const std::string& awaited = "")
        : output(awaited), input(text, output), in(text), out(&output) {
        game = std::make_unique<Game>(std::make_unique<OpeningBook>([] { return 0.0; }));
        if (setUp) setUp(*game);
        std::istream held(&input);
        XBoard(awaited.empty() ? static_cast<std::istream&>(in) : held, out, *game).run();
    }

    // What the program wrote after its banner.
    std::string replies() const {
        const std::string all = output.str();
        EXPECT_EQ(all.substr(0, BANNER.size()), BANNER);
        return all.size() >= BANNER.size() ? all.substr(BANNER.size()) : all;
    }

    Game* operator->() const { return game.get(); }
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CommandLoop, StartUpState) {
    Session s("");
    EXPECT_EQ(s.output.str(), BANNER);
    EXPECT_EQ(s->computerSide, EMPTY);
    EXPECT_EQ(s->maxDepth, 0);
    EXPECT_EQ(s->clock.timeLeftMs, 0);
    EXPECT_EQ(s->clock.movesPerControl, 0);
    EXPECT_EQ(s->clock.incrementMs, 0);
    EXPECT_EQ(s->clock.movesInControl, 0);
    EXPECT_FALSE(s->clock.isSet());
    EXPECT_TRUE(s->post);
    EXPECT_TRUE(s->useBook);
    auto fresh = std::make_unique<Board>();
    fresh->generateMoves();
    EXPECT_EQ(s->board.firstMove[1], fresh->firstMove[1]);
    EXPECT_EQ(s->board.searchPly, 0);
}

TEST(CommandLoop, ClockAndDepthValues) {
    struct Case {
        const char* input;
        int timeLeft, movesPerControl, increment, maxDepth;
    };
    const Case cases[] = {
        {"level 40 5 0", 300000, 40, 0, 0},
        {"level 40 0:30 0", 30000, 40, 0, 0},
        {"level 0 2 12", 120000, 0, 12000, 0},
        {"level 0 0:10 0.1", 10000, 0, 100, 0},
        {"level 0 5:30 2.25 and more", 330000, 0, 2250, 0},
        {"levels 1\t2 3", 120000, 1, 3000, 0},
        {"level 0 2 12\nst 10", 10000, 0, 12000, 0},
        {"time 12345", 123450, 0, 0, 0},
        {"time -5", -50, 0, 0, 0},
        {"st 2147483647", -1000, 0, 0, 0},
        {"time 300000000", -1294967296, 0, 0, 0},
        {"sd 4", 0, 0, 0, 4},
        {"sd 4\nsd 0", 0, 0, 0, 0},
        {"otim 500\ntime 500", 5000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Session s(std::string(c.input) + "\n");
        EXPECT_EQ(s.replies(), "") << c.input;
        EXPECT_EQ(s->clock.timeLeftMs, c.timeLeft) << c.input;
        EXPECT_EQ(s->clock.movesPerControl, c.movesPerControl) << c.input;
        EXPECT_EQ(s->clock.incrementMs, c.increment) << c.input;
        EXPECT_EQ(s->maxDepth, c.maxDepth) << c.input;
    }
}

TEST(CommandLoop, MalformedValuesAreAnsweredAndChangeNothing) {
    const char* answered[] = {
        "st abc",         "st 10x",         "st 2147483648", "st +5",           "st 1.5",
        "sd -2147483649", "time 1e3",       "otim x",        "level 40",        "level 40 5",
        "level x 5 0",    "level 40 5: 0",  "level 40 :5 0", "level 4.5 5 0",   "level 40 5 0.",
        "level 40 5 .5",  "setboard",       "setboard ",
    };
    const char* silent[] = {"st", "stop", "sd", "time", "timer", "otim", "level", "level\t", "st  "};
    std::string input = "level 7 3 2\nsd 3\n";
    std::string expected;
    for (const char* line : answered) {
        input += std::string(line) + "\n";
        expected += "Unknown command: " + std::string(line) + "\n";
    }
    for (const char* line : silent) input += std::string(line) + "\n";
    Session s(input);
    EXPECT_EQ(s.replies(), expected);
    EXPECT_EQ(s->clock.timeLeftMs, 180000);
    EXPECT_EQ(s->clock.movesPerControl, 7);
    EXPECT_EQ(s->clock.incrementMs, 2000);
    EXPECT_EQ(s->maxDepth, 3);
    EXPECT_TRUE(s->useBook);
}

// The book follows the game from the start position: "force" leaves it on
// (it once switched it off until "new", so XBoard, which sends "force"
// before every game, never got a book move); a set-up, or a hand-over that
// forgets moves, switches it off until "new"; the Book option is the user's
// own switch.
TEST(CommandLoop, SideAndBookCommands) {
    struct Case {
        const char* input;
        int computerSide;
        bool useBook;
        bool bookAllowed;
    };
    const Case cases[] = {
        {"new", BLACK, true, true},
        {"force", EMPTY, true, true},
        {"force\nnew", BLACK, true, true},
        {"force\nwhite", BLACK, true, true},
        {"force\ne2e4\nwhite", BLACK, false, true},
        // XBoard sends "black" and "white" before "go" at the start.
        {"black", WHITE, true, true},
        {"black\nwhite", BLACK, true, true},
        {"force\ngo\nforce", EMPTY, true, true},
        {"new\nforce\nsetboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1", EMPTY, false, true},
        {"setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1", EMPTY, false, true},
        {"setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1\nforce\nnew", BLACK, true, true},
        {"option Book=0", EMPTY, true, false},
        {"option Book=0\nnew\noption Book=1", BLACK, true, true},
        {"option Book=0\nnew", BLACK, true, false},
    };
    for (const Case& c : cases) {
        Session s(std::string(c.input) + "\n");
        EXPECT_EQ(s->computerSide, c.computerSide) << c.input;
        EXPECT_EQ(s->useBook, c.useBook) << c.input;
        EXPECT_EQ(s->bookAllowed, c.bookAllowed) << c.input;
        EXPECT_EQ(s.replies().find("Unknown command"), std::string::npos) << c.input;
    }
    // Other options and values are refused with the reason and change nothing.
    for (const char* line : {"option Book=2", "option Book=yes", "option Book", "option Hash=64", "option"}) {
        Session s(std::string("option Book=1\n") + line + "\n");
        const std::string replies = s.replies();
        EXPECT_EQ(replies.rfind("Error (", 0), 0u) << replies;
        EXPECT_TRUE(replies.ends_with("): " + std::string(line) + "\n")) << replies;
        EXPECT_TRUE(s->bookAllowed) << line;
    }
    // Names are read without case.
    EXPECT_FALSE(Session("option book=0\n")->bookAllowed);
}

TEST(CommandLoop, NewKeepsClockDepthAndPostingAndStartsANewControl) {
    Session s(std::string("setboard ") + INITIAL_FEN + "\nnopost\nlevel 40 5 12\nsd 1\ngo\nforce\ngo\nforce\nnew\n");
    EXPECT_EQ(linesOf(s.replies()).size(), 2u);
    EXPECT_EQ(s->clock.movesInControl, 0);
    EXPECT_EQ(s->clock.timeLeftMs, 300000);
    EXPECT_EQ(s->clock.movesPerControl, 40);
    EXPECT_EQ(s->clock.incrementMs, 12000);
    EXPECT_EQ(s->maxDepth, 1);
    EXPECT_FALSE(s->post);
    EXPECT_EQ(s->board.undoCount, 0);
}

// The front end keeps the engine for the next game: the moves of the last
// one must not count in the next game's control, which would give its first
// move the share of the last move of a control.
TEST(CommandLoop, MovesOfTheLastGameAreNotCountedInTheNextOne) {
    std::string input = std::string("setboard ") + INITIAL_FEN + "\nnopost\nsd 1\nlevel 40 5 0\n";
    for (int i = 0; i < 35; ++i) input += "go\nforce\n";
    Session before(input);
    EXPECT_EQ(before->clock.movesInControl, 35);
    Session s(input + "new\nlevel 10 0:05 0\n");
    EXPECT_EQ(s->clock.movesInControl, 0);
    EXPECT_EQ(s->clock.budgetMs(), 5000 / 11);
}

// "go" then "force" lets the engine make exactly one move for the side to move.
TEST(CommandLoop, MovesInControlCountsEngineMovesAndRestartsAtOne) {
    struct Case {
        const char* level;
        int engineMoves;
        int expected;
    };
    const Case cases[] = {
        {"level 3 5 0", 1, 1}, {"level 3 5 0", 2, 2}, {"level 3 5 0", 3, 1},
        {"level 3 5 0", 5, 1}, {"level 0 5 0", 5, 5}, {"level 1 5 0", 1, 1},
    };
    for (const Case& c : cases) {
        std::string input = std::string("setboard ") + INITIAL_FEN + "\nnopost\nsd 1\n" + c.level + "\n";
        for (int i = 0; i < c.engineMoves; ++i) input += "go\nforce\n";
        Session s(input);
        EXPECT_EQ(linesOf(s.replies()).size(), static_cast<std::size_t>(c.engineMoves)) << c.level;
        EXPECT_EQ(s->clock.movesInControl, c.expected) << c.level << " after " << c.engineMoves;
    }
    // "level" does not touch the count; a lowered control restarts it at the
    // next move.
    Session lowered(std::string("setboard ") + INITIAL_FEN + "\nnopost\nsd 1\ngo\nforce\ngo\nforce\nlevel 1 5 0\n");
    EXPECT_EQ(lowered->clock.movesInControl, 2);
    Session next(std::string("setboard ") + INITIAL_FEN +
                 "\nnopost\nsd 1\ngo\nforce\ngo\nforce\nlevel 1 5 0\ngo\nforce\n");
    EXPECT_EQ(next->clock.movesInControl, 1);
}

TEST(CommandLoop, EngineMovePlaysAndAnnounces) {
    // Mate in one for White at depth 2: the move is printed, made, and the
    // result follows it.
    Session s("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nnopost\nsd 2\ngo\n");
    EXPECT_EQ(s.replies(), "move a1a8\n1-0 {Black mated}\n");
    EXPECT_EQ(s->board.sideToMove, BLACK);
    EXPECT_EQ(s->board.undoCount, 1);
    // Black, mated, has no move: the engine stops playing.
    EXPECT_EQ(s->computerSide, WHITE);
    Session mated("setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\nnopost\nsd 2\ngo\ngo\n");
    EXPECT_EQ(mated.replies(), "move a1a8\n1-0 {Black mated}\n");
    EXPECT_EQ(mated->computerSide, EMPTY);
}

TEST(CommandLoop, EngineWithoutAMoveStopsPlayingOnBothPaths) {
    const char* positions[] = {
        "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 0 1",  // mated
        "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",                                  // stalemated
    };
    for (const char* fen : positions) {
        for (const char* limit : {"sd 3", "sd 0"}) {
            Session s(std::string("setboard ") + fen + "\nnopost\n" + limit + "\ngo\n");
            EXPECT_EQ(s.replies(), "") << fen << " " << limit;
            EXPECT_EQ(s->computerSide, EMPTY) << fen << " " << limit;
            EXPECT_EQ(s->board.undoCount, 0) << fen << " " << limit;
        }
    }
}

TEST(CommandLoop, UndoOutsideForceModeLetsTheEngineMoveAgain) {
    Session s("setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nnopost\nsd 2\ngo\nundo\n");
    const auto lines = linesOf(s.replies());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("move ", 0), 0u);
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(s->board.undoCount, 1);
    EXPECT_EQ(s->board.sideToMove, BLACK);
}

TEST(CommandLoop, HintSearchesOnTheClockAndLeavesTheGameAlone) {
    // sd 3 is set, yet the hint takes the timed path: without clock values
    // that is one iteration.
    const char* fen = "8/P6k/8/8/8/8/8/K7 w - - 0 1";
    Session s(std::string("setboard ") + fen + "\nsd 3\nhint\n");
    const auto lines = linesOf(s.replies());
    ASSERT_EQ(lines.size(), 2u) << s.replies();
    EXPECT_EQ(lines[0].rfind("1 ", 0), 0u) << lines[0];
    ASSERT_EQ(lines[1].rfind("Hint: ", 0), 0u) << lines[1];

    auto reference = std::make_unique<Board>();
    ASSERT_TRUE(setupFromFen(fen, *reference));
    EXPECT_EQ(std::memcmp(s->board.squarePiece, reference->squarePiece, sizeof reference->squarePiece), 0);
    EXPECT_EQ(std::memcmp(s->board.squareColor, reference->squareColor, sizeof reference->squareColor), 0);
    EXPECT_EQ(s->board.sideToMove, WHITE);
    EXPECT_EQ(s->board.undoCount, 0);
    EXPECT_EQ(s->board.searchPly, 0);
    EXPECT_EQ(s->computerSide, EMPTY);
    // The hinted move is a root move of the position.
    bool found = false;
    for (int i = 0; i < s->board.firstMove[1]; ++i) found |= s->board.moveStack[i].moveText() == lines[1].substr(6);
    EXPECT_TRUE(found) << lines[1];
}

// The search reorders the root moves it works on; after a hint the typed
// promotion letter must still find its piece.
TEST(CommandLoop, PromotionLettersAfterAHint) {
    const std::pair<const char*, int> cases[] = {
        {"a7a8n", KNIGHT}, {"a7a8b", BISHOP}, {"a7a8r", ROOK}, {"a7a8q", QUEEN}, {"a7a8x", QUEEN}, {"a7a8", QUEEN},
    };
    for (const auto& [move, piece] : cases) {
        for (const char* before : {"", "hint\n"}) {
            Session s(std::string("setboard 8/P6k/8/8/8/8/8/K7 w - - 0 1\nnopost\n") + before + move + "\n");
            EXPECT_EQ(s->board.squarePiece[0], piece) << before << move;
            EXPECT_EQ(s->board.squareColor[0], WHITE) << before << move;
            EXPECT_EQ(s->board.undoCount, 1) << before << move;
        }
    }
}

// Every man on the board is in its list and every list entry is on the board.
void expectListsMatchSquares(const Board& board) {
    int counted[2][6] = {};
    for (int s = 0; s < 64; ++s) {
        if (board.squarePiece[s] == EMPTY) {
            EXPECT_EQ(board.squareColor[s], EMPTY) << s;
            continue;
        }
        ASSERT_TRUE(board.squareColor[s] == WHITE || board.squareColor[s] == BLACK) << s;
        ++counted[board.squareColor[s]][board.squarePiece[s]];
    }
    for (int colour = 0; colour < 2; ++colour) {
        for (int type = 0; type < 6; ++type) {
            ASSERT_EQ(board.pieceLists.counts[colour][type], counted[colour][type]) << colour << type;
            for (int i = 0; i < counted[colour][type]; ++i) {
                const int square = board.pieceLists.squares[colour][type][i];
                ASSERT_TRUE(square >= 0 && square < 64);
                EXPECT_EQ(board.squarePiece[square], type);
                EXPECT_EQ(board.squareColor[square], colour);
            }
        }
    }
    EXPECT_EQ(board.pieceLists.counts[WHITE][KING], 1);
    EXPECT_EQ(board.pieceLists.counts[BLACK][KING], 1);
}

// Lines of every kind, made up at random (with a fixed seed), never crash
// the program or leave it inconsistent. Nothing here gives the engine a side
// to play, so no search runs.
TEST(CommandLoop, RandomLinesLeaveTheProgramConsistent) {
    std::mt19937 random(20260809);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto number = [&]() {
        static const char* samples[] = {"0", "-1", "40", "2147483647", "-2147483648", "99999999999", "0:30",
                                        "5:", "1.5", "0.001", "x", "", "-", "12:34:56"};
        return std::string(samples[pick(14)]);
    };
    const char* fenChars = "pnbrqkPNBRQK0123456789/ wWb-KQkqabcdefgh!\t";
    const std::size_t fenCharCount = std::strlen(fenChars);
    const char* valueCommands[] = {"level", "st", "sd", "time", "otim"};
    const char* plainCommands[] = {"xboard", "force", "undo", "remove", "post", "nopost", "protover 2",
                                   "white\nforce", "black\nforce", "new\nforce"};
    const char* unsafe[] = {"new", "white", "black", "go", "hint", "quit"};

    std::string input = "force\n";
    for (int i = 0; i < 6000; ++i) {
        std::string line;
        switch (pick(5)) {
            case 0:  // raw bytes, one line of them
                for (int n = pick(40); n > 0; --n) {
                    const char c = static_cast<char>(pick(256));
                    line += (c == '\n' || c == '\r') ? '?' : c;
                }
                for (const char* word : unsafe) {
                    if (line.rfind(word, 0) == 0) line[0] = 'X';
                }
                break;
            case 1:
                line = valueCommands[pick(5)];
                for (int n = pick(5); n > 0; --n) {
                    line += ' ';
                    line += number();
                }
                break;
            case 2:
                line = "setboard ";
                for (int n = pick(80); n > 0; --n) line += fenChars[pick(static_cast<int>(fenCharCount))];
                break;
            case 3:  // a move-shaped line
                line += static_cast<char>('a' + pick(9));
                line += static_cast<char>('1' + pick(9));
                line += static_cast<char>('a' + pick(9));
                line += static_cast<char>('1' + pick(9));
                if (pick(2)) line += "nbrqx"[pick(5)];
                break;
            default:
                line = plainCommands[pick(10)];
                break;
        }
        input += line + "\n";
    }
    input += std::string("force\nsetboard ") + INITIAL_FEN + "\ne2e4\n";

    Session s(input);
    expectListsMatchSquares(s->board);
    EXPECT_EQ(s->board.squarePiece[36], PAWN);
    EXPECT_EQ(s->board.sideToMove, BLACK);
    EXPECT_EQ(s->board.undoCount, 1);
    EXPECT_EQ(s->computerSide, EMPTY);
}

// A clock that the search's own work moves on: NODES_PER_MS nodes make a
// millisecond, whatever the machine, so a timed move takes the same time on
// every run. Each search starts its count afresh; the clock never goes back.
constexpr std::int64_t NODES_PER_MS = 100;
const Search* clockedSearch = nullptr;
std::int64_t nodesOfEarlierSearches = 0;
std::int64_t lastNodeCount = 0;
std::int64_t latestReading = 0;

std::int64_t workClock() {
    const std::int64_t nodes = clockedSearch->nodeCount;
    if (nodes < lastNodeCount) nodesOfEarlierSearches += lastNodeCount;
    lastNodeCount = nodes;
    latestReading = (nodesOfEarlierSearches + nodes) / NODES_PER_MS;
    return latestReading;
}

void useWorkClock(Game& game) {
    clockedSearch = &game.search;
    nodesOfEarlierSearches = lastNodeCount = latestReading = 0;
    game.search.clock = &workClock;
}

// One engine move on the clock of each case, from a middlegame out of the
// book: it must come well inside the time the move may have (the share is
// capped at half the clock, a fixed move time is used up to a margin), and
// the hard limit stops even the first iteration, and a fixed depth as well.
TEST(CommandLoop, NoTimedMoveTakesTheClock) {
    struct Case {
        const char* clock;
        std::int64_t mostMs;   // the move may not take longer
        std::int64_t leastMs;  // nor be much shorter than the clock allows
    };
    // The clock is read every 1024 nodes inside the tree: about 10 ms here.
    constexpr std::int64_t CHECK_STEP_MS = 1024 / NODES_PER_MS + 1;
    const Case cases[] = {
        {"level 1 0:03 0", 1500, 0},           // the whole clock on every move, uncapped
        {"level 0 1 2\ntime 80", 400, 0},      // an increment beyond the time left
        {"st 1", 1000 - 70, 1000 - 70},        // a second a move, all of it but the margin
        {"st 1\nsd 9", 1000 - 70, 0},          // a depth stops at the clock's hard limit too,
        {"level 0 0:03 0\nsd 9", 500, 0},      // a few budgets, at most a third of the clock
        {"time 5", 25, 0},                     // 50 ms left and no increment
        {"level 40 5 0", 300000 / 41, 0},      // a share well inside the clock: as ever
    };
    const char* middlegame = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        Session s(std::string("setboard ") + middlegame + "\npost\n" + c.clock + "\ngo\n", useWorkClock, "move ");
        const auto lines = linesOf(s.replies());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("move ", 0), 0u) << s.replies();
        EXPECT_LE(latestReading, c.mostMs + CHECK_STEP_MS);
        EXPECT_GE(latestReading, c.leastMs);
        EXPECT_EQ(s->board.undoCount, 1);
    }

    // A refused position takes no time at all and plays nothing.
    Session refused("setboard r2nNNNN/NNNNqb2/4pr2/2r5/KQP5/pppppppk/8/1RNBQ3 b - - 0 1\nst 1\ngo\n", useWorkClock);
    EXPECT_EQ(refused.replies(), "Bad FEN!\ntellusererror Illegal position\n");
    EXPECT_EQ(latestReading, 0);
}

// A game far longer than usual: the search still has room on the undo stack
// for its deepest line, so it searches to full depth and moves.
TEST(CommandLoop, LongGamesAreSearchedToFullDepth) {
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int plies : {498, 499, 600, 5000}) {
        SCOPED_TRACE(plies);
        std::string game = "force\n";
        for (int i = 0; i < plies; ++i) game += std::string(shuffle[i % 4]) + "\n";
        for (const char* limits : {"sd 2\n", "level 0 1 0\ntime 6000\n"}) {
            SCOPED_TRACE(limits);
            Session s(game + limits + "post\ngo\n", useWorkClock, "move ");
            // The game's own result lines stand before and after the move.
            const auto lines = linesOf(s.replies());
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                          return line.rfind("move ", 0) == 0;
                      }),
                      1);
            // The thinking lines of depths 1 and 2, each with a line.
            auto depthLine = [&](const std::string& prefix) {
                for (const std::string& line : lines)
                    if (line.rfind(prefix, 0) == 0 && std::count(line.begin(), line.end(), ' ') >= 4) return true;
                return false;
            };
            EXPECT_TRUE(depthLine("1 "));
            EXPECT_TRUE(depthLine("2 "));
            EXPECT_EQ(s->board.undoCount, plies + 1);
        }
    }
}

// The result lines, each after the move that ends the game.
TEST(CommandLoop, ResultLines) {
    struct Case {
        const char* input;
        const char* line;
    };
    const Case cases[] = {
        {"force\nf2f3\ne7e5\ng2g4\nd8h4\n", "0-1 {White mated}"},
        {"setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\na1a8\n", "1-0 {Black mated}"},
        {"setboard 7k/8/6K1/8/8/8/8/5Q2 w - - 0 1\nf1f7\n", "1/2-1/2 {Stalemate}"},
        {"force\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\ng1f3\ng8f6\nf3g1\nf6g8\n",
         "1/2-1/2 {Draw by repetition}"},
        {"setboard 4k3/8/8/8/8/8/3p4/4K3 w - - 0 1\ne1d2\n", "1/2-1/2 {Draw insufficient material}"},
    };
    for (const Case& c : cases) {
        Session s(c.input);
        EXPECT_EQ(s.replies(), std::string(c.line) + "\n") << c.input;
    }
}

// Outside a search and outside analysis the commands that reach them say
// nothing; "eval" shows the terms of the position.
TEST(CommandLoop, SearchCommandsOutsideASearchAreSilent) {
    Session s("?\n.\nexit\nnew\ne2e4\nforce\nexit\n?\n");
    const std::vector<std::string> replies = linesOf(s.replies());
    ASSERT_EQ(replies.size(), 1u) << s.replies();
    EXPECT_EQ(replies[0].rfind("move ", 0), 0u);

    Session e("eval\n");
    const std::vector<std::string> lines = linesOf(e.replies());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Total: 0 (White to move)");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("material", 0) == 0; }),
              1);
}

// The settings of the feature line, "memory" and "cores": what each sets, or
// the error it is answered with and nothing changed.
TEST(CommandLoop, SearchOptionsMemoryAndCores) {
    struct Case {
        const char* input;
        const char* reply;
        SearchKind kind;
        int hashMb, threads, multiPv;
    };
    constexpr SearchKind CLASSIC = SearchKind::CLASSIC;
    constexpr SearchKind STRONG = SearchKind::STRONG;
    const Case cases[] = {
        {"option Search=strong", "", STRONG, 16, 1, 1},
        {"option search=STRONG", "", STRONG, 16, 1, 1},
        {"option Search=strong\noption Search=classic", "", CLASSIC, 16, 1, 1},
        {"option Search=fast", "Error (Search is classic or strong): option Search=fast\n", CLASSIC, 16, 1, 1},
        {"option MultiPV=64", "", CLASSIC, 16, 1, 64},
        {"option multipv=3", "", CLASSIC, 16, 1, 3},
        {"option MultiPV=0", "Error (MultiPV is 1 to 64): option MultiPV=0\n", CLASSIC, 16, 1, 1},
        {"option MultiPV=65", "Error (MultiPV is 1 to 64): option MultiPV=65\n", CLASSIC, 16, 1, 1},
        {"option MultiPV=", "Error (MultiPV is 1 to 64): option MultiPV=\n", CLASSIC, 16, 1, 1},
        {"option Search", "Error (option needs NAME=VALUE): option Search\n", CLASSIC, 16, 1, 1},
        {"option", "Error (option needs NAME=VALUE): option\n", CLASSIC, 16, 1, 1},
        {"option Hash=64", "Error (no such option): option Hash=64\n", CLASSIC, 16, 1, 1},
        {"memory 256", "", CLASSIC, 256, 1, 1},
        {"memory 100000", "", CLASSIC, 4096, 1, 1},
        {"memory 0", "", CLASSIC, 1, 1, 1},
        {"memory x", "Unknown command: memory x\n", CLASSIC, 16, 1, 1},
        {"cores 4", "", CLASSIC, 16, 4, 1},
        {"cores 1000", "", CLASSIC, 16, 64, 1},
        {"cores -3", "", CLASSIC, 16, 1, 1},
        {"cores 4\nmemory 64\noption MultiPV=2\nnew", "", CLASSIC, 64, 4, 2},
    };
    for (const Case& c : cases) {
        Session s(std::string(c.input) + "\n");
        EXPECT_EQ(s.replies(), c.reply) << c.input;
        EXPECT_EQ(s->searchKind(), c.kind) << c.input;
        EXPECT_EQ(s->searchSettings().hashMb, c.hashMb) << c.input;
        EXPECT_EQ(s->searchSettings().threads, c.threads) << c.input;
        EXPECT_EQ(s->searchSettings().multiPv, c.multiPv) << c.input;
    }
}

// Sizes the command line gave stay whatever the front end sends for all its
// engines.
TEST(CommandLoop, CommandLineSizesOutlastMemoryAndCores) {
    Session s("memory 68\ncores 1\n", [](Game& game) {
        SearchSettings settings;
        settings.hashMb = 32;
        settings.threads = 4;
        game.configureSearch(settings);
        game.hashFixed = true;
        game.threadsFixed = true;
    });
    EXPECT_EQ(s->searchSettings().hashMb, 32);
    EXPECT_EQ(s->searchSettings().threads, 4);
}

// The classic search takes none of the settings: with all of them set it
// thinks and moves exactly as without.
TEST(CommandLoop, ClassicThinkingIsTheSameWithTheSearchSettings) {
    const std::string game = "new\noption Book=0\npost\nsd 4\nforce\ne2e4\ngo\n";
    auto thinking = [](const std::string& replies) {
        std::vector<std::string> lines = linesOf(replies);
        // The centiseconds vary with the machine.
        for (std::string& line : lines) {
            if (line.rfind("move ", 0) == 0) continue;
            const std::size_t second = line.find(' ', line.find(' ') + 1);
            const std::size_t third = line.find(' ', second + 1);
            if (second != std::string::npos && third != std::string::npos) line.erase(second, third - second);
        }
        return lines;
    };
    const std::vector<std::string> plain = thinking(Session(game, {}, "move ").replies());
    ASSERT_GE(plain.size(), 5u);
    EXPECT_EQ(thinking(Session("memory 256\ncores 4\noption MultiPV=3\n" + game, {}, "move ").replies()), plain);
}

}  // namespace
}  // namespace kestrova

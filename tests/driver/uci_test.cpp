// The UCI command table run in-process on string streams: options, the
// positions it sets up or refuses, the limits a "go" line comes to, the
// score and bestmove lines, and the switch from the first line.

#include "driver/uci.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "driver/session.h"
#include "search/strength.h"

namespace kestrova {
namespace {

// Serves as input and as expected output, so it has to match character for character what "d"
// prints for the start position.
constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Splits at LF only. A final newline adds no empty entry, while blank lines in the middle are
// kept, so whole outputs can be compared by position.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Searching backwards from position 0 can only match at the very start, so a prefix found later in
// the line does not count.
bool startsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// Keeps the order of the output and returns an empty list when nothing matches, so the tests can
// check the text, the number and the absence of replies with it.
std::vector<std::string> linesBeginning(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (startsWith(line, prefix)) found.push_back(line);
    }
    return found;
}

// Digits only, with one leading '-' allowed when sign is set. The length must exceed start, so
// neither an empty word nor a lone "-" passes: "-5" has size 2 against start 1, "-" has size 1
// against 1.
bool isNumber(const std::string& word, bool sign) {
    const std::size_t start = sign && !word.empty() && word[0] == '-' ? 1 : 0;
    return word.size() > start && std::all_of(word.begin() + static_cast<std::ptrdiff_t>(start), word.end(),
                                              [](char c) { return c >= '0' && c <= '9'; });
}

// "info depth D score cp|mate S nodes N nps X time T [pv M...]".
bool isInfoLine(const std::string& line) {
    // Splitting at white space means that the words and their order are checked, not the blanks
    // between them.
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    // The fixed part is twelve words, w[0] to w[11]. The size is tested first, since the later
    // operands index the vector without a check of their own. Only the score may be negative.
    if (w.size() < 12 || w[0] != "info" || w[1] != "depth" || !isNumber(w[2], false) || w[3] != "score" ||
        (w[4] != "cp" && w[4] != "mate") || !isNumber(w[5], true) || w[6] != "nodes" || !isNumber(w[7], false) ||
        w[8] != "nps" || !isNumber(w[9], false) || w[10] != "time" || !isNumber(w[11], false)) {
        return false;
    }
    // A line may end after the time, as it does for a mated root with no move to show. Once "pv"
    // is there, at least one move has to follow it.
    if (w.size() == 12) return true;
    if (w[12] != "pv" || w.size() == 13) return false;
    // Checks the shape of each move, from-square then to-square, with room for a fifth character
    // for a promotion. Whether the move is legal is not looked at.
    return std::all_of(w.begin() + 13, w.end(), [](const std::string& m) {
        return (m.size() == 4 || m.size() == 5) && m[0] >= 'a' && m[0] <= 'h' && m[1] >= '1' && m[1] <= '8' &&
               m[2] >= 'a' && m[2] <= 'h' && m[3] >= '1' && m[3] <= '8';
    });
}

// One UCI session over the given commands (the "uci" that chose the protocol
// already read); the book always takes its first candidate.
struct UciSession {
    // Members are built in this order: the reader is bound to the stream in and the Uci takes the
    // reader, out and *game, so all of these must come before uci. Destruction runs in reverse, so
    // uci goes while they still exist.
    std::istringstream in;
    std::ostringstream out;
    std::unique_ptr<Game> game = std::make_unique<Game>(std::make_unique<OpeningBook>([] { return 0.0; }));
    LineReader reader{in};
    std::unique_ptr<Uci> uci;

    // The whole session runs inside the constructor. By the time a test holds the object the input
    // has been worked through, and the test sees the final state of the game and the complete
    // output.
    explicit UciSession(const std::string& input) : in(input) {
        uci = std::make_unique<Uci>(reader, out, *game);
        uci->run();
    }

    // Everything after "uciok".
    std::vector<std::string> replies() const {
        // Drops the greeting, so that tests need not repeat the id and option lines. Without a
        // "uciok" the expectation fails but the test goes on; all lines are then returned, because
        // ok + 1 would step past the end.
        std::vector<std::string> lines = linesOf(out.str());
        const auto ok = std::find(lines.begin(), lines.end(), "uciok");
        EXPECT_NE(ok, lines.end());
        return ok == lines.end() ? lines : std::vector<std::string>(ok + 1, lines.end());
    }
};

TEST(UciCommands, IdentifiesAndSetsTheBookAndOverhead) {
    UciSession s(
        "isready\n"
        "setoption name OwnBook value true\n"
        "setoption name Move Overhead value 250\n"
        "setoption name ownbook value maybe\n"
        "setoption name move overhead value 5001\n"
        "setoption name Move Overhead value -1\n"
        "setoption name Hashes value 16\n"
        "setoption OwnBook\n"
        "debug on\n"
        "\n"
        "  isready  \n"
        "flip\n"
        "quit\n"
        "isready\n");
    const std::vector<std::string> expected = {
        "readyok",
        "info string OwnBook takes true or false, not 'maybe'",
        "info string Move Overhead takes 0 to 5000 ms, not '5001'",
        "info string Move Overhead takes 0 to 5000 ms, not '-1'",
        "info string no option named 'Hashes'",
        "info string setoption needs: setoption name <name> [value <value>]",
        "readyok",
        "info string unknown command: flip",
    };
    EXPECT_EQ(s.replies(), expected);
    EXPECT_TRUE(s.uci->ownBook);
    EXPECT_EQ(s.uci->moveOverheadMs, 250);
    const std::vector<std::string> hello = linesOf(s.out.str());
    ASSERT_GE(hello.size(), 14u);
    EXPECT_EQ(hello[0], "id name Kestrova 0.6.1");
    EXPECT_EQ(hello[13], "uciok");
}

// The strength options reach the Game before "readyok" (switching them
// resizes the hash, which "go" once did on the clock), or, set during a
// search, once it has ended.
TEST(UciCommands, StrengthOptionsReachTheGameBeforeReadyok) {
    constexpr std::size_t MB = 1024 * 1024;
    struct Case {
        const char* commands;
        bool limited;
        int elo;
        std::size_t hashBytes;
    };
    const Case cases[] = {
        {"setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1234", true, 1234, 16 * MB},
        {"setoption name UCI_LimitStrength value true\nsetoption name UCI_LimitStrength value false", false,
         StrengthLevel::DEFAULT_ELO, 64 * MB},
        {"setoption name UCI_Elo value 999", false, StrengthLevel::DEFAULT_ELO, 64 * MB},
        {"go infinite\nsetoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1700\nstop", true,
         1700, 16 * MB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        // The strong search with a 64 MB hash: the limited one takes 16 MB of it.
        UciSession s("setoption name Search value strong\nsetoption name Hash value 64\nposition startpos\n" +
                     std::string(c.commands) + "\nisready\n");
        EXPECT_EQ(s.replies().back(), "readyok");
        EXPECT_EQ(s.game->strengthLimited(), c.limited);
        EXPECT_EQ(s.game->elo(), c.elo);
        EXPECT_EQ(s.game->strongObject->table().bytes(), c.hashBytes);
    }
    UciSession played(
        "setoption name UCI_LimitStrength value true\n"
        "go depth 2\n"
        "isready\n");
    EXPECT_EQ(linesBeginning(played.replies(), "bestmove").size(), 1u);
}

// The search's options: names and words without case, values within their
// ranges or refused with the setting left as it was.
TEST(UciCommands, SearchOptionsAreTakenOrRefused) {
    struct Case {
        const char* commands;
        const char* said;  // the info line, or "" for none
        SearchKind kind;
        int hashMb, threads, multiPv;
    };
    constexpr SearchKind CLASSIC = SearchKind::CLASSIC;
    constexpr SearchKind STRONG = SearchKind::STRONG;
    // Every case runs in a session of its own, so the values expected after a refusal are the
    // defaults: classic, 16, 1 and 1. The ranges are tried at their ends and one step outside,
    // such as 4096 and 4097 for Hash. "Clear Hash" takes any case, a double blank and a needless
    // value, all without a reply.
    const Case cases[] = {
        {"setoption name Search value strong", "", STRONG, 16, 1, 1},
        {"setoption name search value Strong", "", STRONG, 16, 1, 1},
        {"setoption name Search value strong\nsetoption name Search value classic", "", CLASSIC, 16, 1, 1},
        {"setoption name Search value best", "info string Search takes classic or strong, not 'best'", CLASSIC, 16,
         1, 1},
        {"setoption name Hash value 1", "", CLASSIC, 1, 1, 1},
        {"setoption name HASH value 4096", "", CLASSIC, 4096, 1, 1},
        {"setoption name Hash value 0", "info string Hash takes 1 to 4096, not '0'", CLASSIC, 16, 1, 1},
        {"setoption name Hash value 4097", "info string Hash takes 1 to 4096, not '4097'", CLASSIC, 16, 1, 1},
        {"setoption name Hash", "info string Hash takes 1 to 4096, not ''", CLASSIC, 16, 1, 1},
        {"setoption name threads value 64", "", CLASSIC, 16, 64, 1},
        {"setoption name Threads value 65", "info string Threads takes 1 to 64, not '65'", CLASSIC, 16, 1, 1},
        {"setoption name Threads value 2x", "info string Threads takes 1 to 64, not '2x'", CLASSIC, 16, 1, 1},
        {"setoption name multipv value 64", "", CLASSIC, 16, 1, 64},
        {"setoption name MultiPV value -1", "info string MultiPV takes 1 to 64, not '-1'", CLASSIC, 16, 1, 1},
        {"setoption name clear hash", "", CLASSIC, 16, 1, 1},
        {"setoption name Clear  Hash value now", "", CLASSIC, 16, 1, 1},
        {"setoption name Clear Hashes", "info string no option named 'Clear Hashes'", CLASSIC, 16, 1, 1},
        // Set during a search: they reach the search once it has ended.
        {"setoption name Search value strong\ngo infinite\nsetoption name Threads value 3\n"
         "setoption name Hash value 32\nstop\nisready",
         "", STRONG, 32, 3, 1},
    };
    for (const Case& c : cases) {
        UciSession s(std::string(c.commands) + "\nposition startpos\n");
        const std::vector<std::string> said = linesBeginning(s.replies(), "info string");
        // Compares the complete list of info lines: an accepted option must say nothing at all,
        // and a refused one exactly one line.
        EXPECT_EQ(said, std::string(c.said).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said})
            << c.commands;
        EXPECT_EQ(s.game->searchKind(), c.kind) << c.commands;
        EXPECT_EQ(s.game->searchSettings().hashMb, c.hashMb) << c.commands;
        EXPECT_EQ(s.game->searchSettings().threads, c.threads) << c.commands;
        EXPECT_EQ(s.game->searchSettings().multiPv, c.multiPv) << c.commands;
    }
}

// The classic search takes none of them: with all of them set it posts and
// chooses exactly as without.
TEST(UciCommands, ClassicOutputIsTheSameWithTheSearchOptions) {
    // The "position" after "go" waits for the search to end.
    const std::string search = "position startpos moves e2e4\ngo depth 5\nposition startpos\n";
    // Cuts from " nps " up to " pv ", or to the end of the line without a pv, which removes speed
    // and time together because they stand side by side. "nodes 20 nps 900 time 3 pv e7e5" becomes
    // "nodes 20 pv e7e5"; node counts stay in and must agree.
    auto withoutSpeed = [](std::vector<std::string> lines) {
        for (std::string& line : lines) {
            const std::size_t nps = line.find(" nps ");
            const std::size_t pv = line.find(" pv ");
            if (nps != std::string::npos) line.erase(nps, (pv == std::string::npos ? line.size() : pv) - nps);
        }
        return lines;
    };
    const std::vector<std::string> plain = withoutSpeed(UciSession(search).replies());
    // Five depths with a line each, and the bestmove. Asserting the number keeps the comparison
    // below from passing on two outputs that are both empty.
    ASSERT_EQ(plain.size(), 6u);
    // The four option lines are accepted silently, so the whole reply lists can be compared
    // without first removing anything the options said.
    const std::vector<std::string> set = withoutSpeed(
        UciSession("setoption name Hash value 64\nsetoption name Threads value 4\nsetoption name MultiPV value 3\n"
                   "setoption name Clear Hash\n" +
                   search)
            .replies());
    EXPECT_EQ(set, plain);
}

// The position after each command as "d" shows it, and what was said.
TEST(UciCommands, PositionsAreSetUpOrTheLastValidOneStays) {
    struct Case {
        const char* commands;
        const char* fen;
        const char* said;  // the info line, or "" for none
    };
    // A session begins at the start position, so START_FEN is what stays when the first command is
    // refused. A bad FEN changes nothing, whereas a bad move keeps the moves before it and drops
    // those after: with "e2e4 e7e5 e1e3 e8e7 d2d4" the board stands after e7e5. A double pawn push
    // always sets the en-passant field, as d2d4 gives d3.
    const Case cases[] = {
        {"position startpos", START_FEN, ""},
        {"position startpos moves e2e4 e7e5 g1f3", "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2", ""},
        {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 40 moves a7a8n e8d7", "N7/3k4/8/8/8/8/8/4K3 w - - 1 41", ""},
        // The FEN's move number counts on; the halfmove clock is the engine's
        // own count, which the set-up starts at 0.
        {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 3 7 moves e1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 7", ""},
        // A refused FEN: the position before it stays.
        {"position startpos moves d2d4\nposition fen 8/8/8/8/8/8/8/8 w - - 0 1",
         "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1",
         "info string FEN refused (each side needs exactly one king): 8/8/8/8/8/8/8/8 w - - 0 1; the position is "
         "unchanged"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1\nposition fen 4k3/8/8/8/8/8/8/r3K3 b - - 0 1",
         "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
         "info string FEN refused (the side not to move is in check): 4k3/8/8/8/8/8/8/r3K3 b - - 0 1; the "
         "position is unchanged"},
        {"position fen P3k3/8/8/8/8/8/8/4K3 w - - 0 1", START_FEN,
         "info string FEN refused (a pawn stands on a back rank): P3k3/8/8/8/8/8/8/4K3 w - - 0 1; the position is "
         "unchanged"},
        {"position fen rnbqkbnr/pppppppp", START_FEN,
         "info string FEN refused (the placement of the men is incomplete or leaves the board): "
         "rnbqkbnr/pppppppp; the position is unchanged"},
        // A move that cannot be played: the moves before it stand.
        {"position startpos moves e2e4 e7e5 e1e3 e8e7 d2d4",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
         "info string illegal move e1e3 (no such move in the position); the position is the one before it"},
        {"position fen 4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1 moves e2d3", "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1",
         "info string illegal move e2d3 (it leaves the king in check); the position is the one before it"},
        {"position startpos moves 0000", START_FEN,
         "info string illegal move 0000 (no such move in the position); the position is the one before it"},
        // Words that are no position.
        {"position startpos moves e2e4\nposition", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "info string position needs startpos or fen; the position is unchanged"},
        {"position startpos e2e4", START_FEN, "info string position: 'e2e4' is not 'moves'; the rest is ignored"},
        // Malformed fields are refused (a nine-square row was once taken with
        // its ninth man dropped, side "x" gave Black the move).
        {"position fen 4k3/8/8/8/8/8/8/4K3R w - - 0 1", START_FEN,
         "info string FEN refused (a row describes more than eight squares): 4k3/8/8/8/8/8/8/4K3R w - - 0 1; the "
         "position is unchanged"},
        {"position fen 4k3/8/8/8/8/8/4P3/4K3 x - - 0 1", START_FEN,
         "info string FEN refused (the side to move is neither w nor b): 4k3/8/8/8/8/8/4P3/4K3 x - - 0 1; the "
         "position is unchanged"},
        {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - z9 0 1", START_FEN,
         "info string FEN refused (the en-passant field is neither - nor a square): 4k3/8/8/8/8/8/4P3/4K3 w - z9 0 "
         "1; the position is unchanged"},
        // Tabs and runs of blanks part the fields; the counters may be left out.
        {"position fen\t4k3/8/8/8/8/8/4P3/4K3  b\t-  -", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", ""},
        // A square off the board is no move ("i2" was once read as a1).
        {"position startpos moves a2a4 a7a5 i2a3", "rnbqkbnr/1ppppppp/8/p7/P7/8/1PPPPPPP/RNBQKBNR w KQkq a6 0 2",
         "info string illegal move i2a3 (no such move in the position); the position is the one before it"},
    };
    for (const Case& c : cases) {
        // The added "d" prints the position that the commands left, so the board is checked
        // through the output and not through the Game.
        UciSession s(std::string(c.commands) + "\nd\n");
        const std::vector<std::string> replies = s.replies();
        const std::vector<std::string> said = linesBeginning(replies, "info string");
        EXPECT_EQ(said, std::string(c.said).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said})
            << c.commands;
        // Comparing with a list of one also checks that "d" printed its FEN line exactly once.
        EXPECT_EQ(linesBeginning(replies, "Fen: "), std::vector<std::string>{std::string("Fen: ") + c.fen})
            << c.commands;
    }
}

// After a refused position the front end's game is not the engine's: "go"
// names the refusal and answers "bestmove 0000" (an endless search once it
// is stopped) until a position is accepted. It once searched the last valid
// position and answered with a move the front end's game did not have.
TEST(UciCommands, NoMoveForAPositionThatWasRefused) {
    const std::string castled = "position startpos moves e2e4 e7e5 g1f3 g8f6 e1h1";
    const std::string why = "info string no search: the last position was refused (";
    struct Case {
        std::string commands;
        std::vector<std::string> said;  // the info strings after the position's own
        bool searched;
    };
    const Case cases[] = {
        {castled + "\ngo depth 3", {why + "illegal move e1h1 (no such move in the position))"}, false},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1\ngo depth 3",
         {why + "FEN refused (each side needs exactly one king): 8/8/8/8/8/8/8/8 w - - 0 1)"}, false},
        {"position startpos e2e4\ngo depth 3", {why + "position: 'e2e4' is not 'moves')"}, false},
        {"position\ngo depth 3", {why + "position needs startpos or fen)"}, false},
        {castled + "\ngo infinite\nstop", {why + "illegal move e1h1 (no such move in the position))"}, false},
        {castled + "\ngo ponder\nponderhit", {why + "illegal move e1h1 (no such move in the position))"}, false},
        {castled + "\nucinewgame\ngo depth 1", {why + "illegal move e1h1 (no such move in the position))"},
         false},
        // Searched again once a position is accepted.
        {castled + "\nposition startpos moves e2e4\ngo depth 3", {}, true},
        {"position fen 8/8/8/8/8/8/8/8 w - - 0 1\nposition fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\ngo depth 3", {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        UciSession s(c.commands + "\n");
        const std::vector<std::string> replies = s.replies();
        std::vector<std::string> said = linesBeginning(replies, "info string");
        // The refusal itself is named when the position comes.
        ASSERT_FALSE(said.empty());
        said.erase(said.begin());
        EXPECT_EQ(said, c.said);
        const std::vector<std::string> answers = linesBeginning(replies, "bestmove");
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0] == "bestmove 0000", !c.searched) << answers[0];
        EXPECT_EQ(linesBeginning(replies, "info depth").empty(), !c.searched);
    }
}

TEST(UciCommands, AnyGameTheUndoStackHoldsIsSetUp) {
    // Knights out and back: every position of the game repeats the start.
    auto shuffles = [](int times) {
        std::string moves;
        for (int i = 0; i < times; ++i) moves += " g1f3 g8f6 f3g1 f6g8";
        return moves;
    };
    // Too deep in the undo stack to search (the search evaluates such a
    // root), but it still names a move.
    const int played = MAX_GAME_PLIES - 40;
    UciSession s("position startpos moves" + shuffles(played / 4) + "\nd\ngo depth 2\n");
    const std::vector<std::string> replies = s.replies();
    EXPECT_TRUE(linesBeginning(replies, "info string").empty());
    EXPECT_EQ(s.game->board.undoCount, played);
    const std::string counters = std::to_string(played) + " " + std::to_string(played / 2 + 1);
    EXPECT_EQ(linesBeginning(replies, "Fen: "),
              std::vector<std::string>{"Fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - " + counters});
    const std::vector<std::string> answer = linesBeginning(replies, "bestmove");
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_NE(answer[0], "bestmove 0000");

    // The longest game: every search still names a legal move (all three
    // once answered "bestmove 0000"); one move more is refused, and said why.
    const std::string longest = "position startpos moves" + shuffles(MAX_GAME_PLIES / 4);
    for (const char* search : {"setoption name Search value classic", "setoption name Search value strong",
                               "setoption name UCI_LimitStrength value true"}) {
        SCOPED_TRACE(search);
        UciSession full(std::string(search) + "\n" + longest + "\ngo depth 2\n");
        EXPECT_EQ(full.game->board.undoCount, MAX_GAME_PLIES);
        const std::vector<std::string> answer = linesBeginning(full.replies(), "bestmove");
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_NE(answer[0], "bestmove 0000");
    }
    UciSession full(longest + " g1f3\n");
    EXPECT_EQ(full.game->board.undoCount, MAX_GAME_PLIES);
    EXPECT_EQ(linesBeginning(full.replies(), "info string"),
              std::vector<std::string>{
                  "info string illegal move g1f3 (the game is longer than the engine holds); the position is the one "
                  "before it"});
}

TEST(UciCommands, GoLinesComeToTheseLimits) {
    struct Case {
        const char* words;
        int side;
        std::int64_t budget, hardLimit;
        int depth;
        std::int64_t nodes;
        bool infinite, ponder, hold;
        int complaints;
    };
    constexpr std::int64_t NONE = SearchLimits::NO_LIMIT;
    const Case cases[] = {
        // The clock after the 30 ms overhead, a thirtieth of it, capped by
        // the hard limit's rules; the side to move's clock and increment.
        {"wtime 60000 btime 30000", WHITE, 1999, 9995, 0, 0, false, false, false, 0},
        {"wtime 60000 btime 30000", BLACK, 999, 4995, 0, 0, false, false, false, 0},
        {"wtime 60000 btime 30000 winc 1000 binc 0", WHITE, 2965, 14825, 0, 0, false, false, false, 0},
        {"btime 30000 wtime 60000 winc 1000 binc 500", BLACK, 1482, 7410, 0, 0, false, false, false, 0},
        {"wtime 60000 movestogo 20", WHITE, 2998, 14990, 0, 0, false, false, false, 0},
        {"wtime 60000 movestogo 1", WHITE, 29985, 29985, 0, 0, false, false, false, 0},
        {"wtime 100", WHITE, 2, 10, 0, 0, false, false, false, 0},
        {"wtime 10", WHITE, 0, 0, 0, 0, false, false, false, 0},
        // Only the other side's clock: it stands for both.
        {"wtime 3000", BLACK, 99, 495, 0, 0, false, false, false, 0},
        // A move time less the overhead and the margin (a twentieth, at
        // least 50 ms, and 20 ms), all of it searched.
        {"movetime 500", WHITE, 400, 400, 0, 0, false, false, false, 0},
        {"movetime 5000", WHITE, 4700, 4700, 0, 0, false, false, false, 0},
        {"movetime 10 wtime 60000", WHITE, 1, 1, 0, 0, false, false, false, 0},
        // Values far out of range neither wrap nor overflow.
        {"movetime 9223372036854775807", WHITE, 2040109415, 2040109415, 0, 0, false, false, false, 0},
        {"movetime -9223372036854775808", WHITE, 1, 1, 0, 0, false, false, false, 0},
        {"wtime -9223372036854775808 winc -5", WHITE, 0, 0, 0, 0, false, false, false, 0},
        // Fixed depth, nodes, none at all.
        {"depth 6", WHITE, 0, NONE, 6, 0, false, false, false, 0},
        {"depth 6 wtime 60000", WHITE, 1999, 9995, 6, 0, false, false, false, 0},
        {"nodes 5000", WHITE, 0, NONE, 0, 5000, true, false, false, 0},
        {"", WHITE, 0, NONE, 0, 0, true, false, false, 0},
        {"infinite", WHITE, 0, NONE, 0, 0, true, false, true, 0},
        {"ponder wtime 1000 btime 1000", WHITE, 32, 160, 0, 0, false, true, true, 0},
        // Words it does not take are named and passed over.
        {"searchmoves e2e4 depth 3", WHITE, 0, NONE, 3, 0, false, false, false, 2},
        {"nodes 5000 depth 3 movestogo x", WHITE, 0, NONE, 3, 5000, false, false, false, 1},
        // A malformed or zero limit is named and taken as absent, a depth
        // below 1 as depth 1; with no limit left to use the search is of
        // depth 1, never one without end (which "depth 0" and "wtime abc"
        // once were, waiting for a "stop" the front end never sends).
        {"depth 0", WHITE, 0, NONE, 1, 0, false, false, false, 1},
        {"depth -3 wtime 60000", WHITE, 1999, 9995, 1, 0, false, false, false, 1},
        {"depth x", WHITE, 0, NONE, 1, 0, false, false, false, 2},
        {"wtime abc", WHITE, 0, NONE, 1, 0, false, false, false, 2},
        {"wtime", WHITE, 0, NONE, 1, 0, false, false, false, 2},
        {"wtime abc btime 3000", WHITE, 99, 495, 0, 0, false, false, false, 1},
        {"nodes 0", WHITE, 0, NONE, 1, 0, false, false, false, 2},
        {"nodes -5 depth 4", WHITE, 0, NONE, 4, 0, false, false, false, 1},
        {"winc 100", WHITE, 0, NONE, 1, 0, false, false, false, 1},
        {"infinite nodes x", WHITE, 0, NONE, 0, 0, true, false, true, 1},
    };
    UciSession s("");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.words) + (c.side == WHITE ? " (white)" : " (black)"));
        s.game->handMoveTo(c.side);
        std::vector<std::string> words;
        std::istringstream in(c.words);
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<std::string_view> views(words.begin(), words.end());
        const Uci::Go go = s.uci->parseGo(views.data(), views.size());
        EXPECT_EQ(go.limits.budgetMs, c.budget);
        EXPECT_EQ(go.limits.hardLimitMs, c.hardLimit);
        EXPECT_EQ(go.limits.depth, c.depth);
        EXPECT_EQ(go.limits.nodes, c.nodes);
        EXPECT_EQ(go.limits.infinite, c.infinite);
        EXPECT_EQ(go.limits.fixedMoveTime, std::string_view(c.words).starts_with("movetime"));
        EXPECT_EQ(go.limits.ponder, c.ponder);
        EXPECT_EQ(go.holdForStop, c.hold);
        EXPECT_TRUE(go.limits.keepUnfinishedBest);
        EXPECT_EQ(static_cast<int>(go.complaints.size()), c.complaints);
    }
}

// The side to move's clock goes to the search as well, less the move
// overhead, for the strong search to plan its own time within the limits.
TEST(UciCommands, GoPassesTheClockLessTheOverhead) {
    struct Case {
        const char* words;
        int side;
        std::int64_t timeLeft, increment;
        int movesToGo;
    };
    const Case cases[] = {
        {"wtime 60000 btime 30000 winc 1000 binc 500", BLACK, 29750, 500, 0},
        {"wtime 60000 movestogo 20", WHITE, 59750, 0, 20},
        {"depth 6 wtime 60000 winc 100", WHITE, 59750, 100, 0},
        {"ponder wtime 1000 btime 1000", WHITE, 750, 0, 0},
        {"wtime 100", WHITE, 1, 0, 0},
        {"movetime 500 wtime 60000", WHITE, 0, 0, 0},
        {"infinite", WHITE, 0, 0, 0},
        {"nodes 5000", WHITE, 0, 0, 0},
    };
    UciSession s("setoption name Move Overhead value 250\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        s.game->handMoveTo(c.side);
        std::vector<std::string> words;
        std::istringstream in(c.words);
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<std::string_view> views(words.begin(), words.end());
        const Uci::Go go = s.uci->parseGo(views.data(), views.size());
        EXPECT_EQ(go.limits.clock.timeLeftMs, c.timeLeft);
        EXPECT_EQ(go.limits.clock.incrementMs, c.increment);
        EXPECT_EQ(go.limits.clock.movesToGo, c.movesToGo);
    }
}

// With the strong search "searchmoves" takes the legal moves named up to the
// next word, and "mate" its number of moves; the classic search takes neither.
TEST(UciCommands, SearchmovesAndMateGoToTheStrongSearch) {
    struct Case {
        const char* fen;
        const char* words;
        std::vector<std::string> searchMoves;
        int mate, depth, complaints;
    };
    // The bishop on e2 shields its king from the rook on e7, so e2d3 fits the way a bishop moves
    // but is illegal. The king move e1d1 remains legal, and the list keeps it.
    const char* pinned = "4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1";
    const char* promoting = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";
    // A move that is not legal costs one complaint and the list goes on: "e2e5 e2e4" keeps e2e4. A
    // list that ends up empty is itself a complaint, also when "infinite" closes it at once.
    // Without a letter a7a8 becomes the queen promotion. For "mate", 0 and "x" are refused and the
    // limit stays 0, but a following "depth 4" is still read.
    const Case cases[] = {
        {START_FEN, "searchmoves e2e4 d2d4 depth 3", {"e2e4", "d2d4"}, 0, 3, 0},
        {START_FEN, "depth 2 searchmoves g1f3", {"g1f3"}, 0, 2, 0},
        {START_FEN, "searchmoves e2e5 e2e4", {"e2e4"}, 0, 0, 1},
        {START_FEN, "searchmoves", {}, 0, 0, 1},
        {START_FEN, "searchmoves infinite", {}, 0, 0, 1},
        {pinned, "searchmoves e2d3 e1d1", {"e1d1"}, 0, 0, 1},
        {promoting, "searchmoves a7a8n a7a8", {"a7a8n", "a7a8q"}, 0, 0, 0},
        {START_FEN, "mate 3", {}, 3, 0, 0},
        {START_FEN, "mate 0", {}, 0, 0, 1},
        {START_FEN, "mate x depth 4", {}, 0, 4, 1},
    };
    // The search kind is chosen once and holds for all cases, since setPosition below changes the
    // board and not the options.
    UciSession s("setoption name Search value strong\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // Has to come before parseGo, which checks the named moves against the position on the
        // board. An assertion, because the rest of the case would mean nothing on another
        // position.
        ASSERT_TRUE(s.game->setPosition(c.fen));
        std::vector<std::string> words;
        std::istringstream in(c.words);
        for (std::string w; in >> w;) words.push_back(w);
        std::vector<std::string_view> views(words.begin(), words.end());
        const Uci::Go go = s.uci->parseGo(views.data(), views.size());
        std::vector<std::string> moves;
        // Only the first searchMoveCount entries are read. Turning them back into text also shows
        // which promotion piece was chosen.
        for (int i = 0; i < go.limits.searchMoveCount; ++i) moves.push_back(go.limits.searchMoves[i].moveText());
        EXPECT_EQ(moves, c.searchMoves);
        EXPECT_EQ(go.limits.mate, c.mate);
        EXPECT_EQ(go.limits.depth, c.depth);
        EXPECT_EQ(static_cast<int>(go.complaints.size()), c.complaints);
    }

    // The classic search does not take the argument together with its word, so "mate 2" gives two
    // complaints, one for each word, in the order of the line.
    UciSession classic("");
    const std::string_view words[] = {"mate", "2", "searchmoves", "e2e4"};
    const Uci::Go go = classic.uci->parseGo(words, 4);
    EXPECT_EQ(go.limits.mate, 0);
    EXPECT_EQ(go.limits.searchMoveCount, 0);
    EXPECT_EQ(go.complaints, (std::vector<std::string>{"go: mate is not supported, ignored", "go: '2' ignored",
                                                        "go: searchmoves is not supported, ignored",
                                                        "go: 'e2e4' ignored"}));
}

TEST(UciCommands, ScoresInCentipawnsOrMovesToMate) {
    // The first position is a mate in one for White, the side to move, hence "mate 1". In the
    // second Black is to move and gets mated, so the sign is negative; depth 1 does not reach the
    // mate and still shows centipawns. In the third White is already mated.
    UciSession s(
        "position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1\ngo depth 2\n"
        "position fen k7/8/1K6/8/8/8/8/7R b - - 0 1\ngo depth 3\n"
        "position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3\ngo depth 1\n");
    // Speed and time vary with the machine: they are left out.
    const std::vector<std::string> expected = {
        "info depth 1 score mate 1 nodes 18 pv a1a8",
        "info depth 2 score mate 1 nodes 55 pv a1a8",
        "bestmove a1a8",
        "info depth 1 score cp -668 nodes 2 pv a8b8",
        "info depth 2 score mate -1 nodes 23 pv a8b8 h1h8",
        "info depth 3 score mate -1 nodes 62 pv a8b8 h1h8",
        "bestmove a8b8 ponder h1h8",
        // Mated: no move at all.
        "info depth 1 score mate 0 nodes 1",
        "bestmove 0000",
    };
    std::vector<std::string> replies = s.replies();
    // The shape of each line is checked before the cut, because isInfoLine asks for the speed and
    // time that are removed afterwards.
    for (std::string& line : replies) {
        if (startsWith(line, "info")) {
            EXPECT_TRUE(isInfoLine(line)) << line;
        }
        const std::size_t nps = line.find(" nps ");
        const std::size_t pv = line.find(" pv ");
        if (nps != std::string::npos) line.erase(nps, (pv == std::string::npos ? line.size() : pv) - nps);
    }
    EXPECT_EQ(replies, expected);
}

TEST(UciCommands, OneBestmoveForEveryGo) {
    // Seven "go" lines, seven answers. The second "stop" finds no search and adds none, "position"
    // ends the infinite search before it, "ponderhit" does not answer separately, and the end of
    // the input brings out the move of the last "go infinite".
    UciSession s(
        "position startpos\n"
        "go depth 2\ngo depth 3\ngo infinite\nstop\nstop\ngo nodes 2000\n"
        "go infinite\nposition startpos moves e2e4\ngo ponder\nisready\nponderhit\nstop\n"
        "go infinite\n");
    EXPECT_EQ(linesBeginning(s.replies(), "bestmove").size(), 7u);
}

TEST(UciCommands, OwnBookAnswersFromTheStartPositionOnly) {
    const std::string book = "setoption name OwnBook value true\n";
    struct Case {
        std::string commands;
        bool fromBook;
    };
    // Each case after the first changes one condition: the option is off, the same start position
    // comes as a FEN, or the search is infinite. Any one of them is enough to make the engine
    // search.
    const Case cases[] = {
        {book + "position startpos moves e2e4\ngo depth 3\n", true},
        {"position startpos moves e2e4\ngo depth 3\n", false},
        {book + "position fen " + START_FEN + "\ngo depth 3\n", false},
        {book + "position startpos\ngo infinite\nstop\n", false},
    };
    for (const Case& c : cases) {
        UciSession s(c.commands);
        const std::vector<std::string> replies = s.replies();
        // A book move comes without a search, so the absence of "info depth" lines is what tells
        // it apart. The bestmove line is required either way.
        EXPECT_EQ(linesBeginning(replies, "info depth").empty(), c.fromBook) << c.commands;
        EXPECT_EQ(linesBeginning(replies, "bestmove").size(), 1u) << c.commands;
    }
}

TEST(UciCommands, UcinewgameStartsTheTimePredictionsAfresh) {
    // The first session shows that a search on the clock does set the flag for depth 1. Without it
    // the check on the fresh session could pass simply because nothing had ever been recorded.
    UciSession timed("position startpos\ngo wtime 2000\n");
    EXPECT_TRUE(timed.game->search.depthTimed[1]);
    // No "stop" is needed between "go" and "ucinewgame". The "d" afterwards shows that the board
    // is at the start position as well.
    UciSession fresh("position startpos\ngo wtime 2000\nucinewgame\nd\n");
    EXPECT_FALSE(fresh.game->search.depthTimed[1]);
    EXPECT_EQ(linesBeginning(fresh.replies(), "Fen: "), std::vector<std::string>{std::string("Fen: ") + START_FEN});
    // "position" alone keeps them: it is the same game.
    UciSession kept("position startpos\ngo wtime 2000\nposition startpos moves e2e4\n");
    EXPECT_TRUE(kept.game->search.depthTimed[1]);
}

TEST(UciCommands, EvalShowsEveryTermForBothColours) {
    UciSession s("position startpos moves e2e4\neval\n");
    const std::vector<std::string> replies = s.replies();
    // Each name has to begin exactly one line, so a term left out or listed twice fails. The trace
    // in the loop's expectation names the term concerned.
    for (const char* term : {"material", "piece-square", "pawn structure", "king shelter", "rooks", "mobility",
                             "bishop pair", "sum"}) {
        EXPECT_EQ(linesBeginning(replies, term).size(), 1u) << term;
    }
    EXPECT_EQ(linesBeginning(replies, "Total: ").size(), 1u);
}

TEST(ProtocolChoice, UciOnlyAsTheFirstLine) {
    // The banner is printed whichever protocol is chosen and comes before any reply. It holds the
    // version text, which has to be kept in step with the program's, as does the id line expected
    // further up.
    const std::string banner =
        "\nKestrova\nVersion 0.6.1  Build 250809\nCopyright (C) 2026 The Kestrova developers\nAll rights reserved.\n\n";
    struct Case {
        const char* input;
        bool uci;
    };
    // The first line with a word in it must be "uci" and nothing more once the blanks around it
    // are gone: "ucinewgame" and "uci x" both lead to XBoard. A "uci" after "xboard" comes too
    // late to switch.
    const Case cases[] = {{"uci\nquit\n", true}, {"uci\r\nisready\r\n", true}, {" uci \nquit\n", true},
                          {"xboard\nuci\nquit\n", false}, {"ucinewgame\n", false}, {"uci x\n", false},
                          // The first line with a word in it chooses (a blank line once chose XBoard).
                          {"\nuci\nquit\n", true}, {" \t\r\n\nuci\nquit\n", true}, {"\n\nxboard\n", false}};
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        std::ostringstream out;
        Game game;
        runSession(in, out, game);
        const std::string text = out.str();
        ASSERT_EQ(text.substr(0, banner.size()), banner) << c.input;
        EXPECT_EQ(text.find("uciok") != std::string::npos, c.uci) << c.input;
        // Every XBoard case contains a line that XBoard does not know, so this reply proves which
        // loop ran. The search is case-sensitive, so UCI's own "unknown command" in small letters
        // would not match it.
        EXPECT_EQ(text.find("Unknown command") != std::string::npos, !c.uci) << c.input;
    }
}

// Blank lines before an XBoard command are answered as XBoard answers any
// blank line.
TEST(ProtocolChoice, BlankLinesBeforeXboardAreAnsweredInTurn) {
    // The lines read while looking for the first word are not lost: they reach the XBoard loop in
    // order and with their text intact, so the line holding one blank is echoed with that blank.
    std::istringstream in("\n \nping 4\n\n");
    std::ostringstream out;
    Game game;
    runSession(in, out, game);
    const std::string text = out.str();
    // 11 is the length of "reserved." and its two newlines, so the comparison starts right after
    // the banner and covers everything that follows.
    EXPECT_EQ(text.substr(text.find("reserved.\n\n") + 11),
              "Unknown command: \nUnknown command:  \npong 4\nUnknown command: \n");
}

}  // namespace
}  // namespace kestrova

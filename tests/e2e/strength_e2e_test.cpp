// Limited strength through the engine's pipes: the two options of both
// protocols, their complaints, and a limited search that still answers
// stop, quit and the clock at once and keeps to the level's budget.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_process.h"
#include "search/strength.h"

namespace kestrova::testing {
namespace {

// Adds a request-and-answer step on top of the process wrapper, so the option tables of both
// protocols can be checked the same way, one line at a time.
struct Engine : EngineProcess {
    // What one line brings before the reply to a ping (XBoard) or isready (UCI).
    std::vector<std::string> answerTo(const std::string& line, bool uci) {
        EXPECT_TRUE(send(line));
        // An accepted setting prints nothing, so there is no line of its own to wait for. The
        // reply to this second command marks the end of the answer, whether or not anything came
        // before it.
        EXPECT_TRUE(send(uci ? "isready" : "ping 9"));
        std::vector<std::string> lines = readUntil(uci ? "readyok" : "pong 9");
        // The last line read is the ping or isready reply itself. The check for empty matters
        // because pop_back on an empty vector is undefined.
        if (!lines.empty()) lines.pop_back();
        return lines;
    }
};

// Largest node count reported in the lines, or -1 when none of them starts with "info depth"; -1
// passes any upper bound, so callers must first make sure such a line came.
std::int64_t mostNodes(const std::vector<std::string>& lines) {
    std::int64_t most = -1;
    for (const std::string& line : lines) {
        if (startsWith(line, "info depth")) most = std::max(most, infoValue(line, "nodes"));
    }
    return most;
}

TEST(StrengthUci, OptionsAreListedSetAndCheckedForRange) {
    Engine engine;
    ASSERT_TRUE(engine.send("uci"));
    const std::vector<std::string> lines = engine.readUntil("uciok");
    // The offered range is built from the StrengthLevel constants, but the complaints in the table
    // below spell out 1000 and 2100. A change of the range has to be made in both places.
    const std::string elo = "option name UCI_Elo type spin default " + std::to_string(StrengthLevel::DEFAULT_ELO) +
                            " min " + std::to_string(StrengthLevel::MIN_ELO) + " max " +
                            std::to_string(StrengthLevel::MAX_ELO);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "option name UCI_LimitStrength type check default false"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), elo), lines.end());

    struct Case {
        const char* line;
        const char* complaint;  // empty: accepted in silence
    };
    const Case cases[] = {
        {"setoption name UCI_LimitStrength value true", ""},
        {"setoption name uci_limitstrength value FALSE", ""},
        {"setoption name UCI_LimitStrength value yes", "info string UCI_LimitStrength takes true or false, not 'yes'"},
        {"setoption name UCI_Elo value 1800", ""},
        {"setoption name UCI_Elo value 999", "info string UCI_Elo takes 1000 to 2100, not '999'"},
        {"setoption name UCI_Elo value 2101", "info string UCI_Elo takes 1000 to 2100, not '2101'"},
        {"setoption name UCI_Elo value", "info string UCI_Elo takes 1000 to 2100, not ''"},
    };
    for (const Case& c : cases) {
        // An empty complaint becomes an empty list, so a single stray line fails the case;
        // otherwise exactly one line must come, with that text.
        const std::vector<std::string> expected =
            *c.complaint ? std::vector<std::string>{c.complaint} : std::vector<std::string>{};
        EXPECT_EQ(engine.answerTo(c.line, true), expected) << c.line;
    }
}

// Each search within the budget of the level it was started at, and the
// answers as quick as at full strength.
TEST(StrengthUci, LimitedSearchAnswersStopQuitAndTheClockAtOnce) {
    Engine engine;
    ASSERT_TRUE(engine.send("uci"));
    engine.readUntil("uciok");
    ASSERT_TRUE(engine.send("setoption name UCI_LimitStrength value true"));
    // Both ends of the range run in one process. The limit was switched on once above and has to
    // stay on while each pass changes only the Elo.
    for (int elo : {StrengthLevel::MIN_ELO, StrengthLevel::MAX_ELO}) {
        ASSERT_TRUE(engine.send("setoption name UCI_Elo value " + std::to_string(elo)));
        ASSERT_TRUE(engine.send("position startpos moves e2e4 e7e5"));
        ASSERT_TRUE(engine.send("go infinite"));
        // Waiting for a first report proves that the search is under way before isready and stop
        // are sent.
        std::vector<std::string> lines = engine.readUntil("info depth");
        // Spent or not, the budget brings no bestmove before the stop.
        ASSERT_TRUE(engine.send("isready"));
        std::vector<std::string> more = engine.readUntil("readyok");
        lines.insert(lines.end(), more.begin(), more.end());
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return startsWith(l, "bestmove"); }),
                  0);
        EXPECT_LT(engine.timeReply("stop", "bestmove", &more), 50 * SLOWDOWN);
        lines.insert(lines.end(), more.begin(), more.end());
        // The search looks at its node limit between runs of nodes.
        EXPECT_LE(mostNodes(lines), 2 * strengthLevel(elo).nodes) << elo;
        ASSERT_FALSE(more.empty());
        // "0000" is UCI's null move. Legal moves exist after e2e4 e7e5, so a search cut short must
        // still name one.
        EXPECT_NE(more.back(), "bestmove 0000");

        // Each side has 100 ms left, so a reply at 100 ms or later would lose on time. The bound
        // is therefore not stretched by SLOWDOWN as the one for stop is.
        EXPECT_LT(engine.timeReply("go wtime 100 btime 100", "bestmove", &lines), 100);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back(), "bestmove 0000");
    }
    // Quit has to end a search that is still running, here at the last level the loop set.
    ASSERT_TRUE(engine.send("go infinite"));
    engine.readUntil("info depth");
    const Clock::time_point sent = Clock::now();
    ASSERT_TRUE(engine.send("quit"));
    const auto status = engine.waitExit(5000);
    EXPECT_LT(millisSince(sent), 50 * SLOWDOWN);
    ASSERT_TRUE(status);
    // The exit status means something only after a normal exit, so WIFEXITED comes first; death by
    // a signal fails here.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST(StrengthXBoard, OptionsAreOfferedSetAndCheckedForRange) {
    Engine engine;
    // The six banner lines have to be read off first, or the next readLine would not return the
    // features.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(engine.readLine());
    ASSERT_TRUE(engine.send("xboard"));
    ASSERT_TRUE(engine.send("protover 2"));
    const std::optional<std::string> features = engine.readLine();
    ASSERT_TRUE(features);
    // One more line follows the features. Left unread, it would turn up in the answer to the first
    // case below.
    ASSERT_TRUE(engine.readLine());
    const std::string elo = "option=\"UCI_Elo -spin " + std::to_string(StrengthLevel::DEFAULT_ELO) + " " +
                            std::to_string(StrengthLevel::MIN_ELO) + " " + std::to_string(StrengthLevel::MAX_ELO) +
                            "\"";
    EXPECT_NE(features->find("option=\"UCI_LimitStrength -check 0\""), std::string::npos) << *features;
    EXPECT_NE(features->find(elo), std::string::npos) << *features;

    struct Case {
        const char* line;
        const char* complaint;
    };
    // The order counts, since all cases share one engine: the accepted lines leave the limit on
    // and the Elo at 1000, and the refused ones must not change that. The node check at the end
    // relies on it.
    const Case cases[] = {
        {"option UCI_LimitStrength=1", ""},
        {"option UCI_LimitStrength=2", "Error (UCI_LimitStrength is 0 or 1): option UCI_LimitStrength=2"},
        {"option uci_elo=1000", ""},
        {"option UCI_Elo=12x", "Error (UCI_Elo is 1000 to 2100): option UCI_Elo=12x"},
        {"option UCI_Elo=", "Error (UCI_Elo is 1000 to 2100): option UCI_Elo="},
        {"option UCI_Elo=999", "Error (UCI_Elo is 1000 to 2100): option UCI_Elo=999"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> expected =
            *c.complaint ? std::vector<std::string>{c.complaint} : std::vector<std::string>{};
        EXPECT_EQ(engine.answerTo(c.line, false), expected) << c.line;
    }

    // A limited move on the clock, within the budget of the level.
    ASSERT_TRUE(engine.send("new"));
    ASSERT_TRUE(engine.send("force"));
    // After "new" alone the book could answer without a search; a position set up by hand turns it
    // off, so "go" has to search.
    ASSERT_TRUE(engine.send("setboard r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"));
    // XBoard gives the clock in centiseconds: 20 is 200 ms, the same figure the reply is held to
    // below.
    ASSERT_TRUE(engine.send("time 20"));
    std::vector<std::string> lines;
    EXPECT_LT(engine.timeReply("go", "move ", &lines), 200);
    for (const std::string& line : lines) {
        std::istringstream words(line);
        long long depth = 0, score = 0, centis = 0, nodes = 0;
        // Only lines that begin with four numbers are thinking lines. "move ..." already fails at
        // the first number and is passed over.
        if (words >> depth >> score >> centis >> nodes) {
            EXPECT_LE(nodes, 2 * strengthLevel(StrengthLevel::MIN_ELO).nodes) << line;
        }
    }
}

}  // namespace
}  // namespace kestrova::testing

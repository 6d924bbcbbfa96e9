// The opening book as the front end sees it, through the engine's pipes.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The built engine as a child process, spoken to line by line.
class EngineProcess {
   public:
    EngineProcess() {
        ::signal(SIGPIPE, SIG_IGN);  // a dead engine must fail the test, not kill it
        int toEngine[2];
        int fromEngine[2];
        if (::pipe(toEngine) != 0 || ::pipe(fromEngine) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toEngine[0], STDIN_FILENO);
            ::dup2(fromEngine[1], STDOUT_FILENO);
            ::close(toEngine[0]);
            ::close(toEngine[1]);
            ::close(fromEngine[0]);
            ::close(fromEngine[1]);
            ::execl(KESTROVA_BINARY, KESTROVA_BINARY, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toEngine[0]);
        ::close(fromEngine[1]);
        input_ = toEngine[1];
        output_ = fromEngine[0];
    }

    ~EngineProcess() {
        send("quit");
        if (input_ >= 0) ::close(input_);
        if (output_ >= 0) ::close(output_);
        if (pid_ <= 0) return;
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            ::usleep(20000);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool started() const { return pid_ > 0 && input_ >= 0 && output_ >= 0; }

    void send(const std::string& line) {
        if (input_ < 0) return;
        const std::string text = line + "\n";
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(input_, text.data() + written, text.size() - written);
            if (n <= 0) return;
            written += static_cast<std::size_t>(n);
        }
    }

    // The next output line, or false on end of output or timeout.
    bool readLine(std::string& line, int timeoutMs = 20000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            pollfd pfd{output_, POLLIN, 0};
            if (::poll(&pfd, 1, static_cast<int>(left)) <= 0) return false;
            char chunk[4096];
            const ssize_t n = ::read(output_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Lines up to and including the first one that satisfies done; empty if
    // the engine never writes one.
    std::vector<std::string> readUntil(const std::function<bool(const std::string&)>& done) {
        std::vector<std::string> lines;
        std::string line;
        while (readLine(line)) {
            lines.push_back(line);
            if (done(line)) return lines;
        }
        ADD_FAILURE() << "engine output ended or timed out after " << lines.size() << " lines";
        return {};
    }

    std::vector<std::string> readUntilMove() {
        return readUntil([](const std::string& l) { return l.rfind("move ", 0) == 0; });
    }

    // Past the banner: the feature line answers protover.
    void handshake() {
        send("xboard");
        send("protover 2");
        readUntil([](const std::string& l) { return l.rfind("feature ", 0) == 0; });
    }

   private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
};

const std::set<std::string> FIRST_MOVES{"d2d4", "g1f3", "e2e4", "c2c4", "g2g3", "a2a3"};
const std::set<std::string> REPLIES_TO_E4{"c7c5", "e7e5", "c7c6", "e7e6",
                                          "d7d6", "g8f6", "d7d5", "g7g6"};

bool isThinkingLine(const std::string& line, int depth) {
    return line.rfind(std::to_string(depth) + " ", 0) == 0;
}

// A book move is played at once: the move line is the only output.
void expectBookMove(const std::vector<std::string>& lines, const std::set<std::string>& allowed) {
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines.front());
    EXPECT_EQ(lines[0].substr(0, 5), "move ");
    EXPECT_TRUE(allowed.count(lines[0].substr(5))) << lines[0];
}

TEST(BookEndToEnd, FirstMoveAndHintComeFromTheBook) {
    EngineProcess engine;
    ASSERT_TRUE(engine.started());
    engine.handshake();
    for (int game = 0; game < 10; ++game) {
        engine.send("new");
        engine.send("go");
        expectBookMove(engine.readUntilMove(), FIRST_MOVES);
    }
    engine.send("new");
    engine.send("hint");
    const auto lines =
        engine.readUntil([](const std::string& l) { return l.rfind("Hint: ", 0) == 0; });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(FIRST_MOVES.count(lines[0].substr(6))) << lines[0];
}

TEST(BookEndToEnd, ReplyToE4ComesFromTheBookOnBothPaths) {
    EngineProcess engine;
    ASSERT_TRUE(engine.started());
    engine.handshake();
    for (const char* depthLimit : {"sd 0", "sd 3"}) {
        SCOPED_TRACE(depthLimit);
        engine.send(depthLimit);
        for (int game = 0; game < 5; ++game) {
            engine.send("new");
            engine.send("e2e4");
            expectBookMove(engine.readUntilMove(), REPLIES_TO_E4);
        }
    }
}

TEST(BookEndToEnd, ShortLineAfterA3IsReportedAndTheEngineSearches) {
    EngineProcess engine;
    ASSERT_TRUE(engine.started());
    engine.handshake();
    engine.send("new");
    engine.send("post");
    engine.send("sd 2");
    engine.send("a2a3");
    const auto lines = engine.readUntilMove();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Book error:*a2a3 a6a*");
    EXPECT_TRUE(isThinkingLine(lines[1], 1)) << lines[1];
    EXPECT_TRUE(isThinkingLine(lines[2], 2)) << lines[2];
    EXPECT_EQ(lines[3].size(), 9u) << lines[3];
}

TEST(BookEndToEnd, MovesFedInForceModeTurnTheBookOff) {
    EngineProcess engine;
    ASSERT_TRUE(engine.started());
    engine.handshake();
    engine.send("post");
    // Fixed depth, then the timed path with no clock (one iteration).
    engine.send("new");
    engine.send("sd 2");
    engine.send("force");
    engine.send("e2e4");
    engine.send("e7e5");
    engine.send("go");
    auto lines = engine.readUntilMove();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(isThinkingLine(lines[0], 1)) << lines[0];
    EXPECT_TRUE(isThinkingLine(lines[1], 2)) << lines[1];

    engine.send("new");
    engine.send("sd 0");
    engine.send("force");
    engine.send("d2d4");
    engine.send("go");
    lines = engine.readUntilMove();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(isThinkingLine(lines[0], 1)) << lines[0];

    // "new" turns the book on again.
    engine.send("new");
    engine.send("go");
    expectBookMove(engine.readUntilMove(), FIRST_MOVES);
}

}  // namespace

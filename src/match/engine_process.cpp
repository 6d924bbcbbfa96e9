/*
 * Runs a chess engine as a child process and exchanges lines of text with it. The constructor
 * makes two pipes and spawns the program on them, and the process id and both pipe ends are stored
 * together once that has succeeded. From then on send writes whole lines to one pipe, while
 * readLine cuts lines out of a buffer that it fills from the other. stop, which the destructor
 * also calls, ends the child, reaps it and resets the id, so a second call does nothing.
 */
#include "match/engine_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kestrova::match {

// Reads character by character, with quote holding the open quote mark or 0. Quotes may start
// inside a word and the other kind of mark is plain text within them: a "b c"d gives the two words
// a and b cd.
std::vector<std::string> commandWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (const char c : command) {
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            // Set at the opening mark, so that an empty pair of quotes still yields an empty word.
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quote != 0) return {};
    if (inWord) words.push_back(word);
    return words;
}

EngineProcess::EngineProcess(const std::vector<std::string>& words, const std::string& stderrPath) {
    // Each early return leaves pid_ at -1, which is how running() reports a failed start.
    if (words.empty()) return;
    // An engine that has gone must show as a failed write, not end the
    // program that wrote to it.
    static const bool pipeSignalIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)pipeSignalIgnored;
    int input[2];
    int output[2];
    // The flag is set as the pipe is made, so an engine being started on another thread has no
    // moment in which to inherit the ends.
    if (pipe2(input, O_CLOEXEC) != 0) return;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    // Every pipe end is closed on exec, so that no other engine inherits it
    // and each engine sees the end of its input when its referee closes it;
    // dup2 gives the child's copies of its own two ends back.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // Opened for appending, so engines given the same path add to one file instead of overwriting
    // each other.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.empty() ? "/dev/null" : stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // A process group of its own: an interrupt typed at the terminal goes to
    // the match, which ends its games, and not to the engines in them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    // The pointers lead into words, which outlives the spawn call; the list must end with a null
    // pointer.
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error number is the return value, not errno.
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends must be closed here: while this process held a write end of the output
    // pipe, reading would never report the end of the file after the engine exits.
    close(input[0]);
    close(output[1]);
    if (error != 0) {
        close(input[1]);
        close(output[0]);
        return;
    }
    pid_ = pid;
    toEngine_ = input[1];
    fromEngine_ = output[0];
}

EngineProcess::~EngineProcess() { stop(); }

bool EngineProcess::send(std::string_view line) {
    if (toEngine_ < 0) return false;
    std::string text(line);
    text += '\n';
    std::size_t written = 0;
    // A write may take only part of the text, so the rest is sent from where it stopped.
    while (written < text.size()) {
        const ssize_t n = write(toEngine_, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Lines already in the buffer are handed out first, even when the deadline has passed or the
// engine has closed its output. A last piece without a newline is never returned.
EngineProcess::ReadStatus EngineProcess::readLine(std::string& line, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line.assign(buffer_, 0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            buffer_.erase(0, end + 1);
            return ReadStatus::LINE;
        }
        if (closed_ || fromEngine_ < 0) return ReadStatus::CLOSED;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return ReadStatus::TIMEOUT;
        pollfd watched{fromEngine_, POLLIN, 0};
        // The cast above cuts off part of a millisecond; one more keeps the loop from spinning
        // just before the deadline. The cap makes the value fit an int, and a longer wait simply
        // goes round again.
        const int ready = poll(&watched, 1, static_cast<int>(std::min<long long>(left.count() + 1, 1000000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char chunk[4096];
        const ssize_t n = read(fromEngine_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed_ = true;
            continue;
        }
        // A chunk can hold several lines or a part of one, so it goes to the buffer and the search
        // for a newline starts over.
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

void EngineProcess::stop() {
    if (pid_ <= 0) return;
    send("quit");
    // Closing the pipe gives an engine that ignores the command the end of its input as well.
    close(toEngine_);
    toEngine_ = -1;
    int status = 0;
    bool reaped = false;
    // Up to 50 looks 10 ms apart give the engine about half a second to exit by itself.
    for (int i = 0; i < 50 && !reaped; ++i) {
        reaped = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!reaped) {
        // This signal cannot be caught, so the wait that follows may block until the child is
        // reaped.
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    close(fromEngine_);
    fromEngine_ = -1;
    pid_ = -1;
}

}  // namespace kestrova::match

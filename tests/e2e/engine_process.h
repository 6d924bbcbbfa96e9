#pragma once

// Runs the built engine as a child process behind two pipes, the way a
// front end does.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "nnue/builtin_network.h"

namespace kestrova::testing {

// Sanitized builds search several times slower; wall-clock bounds widen with
// them.
#ifdef KESTROVA_SLOW_BUILD
constexpr int SLOWDOWN = 8;
#else
constexpr int SLOWDOWN = 1;
#endif

using Clock = std::chrono::steady_clock;

inline std::int64_t millisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The six lines the engine prints before it reads anything.
inline bool startsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// The value after a word of a UCI info line, or -1.
inline std::int64_t infoValue(const std::string& line, const std::string& word) {
    std::istringstream words(line);
    for (std::string w; words >> w;) {
        if (w == word) {
            std::int64_t value = -1;
            words >> value;
            return value;
        }
    }
    return -1;
}

inline const std::string BANNER =
    "\n"
    "Kestrova\n"
    "Version 0.6.1  Build 250809\n"
    "Copyright (C) 2026 The Kestrova developers\n"
    "All rights reserved.\n"
    "\n";

// The answer to "protover 2": the settings the front end may send, then the
// protocol's features.
inline const std::string OPTION_FEATURES =
    "feature memory=1 smp=1 option=\"Book -check 1\" option=\"Search -combo *classic /// strong\" "
    "option=\"MultiPV -spin 1 1 64\" option=\"UCI_LimitStrength -check 0\" option=\"UCI_Elo -spin 1500 1000 2100\" "
    "option=\"EvalFile -file " + std::string(nnue::builtInNetworkName) + "\"";
inline const std::string FEATURES =
    "feature myname=\"Kestrova 0.6.1\" setboard=1 variants=\"normal\" ping=1 done=1";
inline const std::string PROTOVER_REPLY = OPTION_FEATURES + "\n" + FEATURES + "\n";

// In the child after fork: becomes the program with the arguments.
[[noreturn]] inline void execProgram(const char* program, std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
}

class EngineProcess {
   public:
    // The engine, or another program, with the given arguments.
    explicit EngineProcess(std::vector<std::string> arguments = {}, const char* program = KESTROVA_BINARY) {
        // A write to an engine that has died must fail the test, not kill it.
        ::signal(SIGPIPE, SIG_IGN);
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::dup2(toChild[0], STDIN_FILENO);
            ::dup2(fromChild[1], STDOUT_FILENO);
            execProgram(program, arguments);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input_ = toChild[1];
        output_ = fromChild[0];
    }

    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    ~EngineProcess() {
        closeInput();
        if (output_ >= 0) ::close(output_);
        if (!exited_) {
            if (!waitExit(5000)) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
    }

    pid_t pid() const { return pid_; }

    // Writes the bytes as they are; false if the engine no longer reads.
    bool sendRaw(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(input_, bytes.data(), bytes.size());
            if (written < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    bool send(std::string_view line) { return sendRaw(std::string(line) + "\n"); }

    void closeInput() {
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
    }

    // The next output line without its "\n", or nothing when the engine
    // closed its output or said nothing within the time.
    std::optional<std::string> readLine(int timeoutMillis = 30000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
        for (;;) {
            const std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            if (!fill(deadline)) return std::nullopt;
        }
    }

    // Writes all of the input and then closes it, reading the output at the
    // same time so that neither pipe can fill up and stall the other; returns
    // everything written until the engine closes its output.
    std::optional<std::string> exchange(std::string_view input, int timeoutMillis) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
        ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
        while (!outputClosed_) {
            if (input.empty()) closeInput();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd fds[2] = {{output_, POLLIN, 0}, {input_, POLLOUT, 0}};
            const int ready = ::poll(fds, input_ >= 0 ? 2 : 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return std::nullopt;
            if (input_ >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
                const ssize_t written = ::write(input_, input.data(), input.size());
                if (written > 0) {
                    input.remove_prefix(static_cast<std::size_t>(written));
                } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
                    input = {};  // the engine stopped reading
                }
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                char chunk[4096];
                const ssize_t got = ::read(output_, chunk, sizeof chunk);
                if (got > 0) {
                    buffer_.append(chunk, static_cast<std::size_t>(got));
                } else if (got == 0 || errno != EINTR) {
                    outputClosed_ = true;
                }
            }
        }
        closeInput();
        std::string all;
        all.swap(buffer_);
        return all;
    }

    // The exit status once the process has ended, or nothing after the time.
    std::optional<int> waitExit(int timeoutMillis) {
        if (exited_) return status_;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                status_ = status;
                return status;
            }
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            ::usleep(2000);
        }
    }

    // Lines up to and including the first that begins with prefix; empty,
    // and a test failure, when the engine says nothing more within the time.
    std::vector<std::string> readUntil(const std::string& prefix, int timeoutMillis = 60000) {
        std::vector<std::string> lines;
        for (;;) {
            const std::optional<std::string> line = readLine(timeoutMillis);
            if (!line) {
                ADD_FAILURE() << "nothing beginning with " << prefix << " after " << lines.size() << " lines";
                return {};
            }
            lines.push_back(*line);
            if (startsWith(*line, prefix)) return lines;
        }
    }

    // Milliseconds from sending the line to a reply that begins with prefix;
    // the lines up to the reply go to lines.
    std::int64_t timeReply(const std::string& line, const std::string& prefix,
                           std::vector<std::string>* lines = nullptr) {
        const Clock::time_point sent = Clock::now();
        EXPECT_TRUE(send(line));
        std::vector<std::string> got = readUntil(prefix);
        const std::int64_t elapsed = millisSince(sent);
        if (lines != nullptr) *lines = std::move(got);
        return elapsed;
    }

   private:
    // Reads what is there into the buffer; false at end of output or time.
    bool fill(std::chrono::steady_clock::time_point deadline) {
        if (outputClosed_) return false;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{output_, POLLIN, 0};
            const int ready = ::poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            char chunk[4096];
            const ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                outputClosed_ = true;
                return false;
            }
            buffer_.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
    bool outputClosed_ = false;
    bool exited_ = false;
    int status_ = 0;
};

// Feeds the whole input, closes it and returns all output up to the
// engine's exit (which end of input must cause), banner included.
inline std::string runEngine(std::string_view input, int timeoutMillis = 30000) {
    EngineProcess engine;
    const std::optional<std::string> output = engine.exchange(input, timeoutMillis);
    if (!output) throw std::runtime_error("the engine did not end its output at end of input");
    const auto status = engine.waitExit(5000);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        throw std::runtime_error("the engine did not exit cleanly at end of input");
    }
    return *output;
}

// Feeds the whole input and closes it only once a line beginning with the
// awaited text has come, as a front end waits for the engine's answer (the
// end of input stops a search under way); returns all output up to the
// engine's exit, banner included.
inline std::string runEngineUntil(std::string_view input, std::string_view awaited, int timeoutMillis = 30000) {
    EngineProcess engine;
    if (!engine.sendRaw(input)) throw std::runtime_error("the engine did not take its input");
    std::string output;
    for (;;) {
        const std::optional<std::string> line = engine.readLine(timeoutMillis);
        if (!line) throw std::runtime_error("the engine never wrote the awaited line");
        output += *line + "\n";
        if (line->rfind(awaited, 0) == 0) break;
    }
    const std::optional<std::string> rest = engine.exchange("", timeoutMillis);
    if (!rest) throw std::runtime_error("the engine did not end its output at end of input");
    const auto status = engine.waitExit(5000);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        throw std::runtime_error("the engine did not exit cleanly at end of input");
    }
    return output + *rest;
}

// What a run of the engine with arguments and no input gave.
struct ProgramRun {
    std::string out;
    std::string err;
    int exitCode = -1;  // -1 unless it exited normally
};

// Runs the engine (or another program) with the arguments, its input empty,
// and collects both of its output streams apart until it exits.
inline ProgramRun runWithArguments(std::vector<std::string> arguments, int timeoutMillis = 60000,
                                   const char* program = KESTROVA_BINARY) {
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        execProgram(program, arguments);
    }
    ::close(out[1]);
    ::close(err[1]);

    ProgramRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[4096];
            const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
            if (got > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) ::close(fd.fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

}  // namespace kestrova::testing

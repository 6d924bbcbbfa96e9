#pragma once

// A chess engine run as a child process, spoken to through pipes one line
// at a time.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kestrova::match {

// The words of a command line: split at spaces, with '...' or "..." keeping
// spaces inside a word. Empty for an empty or unbalanced text.
std::vector<std::string> commandWords(std::string_view command);

class EngineProcess {
   public:
    // Starts the program (looked up on the PATH when it has no slash) with
    // its arguments; its standard error goes to stderrPath, or nowhere when
    // that is empty. running() tells whether it started. The first engine
    // started sets SIGPIPE to be ignored, so that writing to an engine that
    // has exited fails instead of ending the program.
    EngineProcess(const std::vector<std::string>& words, const std::string& stderrPath = {});
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    bool running() const { return pid_ > 0; }
    // False once the engine can no longer be written to.
    bool send(std::string_view line);

    enum class ReadStatus { LINE, TIMEOUT, CLOSED };
    // The next line (without its end), waiting until the deadline at most.
    ReadStatus readLine(std::string& line, std::chrono::steady_clock::time_point deadline);

    // Sends "quit", waits a little, then kills what is left and reaps it.
    void stop();

   private:
    pid_t pid_ = -1;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    std::string buffer_;
    bool closed_ = false;
};

}  // namespace kestrova::match

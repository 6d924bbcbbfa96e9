// The engine in a browser's Web Worker. The worker hands over the lines it
// is sent (one command a message) and posts every line the engine prints.
// There is one thread: reading a line waits for the next message without
// blocking the worker (the wait is an asynchronous one, under Asyncify), and
// a search lets the worker take its messages at its polls, every few
// milliseconds, so that "stop" and "isready" are seen while it thinks.
#include <emscripten.h>

#include <iostream>
#include <optional>
#include <streambuf>
#include <string>

#include "driver/command_line.h"
#include "driver/session.h"
#include "engine/game.h"

namespace {

// The worker keeps the lines sent and not yet read in Module.kestrovaInput.
EM_ASYNC_JS(void, waitForInput, (), {
    if (Module.kestrovaInput.length === 0) await new Promise(resolve => { Module.kestrovaWake = resolve; });
    Module.kestrovaWake = null;
});

// The next line's length in bytes, its line feed included; 0 with none.
EM_JS(int, inputLength, (), {
    if (Module.kestrovaInput.length === 0) return 0;
    Module.kestrovaNext = new TextEncoder().encode(Module.kestrovaInput.shift() + "\n");
    return Module.kestrovaNext.length;
});

EM_JS(void, takeInput, (char* buffer), {
    HEAPU8.set(Module.kestrovaNext, buffer);
    Module.kestrovaNext = null;
});

// Lets the worker run the events that have come (its messages among them):
// a message to itself comes back after them, without the delay a timer
// would add.
EM_ASYNC_JS(void, yieldToEvents, (), {
    await new Promise(resolve => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => { channel.port1.close(); resolve(); };
        channel.port2.postMessage(0);
    });
});

EM_JS(void, reportEnd, (int code), {
    if (Module.onSessionEnd) Module.onSessionEnd(code);
});

// The worker's messages as a stream of lines.
class MessageInput : public std::streambuf {
   protected:
    int_type underflow() override {
        int length = inputLength();
        while (length == 0) {
            waitForInput();
            length = inputLength();
        }
        fill(length);
        return traits_type::to_int_type(*gptr());
    }

    // What is there without waiting. The search asks at every poll; every
    // few milliseconds it lets the worker take its messages first.
    std::streamsize showmanyc() override {
        const double now = emscripten_get_now();
        if (now - lastYieldMs_ >= YIELD_EVERY_MS) {
            yieldToEvents();
            lastYieldMs_ = emscripten_get_now();
        }
        const int length = inputLength();
        if (length == 0) return 0;
        fill(length);
        return egptr() - gptr();
    }

   private:
    static constexpr double YIELD_EVERY_MS = 10;

    void fill(int length) {
        line_.resize(static_cast<std::size_t>(length));
        takeInput(line_.data());
        setg(line_.data(), line_.data(), line_.data() + line_.size());
    }

    std::string line_;
    double lastYieldMs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int code = 0;
    if (argc > 1 && !kestrova::isSessionRequest(argc, argv)) {
        code = kestrova::runCommandLine(argc, argv, std::cout, std::cerr);
    } else if (const std::optional<kestrova::SessionOptions> options =
                   kestrova::parseSessionOptions(argc, argv, std::cerr)) {
        std::ios::sync_with_stdio(false);
        MessageInput messages;
        std::istream input(&messages);
        kestrova::Game game;
        game.configureSearch(options->settings);
        game.setSearchKind(options->kind);
        game.hashFixed = options->hashGiven;
        game.threadsFixed = options->threadsGiven;
        kestrova::runSession(input, std::cout, game);
    } else {
        code = 2;
    }
    std::cout.flush();
    reportEnd(code);
    return code;
}

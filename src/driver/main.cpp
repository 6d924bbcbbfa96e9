#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "driver/command_line.h"
#include "driver/session.h"
#include "engine/game.h"

namespace {

// SIGTERM ends the engine at once, whatever it is doing, as "quit" does: every
// line it wrote has been flushed already. Installed explicitly, so that a
// front end that started the engine with the signal ignored can still end it.
extern "C" void endOnSignal(int) { std::_Exit(0); }

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && !kestrova::isSessionRequest(argc, argv)) {
        return kestrova::runCommandLine(argc, argv, std::cout, std::cerr);
    }
    const std::optional<kestrova::SessionOptions> options = kestrova::parseSessionOptions(argc, argv, std::cerr);
    if (!options) return 2;

    // The front end interrupts its engines with SIGINT; the protocol's
    // commands are what stop this one.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, endOnSignal);
    // Output is flushed line by line; the C streams need not be kept in step.
    std::ios::sync_with_stdio(false);

    kestrova::Game game;
    game.configureSearch(options->settings);
    game.setSearchKind(options->kind);
    game.hashFixed = options->hashGiven;
    game.threadsFixed = options->threadsGiven;
    kestrova::runSession(std::cin, std::cout, game);
    return 0;
}

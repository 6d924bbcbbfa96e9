#include <csignal>
#include <iostream>
#include <optional>

#include "driver/command_line.h"
#include "driver/session.h"
#include "engine/game.h"

int main(int argc, char** argv) {
    if (argc > 1 && !kestrova::isSessionRequest(argc, argv)) {
        return kestrova::runCommandLine(argc, argv, std::cout, std::cerr);
    }
    const std::optional<kestrova::SessionOptions> options = kestrova::parseSessionOptions(argc, argv, std::cerr);
    if (!options) return 2;

    // The front end interrupts its engines with SIGINT; the protocol's
    // commands are what stop this one.
    std::signal(SIGINT, SIG_IGN);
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

#include <csignal>
#include <iostream>

#include "driver/command_line.h"
#include "driver/session.h"
#include "engine/game.h"

int main(int argc, char** argv) {
    if (argc > 1) return kestrova::runCommandLine(argc, argv, std::cout, std::cerr);

    // The front end interrupts its engines with SIGINT; the protocol's
    // commands are what stop this one.
    std::signal(SIGINT, SIG_IGN);
    // Output is flushed line by line; the C streams need not be kept in step.
    std::ios::sync_with_stdio(false);

    kestrova::Game game;
    kestrova::runSession(std::cin, std::cout, game);
    return 0;
}

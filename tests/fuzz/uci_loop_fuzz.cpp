// Fuzz target: the whole UCI session, "uci", the input and a "quit" as its
// standard input, the output thrown away. The searches run on their own
// thread as they do in play.
//
// Both searches run on the jumping clock of loop_input.h. A search by depth or
// node count is not bounded by it; the "quit" after the input stops it at
// once, even while the loop waits for it behind a later command, so every
// input runs.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/session.h"
#include "engine/game.h"
#include "loop_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    using namespace kestrova::fuzzing;
    LineByLine lines("uci\n" + std::string(input) + "\nquit\n");
    std::istream in(&lines);
    std::ostringstream out;
    kestrova::Game game(replayableBook());
    fitForFuzzing(game);
    kestrova::runSession(in, out, game);
    return 0;
}

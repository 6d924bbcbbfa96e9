// Fuzz target: the whole XBoard command loop, the input as its standard
// input and the output thrown away.
//
// Both searches run on the jumping clock of loop_input.h. A fixed depth without
// a clock is not bounded by it, but the end of the input stops any search
// under way or yet to start, so every input runs.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/xboard.h"
#include "engine/game.h"
#include "loop_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    using namespace kestrova::fuzzing;
    LineByLine lines{std::string(input)};
    std::istream in(&lines);
    std::ostringstream out;
    kestrova::Game game(replayableBook());
    fitForFuzzing(game);
    kestrova::XBoard(in, out, game).run();
    return 0;
}

#include "driver/session.h"

#include <string>

#include "driver/line_reader.h"
#include "driver/uci.h"
#include "driver/values.h"
#include "driver/xboard.h"
#include "engine/game.h"

namespace kestrova {

bool isUciRequest(std::string_view line) {
    std::string_view words[2];
    return splitWords(line, words, 2) == 1 && words[0] == "uci";
}

void runSession(std::istream& input, std::ostream& output, Game& game) {
    // The banner goes out before anything is read, whichever protocol follows:
    // UCI front ends pass over lines before "uciok".
    XBoard xboard(input, output, game);
    xboard.printBanner();
    LineReader reader(input);
    std::string first;
    const LineReader::Result read = reader.next(first);
    if (read == LineReader::Result::LINE && isUciRequest(first)) {
        Uci(reader, output, game).run();
    } else {
        xboard.runFrom(reader, read, first);
    }
}

}  // namespace kestrova

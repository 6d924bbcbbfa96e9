#include "driver/session.h"

#include <string>
#include <vector>

#include "driver/line_reader.h"
#include "driver/uci.h"
#include "driver/values.h"
#include "driver/xboard.h"
#include "engine/game.h"

namespace kestrova {

namespace {

bool isBlank(std::string_view line) {
    std::string_view words[1];
    return splitWords(line, words, 1) == 0;
}

}  // namespace

bool isUciRequest(std::string_view line) {
    std::string_view words[2];
    return splitWords(line, words, 2) == 1 && words[0] == "uci";
}

void runSession(std::istream& input, std::ostream& output, Game& game) {
    // The banner goes out before anything is read, whichever protocol follows:
    // UCI front ends pass over lines before "uciok".
    XBoard xboard(input, output, game);
    xboard.printBanner();
    // The first line with a word in it chooses; XBoard answers the blank
    // lines before it as it answers any blank line.
    LineReader reader(input);
    std::string first;
    std::vector<std::string> blanks;
    LineReader::Result read = reader.next(first);
    while (read == LineReader::Result::LINE && isBlank(first)) {
        blanks.push_back(first);
        read = reader.next(first);
    }
    if (read == LineReader::Result::LINE && isUciRequest(first)) {
        Uci(reader, output, game).run();
    } else {
        for (const std::string& blank : blanks) xboard.replyUnknown(blank);
        xboard.runFrom(reader, read, first);
    }
}

}  // namespace kestrova

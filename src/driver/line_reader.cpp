/*
 * Takes characters straight from the stream buffer and cuts them into lines, carrying one flag
 * between calls for a "\r" whose "\n" may still come.
 */
#include "driver/line_reader.h"

#include <istream>
#include <streambuf>

namespace kestrova {

LineReader::Result LineReader::next(std::string& line) {
    using Traits = std::istream::traits_type;
    line.clear();
    std::streambuf* buffer = in_.rdbuf();
    if (buffer == nullptr || !in_.good()) return in_.bad() ? Result::FAILED : Result::END;

    bool tooLong = false;
    bool readAny = false;
    for (;;) {
        const Traits::int_type next = buffer->sbumpc();
        if (Traits::eq_int_type(next, Traits::eof())) {
            in_.setstate(std::ios::eofbit);
            skipLineFeed_ = false;
            if (!readAny) return Result::END;
            break;
        }
        const char c = Traits::to_char_type(next);
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (c == '\n') continue;
        }
        // Set only after the skip above, so "a\r\n" at the end of input gives the line "a" and
        // then END, not an extra empty line.
        readAny = true;
        if (c == '\n') break;
        if (c == '\r') {
            skipLineFeed_ = true;
            break;
        }
        if (line.size() < maxLength_) {
            line.push_back(c);
        } else {
            // Reading goes on to the terminator, so the next call starts on a fresh line.
            tooLong = true;
        }
    }
    return tooLong ? Result::TOO_LONG : Result::LINE;
}

bool LineReader::ready() const {
    std::streambuf* buffer = in_.rdbuf();
    return buffer != nullptr && in_.good() && buffer->in_avail() > 0;
}

}  // namespace kestrova

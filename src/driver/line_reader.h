#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace kestrova {

// Splits the input into lines. A line ends at "\n", "\r\n" or a lone "\r";
// the terminator is dropped and nothing else is trimmed. A "\r" is answered
// at once: the "\n" that may follow it is skipped when the next line is read,
// so a front end that ends its lines with "\r" is never kept waiting.
class LineReader {
   public:
    // Longest line kept; the rest of a longer line is read and dropped.
    static constexpr std::size_t MAX_LINE_LENGTH = 64 * 1024;

    enum class Result { LINE, TOO_LONG, END, FAILED };

    explicit LineReader(std::istream& input) : in_(input) {}

    // A protocol whose lines can be longer (a whole game of moves) raises
    // the limit before it reads on.
    void setMaxLength(std::size_t length) { maxLength_ = length; }

    // LINE: a whole line. TOO_LONG: the line was cut to its first
    // MAX_LINE_LENGTH (or the raised limit's) characters. END: no more input. FAILED: the stream
    // reported an error. A last line without terminator is still a LINE.
    Result next(std::string& line);

    // Whether the input has something to read at once, without waiting (the
    // stream's in_avail). Where lines arrive whole, as the browser's do, a
    // line is there.
    bool ready() const;

   private:
    std::istream& in_;
    std::size_t maxLength_ = MAX_LINE_LENGTH;
    bool skipLineFeed_ = false;
};

}  // namespace kestrova

// Fuzz target: the number parsers, the word splitter and the line reader,
// each checked against what its contract promises.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "board/types.h"
#include "driver/line_reader.h"
#include "driver/values.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

// The value of an optional '-' and one or more digits, exactly, or nothing;
// big enough to hold any count of digits the input can have without loss of
// the comparison with the 32-bit range.
std::optional<std::int64_t> exactInteger(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 40);
    }
    return negative ? -value : value;
}

bool inInt32(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

void checkInt32(std::string_view text) {
    const auto parsed = kestrova::parseInt32(text);
    const auto exact = exactInteger(text);
    const bool valid = exact && inInt32(*exact);
    if (parsed.has_value() != valid) fail("parseInt32 accepts wrongly", text);
    if (parsed && *parsed != *exact) fail("parseInt32 value", text);
}

void checkBase(std::string_view text) {
    const auto parsed = kestrova::parseBaseMillis(text);
    std::optional<std::int64_t> expected;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        if (const auto minutes = kestrova::parseInt32(text)) expected = std::int64_t{*minutes} * 60000;
    } else {
        const auto minutes = kestrova::parseInt32(text.substr(0, colon));
        const auto seconds = kestrova::parseInt32(text.substr(colon + 1));
        if (minutes && seconds) expected = std::int64_t{*minutes} * 60000 + std::int64_t{*seconds} * 1000;
    }
    if (parsed.has_value() != expected.has_value()) fail("parseBaseMillis accepts wrongly", text);
    if (parsed && *parsed != kestrova::wrapToInt32(*expected)) fail("parseBaseMillis value", text);
}

void checkSeconds(std::string_view text) {
    const auto parsed = kestrova::parseSecondsMillis(text);
    // Integer part and fraction, each of digits only, the fraction not empty
    // when a point is given, the integer part within 32 bits as a magnitude.
    std::optional<std::int64_t> expected;
    std::string_view rest = text;
    const bool negative = !rest.empty() && rest[0] == '-';
    if (negative) rest.remove_prefix(1);
    const std::size_t point = rest.find('.');
    const std::string_view whole = rest.substr(0, point);
    const auto wholeValue = whole.empty() || whole[0] == '-' ? std::nullopt : exactInteger(whole);
    if (wholeValue && *wholeValue <= std::int64_t{INT32_MAX} + (negative ? 1 : 0)) {
        std::int64_t millis = *wholeValue * 1000;
        bool ok = true;
        if (point != std::string_view::npos) {
            const std::string_view fraction = rest.substr(point + 1);
            ok = !fraction.empty() && fraction.find_first_not_of("0123456789") == std::string_view::npos;
            for (std::size_t i = 0; ok && i < fraction.size() && i < 3; ++i) {
                millis += (fraction[i] - '0') * (i == 0 ? 100 : i == 1 ? 10 : 1);
            }
        }
        if (ok) expected = negative ? -millis : millis;
    }
    if (parsed.has_value() != expected.has_value()) fail("parseSecondsMillis accepts wrongly", text);
    if (parsed && *parsed != kestrova::wrapToInt32(*expected)) fail("parseSecondsMillis value", text);
}

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

void checkSplit(std::string_view line) {
    constexpr std::size_t MAX_WORDS = 4;
    std::string_view words[MAX_WORDS];
    const std::size_t count = kestrova::splitWords(line, words, MAX_WORDS);
    if (count > MAX_WORDS) fail("splitWords stored too many", line);
    // The words are the line's runs of non-separators, in order.
    std::size_t at = 0;
    for (std::size_t w = 0; w < count; ++w) {
        while (at < line.size() && isSeparator(line[at])) ++at;
        std::size_t end = at;
        while (end < line.size() && !isSeparator(line[end])) ++end;
        if (end == at || words[w].data() != line.data() + at || words[w].size() != end - at) {
            fail("splitWords word", line);
        }
        at = end;
    }
    if (count < MAX_WORDS) {
        while (at < line.size() && isSeparator(line[at])) ++at;
        if (at != line.size()) fail("splitWords missed a word", line);
    }
}

// The lines, joined with the terminators they dropped, give the input back.
void checkLines(std::string_view input) {
    std::istringstream in{std::string(input)};
    kestrova::LineReader reader(in);
    std::string line;
    std::size_t at = 0;
    for (;;) {
        const kestrova::LineReader::Result read = reader.next(line);
        if (read == kestrova::LineReader::Result::END) break;
        if (read == kestrova::LineReader::Result::FAILED) fail("LineReader failed on a string", input);
        if (line.size() > kestrova::LineReader::MAX_LINE_LENGTH) fail("LineReader line too long", input);
        if (line.find_first_of("\r\n") != std::string::npos) fail("LineReader kept a terminator", input);
        // A "\n" straight after the "\r" that ended the last line is skipped.
        if (at > 0 && input[at - 1] == '\r' && at < input.size() && input[at] == '\n') ++at;
        if (input.substr(at, line.size()) != line) fail("LineReader line differs from the input", input);
        at += line.size();
        if (read == kestrova::LineReader::Result::TOO_LONG) {
            at = input.find_first_of("\r\n", at);
            if (at == std::string_view::npos) at = input.size();
        }
        if (at < input.size()) ++at;  // the terminator
    }
    if (at > 0 && at < input.size() && input[at - 1] == '\r' && input[at] == '\n') ++at;
    if (at != input.size()) fail("LineReader lost part of the input", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkLines(input);
    // Every line doubles as a command line and as a number word.
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view line = input.substr(start, end - start);
        checkSplit(line);
        checkInt32(line);
        checkBase(line);
        checkSeconds(line);
        start = end + 1;
    }
    return 0;
}

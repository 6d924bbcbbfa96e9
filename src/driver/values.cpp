/*
 * Cuts a command line into words and turns single words into integers or milliseconds, reporting
 * malformed text as an empty optional. The number parsers take off a sign, leave digits and range
 * to parseDigits, and compute in 64 bits before narrowing. No state is kept between calls.
 */
#include "driver/values.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "board/types.h"

namespace kestrova {

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Magnitude of a run of digits, or nothing when it is empty, holds another
// character or exceeds limit.
std::optional<std::int64_t> parseDigits(std::string_view digits, std::int64_t limit) {
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return std::nullopt;
        // The limit is tested after every digit, so value stays small enough that the next step
        // cannot overflow 64 bits, however long the run.
        value = value * 10 + (c - '0');
        if (value > limit) return std::nullopt;
    }
    return value;
}

constexpr std::int64_t INT32_MAGNITUDE = 2147483647;

}  // namespace

std::size_t splitWords(std::string_view line, std::string_view* words, std::size_t maxWords) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (count < maxWords) {
        while (i < line.size() && isSeparator(line[i])) ++i;
        // Trailing separators end here, so they never yield an empty word.
        if (i == line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && !isSeparator(line[i])) ++i;
        // The stored words are views into line's characters and must not outlive them.
        words[count++] = line.substr(start, i - start);
    }
    return count;
}

std::optional<int> parseInt32(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    // The negative side reaches one further: "-2147483648" passes, "2147483648" does not. A second
    // '-' fails as a non-digit.
    const auto magnitude = parseDigits(text, INT32_MAGNITUDE + (negative ? 1 : 0));
    if (!magnitude) return std::nullopt;
    return static_cast<int>(negative ? -*magnitude : *magnitude);
}

std::optional<int> parseBaseMillis(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        const auto minutes = parseInt32(text);
        if (!minutes) return std::nullopt;
        return wrapToInt32(std::int64_t{*minutes} * 60000);
    }
    const auto minutes = parseInt32(text.substr(0, colon));
    // Seconds may exceed 59 and carry their own sign: "-1:30" gives (-60 + 30) * 1000 = -30000.
    const auto seconds = parseInt32(text.substr(colon + 1));
    if (!minutes || !seconds) return std::nullopt;
    // Both factors stay far inside 64 bits, so one wrap at the end gives the
    // same bits as wrapping every 32-bit step.
    return wrapToInt32((std::int64_t{*minutes} * 60 + *seconds) * 1000);
}

std::optional<int> parseSecondsMillis(std::string_view text) {
    // The sign is set aside until the end so that it covers the fraction too: "-2.25" builds 2000
    // + 200 + 50 and returns -2250.
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const auto whole = parseDigits(text.substr(0, point), INT32_MAGNITUDE + (negative ? 1 : 0));
    if (!whole) return std::nullopt;
    std::int64_t millis = *whole * 1000;
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        if (fraction.empty()) return std::nullopt;
        std::int64_t scale = 100;
        for (char c : fraction) {
            if (!isDigit(c)) return std::nullopt;
            millis += (c - '0') * scale;
            // After three digits scale is 0, so further ones add nothing but must still be digits.
            scale /= 10;
        }
    }
    return wrapToInt32(negative ? -millis : millis);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for negative values other than EOF, hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace kestrova

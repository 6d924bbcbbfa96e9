#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrova {

// Splits a command line into words at spaces, tabs, carriage returns, line
// feeds and form feeds. Stores at most maxWords of them and returns how many
// it stored.
std::size_t splitWords(std::string_view line, std::string_view* words, std::size_t maxWords);

// A decimal integer: an optional '-' and at least one digit, nothing else,
// within the 32-bit range.
std::optional<int> parseInt32(std::string_view text);

// A clock base in milliseconds: whole minutes ("5") or minutes and seconds
// split at the first colon ("5:30"), each part an integer as above. The
// product wraps as 32-bit arithmetic does.
std::optional<int> parseBaseMillis(std::string_view text);

// Seconds with an optional decimal fraction ("12", "0.1", "-2.25") in
// milliseconds; digits past the third decimal are dropped. The integer part
// must fit 32 bits; the result wraps as 32-bit arithmetic does.
std::optional<int> parseSecondsMillis(std::string_view text);

// Option names and values as the protocols compare them: letters without case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace kestrova

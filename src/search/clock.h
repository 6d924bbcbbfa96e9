#pragma once

#include <cstdint>

namespace kestrova {

// Milliseconds of the wall clock.
std::int64_t wallClockMillis();

}  // namespace kestrova

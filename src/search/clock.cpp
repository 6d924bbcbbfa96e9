#include "search/clock.h"

#include <chrono>

namespace kestrova {

// A steady clock: budgets and iteration times must not jump when the
// system time is adjusted during a game.
std::int64_t wallClockMillis() {
    using namespace std::chrono;
    return static_cast<std::int64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace kestrova

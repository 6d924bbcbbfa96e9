#pragma once

#include "engine/time_control.h"

namespace kestrova::testing {

// A clock set as `level` sets it, moves already made in this control.
inline TimeControl level(int moves, int baseMs, int incrementMs, int movesInControl = 0) {
    TimeControl clock;
    clock.setLevel(moves, baseMs, incrementMs);
    clock.movesInControl = movesInControl;
    return clock;
}

}  // namespace kestrova::testing

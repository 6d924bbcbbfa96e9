#pragma once

#include <iosfwd>

namespace kestrova {

// "kestrova datagen [options]": self-play games for the network's training
// data. Returns the exit status: 0, 1 when the output or the openings could
// not be used, 2 for arguments it does not know (after saying why on err).
int runDatagenCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

extern const char* const DATAGEN_USAGE;

}  // namespace kestrova

#pragma once

#include <iosfwd>

namespace kestrova {

// What the program does when it is given arguments: print its usage or its
// version, run the bench or count perft. Returns the exit status: 0, 1 when
// the command failed, 2 (after the usage on err) for arguments it does not
// know. Without arguments the program speaks the protocol instead.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace kestrova

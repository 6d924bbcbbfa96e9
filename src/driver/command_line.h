#pragma once

#include <iosfwd>
#include <optional>

#include "search/searcher.h"

namespace kestrova {

// The search a protocol session starts with, from "--search", "--hash" and
// "--threads".
struct SessionOptions {
    SearchKind kind = SearchKind::CLASSIC;
    SearchSettings settings;
    // Given on the command line: the front end's "memory" and "cores" leave them.
    bool hashGiven = false;
    bool threadsGiven = false;
};

// Whether the arguments are options of a protocol session (they begin with
// one of its options) rather than a command.
bool isSessionRequest(int argc, const char* const* argv);
// The options, or nothing after the usage on err (exit status 2).
std::optional<SessionOptions> parseSessionOptions(int argc, const char* const* argv, std::ostream& err);

// What the program does when it is given arguments: print its usage or its
// version, run the bench or count perft. Returns the exit status: 0, 1 when
// the command failed, 2 (after the usage on err) for arguments it does not
// know. Without arguments the program speaks the protocol instead.
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace kestrova

#pragma once

// The network the process evaluates with: the built-in one unless a file
// was chosen (EvalFile). One copy of the weights for every search and
// thread; a search takes its network when it starts and keeps it to its
// end, so choosing another while one runs cannot change it under it.

#include <memory>
#include <string>

#include "nnue/network.h"

namespace kestrova::nnue {

// The network in use and its name (the built-in file name, or the path it
// was loaded from).
std::shared_ptr<const Network> currentNetwork();
std::string currentNetworkName();

// The built-in network, read once; its bytes are checked like a file's.
std::shared_ptr<const Network> builtInNetwork();

// Whether a name picks the built-in network: its file name, "<default>" or
// nothing.
bool namesBuiltIn(const std::string& name);

// Makes the network of the file (or the built-in one, for a name that picks
// it) the one in use. A refused file leaves the network in use as it was and
// returns the reason; an accepted one returns the empty string.
std::string useNetwork(const std::string& pathOrName);

}  // namespace kestrova::nnue

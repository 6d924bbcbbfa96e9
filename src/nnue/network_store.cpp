/*
 * Holds one process-wide network and its name behind a mutex. Readers get a shared pointer, so a
 * replaced network lives until its last holder lets go. The slot starts empty, and the first
 * currentNetwork call fills it with the embedded network unless useNetwork got there first.
 */
#include "nnue/network_store.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <span>

#include "nnue/builtin_network.h"
#include "nnue/network_file.h"

namespace kestrova::nnue {

namespace {

struct InUse {
    std::mutex mutex;
    std::shared_ptr<const Network> network;
    std::string name;
};

InUse& inUse() {
    static InUse state;
    return state;
}

}  // namespace

std::shared_ptr<const Network> builtInNetwork() {
    static const std::shared_ptr<const Network> network = [] {
        ReadResult read = readNetwork(std::span(builtInNetworkBytes, builtInNetworkSize));
        if (!read.network) {
            // The build checks the file it embeds; this is a broken build.
            std::fprintf(stderr, "the built-in network %s is refused: %s\n", builtInNetworkName, read.refusal.c_str());
            std::abort();
        }
        return read.network;
    }();
    return network;
}

std::shared_ptr<const Network> currentNetwork() {
    InUse& state = inUse();
    const std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.network) {
        // Runs with the mutex held, so builtInNetwork must not call back into a function that
        // locks it: std::mutex is not recursive.
        state.network = builtInNetwork();
        state.name = builtInNetworkName;
    }
    return state.network;
}

std::string currentNetworkName() {
    InUse& state = inUse();
    const std::lock_guard<std::mutex> lock(state.mutex);
    // An empty slot answers with the built-in name without loading the network.
    return state.network ? state.name : std::string(builtInNetworkName);
}

bool namesBuiltIn(const std::string& name) {
    return name.empty() || name == "<default>" || name == builtInNetworkName;
}

std::string useNetwork(const std::string& pathOrName) {
    std::shared_ptr<const Network> network;
    std::string name;
    if (namesBuiltIn(pathOrName)) {
        network = builtInNetwork();
        name = builtInNetworkName;
    } else {
        ReadResult read = readNetworkFile(pathOrName);
        // Reading and checking come before the lock, so a slow file holds up no reader and a
        // refusal leaves the shared state untouched.
        if (!read.network) return read.refusal;
        network = std::move(read.network);
        name = pathOrName;
    }
    InUse& state = inUse();
    const std::lock_guard<std::mutex> lock(state.mutex);
    state.network = std::move(network);
    state.name = std::move(name);
    return {};
}

}  // namespace kestrova::nnue

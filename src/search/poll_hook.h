#pragma once

namespace kestrova {

// A build without threads (KESTROVA_NO_THREADS, the browser's) has no thread
// to read the input while a search runs: the search itself lets the input be
// read, at every poll of its limits, so that a "stop" reaches it. The hook is
// whatever reads the input there; with threads it does not exist.
struct SearchPollHook {
    // Reads what input has come; with wait, waits for at least one line.
    // Returns false once no more input can come.
    bool (*read)(void* context, bool wait) = nullptr;
    void* context = nullptr;
};

#ifdef KESTROVA_NO_THREADS
inline SearchPollHook searchPollHook;

// False once no more input can come, or when nothing reads it.
inline bool runSearchPollHook(bool wait = false) {
    return searchPollHook.read != nullptr && searchPollHook.read(searchPollHook.context, wait);
}
#else
inline bool runSearchPollHook(bool = false) { return true; }
#endif

}  // namespace kestrova

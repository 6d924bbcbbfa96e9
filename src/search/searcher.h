#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/search_result.h"

namespace kestrova {

// The searches the engine can play with: the classic one, whose every node
// count and line is fixed, and the strong one, built to play well.
enum class SearchKind { CLASSIC, STRONG };

// What the strong search is given to work with; the classic one uses none
// of it. Sizes take effect when set, never during a search.
struct SearchSettings {
    static constexpr int DEFAULT_HASH_MB = 16;
    static constexpr int MAX_HASH_MB = 4096;
#ifdef KESTROVA_NO_THREADS
    // A build without threads searches on the one it has.
    static constexpr int MAX_THREADS = 1;
#else
    static constexpr int MAX_THREADS = 64;
#endif
    static constexpr int MAX_MULTI_PV = 64;

    int hashMb = DEFAULT_HASH_MB;
    int threads = 1;
    int multiPv = 1;
};

// One search behind the Game. The Game, the protocols and the search thread
// reach either search only through this.
class Searcher {
   public:
    virtual ~Searcher() = default;

    // Searches the Board's position within the limits and reports every
    // finished iteration (or every line of it, with several lines) to the
    // reporter, if there is one. The Board is left at the root as it was given.
    virtual SearchResult run(Board& board, const SearchLimits& limits, SearchReporter* reporter) = 0;
    // A new game or an unrelated position: nothing learnt before may change
    // the next search.
    virtual void newGame() = 0;
    // Resizes the hash, the helper threads; allocates here, not in run().
    virtual void configure(const SearchSettings& settings) = 0;
    // Empties the hash (UCI's Clear Hash).
    virtual void clearHash() = 0;
    // The clock the search measures its time with, in milliseconds.
    virtual std::int64_t now() const = 0;
    // How far the search under way has come (XBoard's "." in analysis).
    virtual const SearchProgress& progress() const = 0;
};

}  // namespace kestrova

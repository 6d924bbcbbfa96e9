#pragma once

#include <cstdint>

#include "search/search.h"
#include "search/searcher.h"

namespace kestrova {

// The classic search behind the Searcher interface: every call goes straight
// to the one Search object, so its nodes, lines and replies stay as they are.
// It has no hash and no helper threads: the settings change nothing.
class ClassicSearcher final : public Searcher {
   public:
    SearchResult run(Board& board, const SearchLimits& limits, SearchReporter* reporter) override {
        SearchResult result = search.run(board, limits, reporter);
        result.aborted = search.aborted;
        return result;
    }
    // The time predictions are what it learns within a game.
    void newGame() override { search.clearDepthTimed(); }
    void configure(const SearchSettings&) override {}
    void clearHash() override {}
    std::int64_t now() const override { return search.clock(); }
    const SearchProgress& progress() const override { return search.progress; }

    Search search;
};

}  // namespace kestrova

#pragma once

#include <cstdint>

#include "board/board.h"
#include "search/searcher.h"
#include "search/strength.h"

namespace kestrova {

// Plays a search below its strength, as a person of a given rating would:
// the search it wraps looks at a few lines within a node budget that grows
// with the level, then one of the lines whose score is near the best is
// picked, the nearer the likelier, the spread shrinking with the level. The
// pick is a function of the position and a value drawn for each game, so
// games vary while a fixed seed replays one exactly. A line that loses the
// king (a mate against it, or a mate in one that it allows) is never picked
// while another does not. The clock limits pass through unchanged, and the
// budget only ever ends a search sooner: on the clock it is cut to the nodes
// that the time budget (at most half the hard limit) allows at the speed the
// search last showed, for a search that counts nodes and not the clock.
// Until a search has shown its speed, the time budget itself is the search's
// clock instead, so that the first search gets its whole share.
class LimitedSearcher : public Searcher {
   public:
    static constexpr int MAX_LINES = SearchSettings::MAX_MULTI_PV;
    // A search this long or longer measures the speed.
    static constexpr std::int64_t MEASURED_MS = 10;

    // The wrapped search must outlive this.
    explicit LimitedSearcher(Searcher& inner);

    void setElo(int elo) { level_ = strengthLevel(elo); }
    const StrengthLevel& level() const { return level_; }
    // The game's value; newGame draws the next one from it.
    void setSeed(std::uint64_t seed) { gameSeed_ = seed; }
    std::uint64_t seed() const { return gameSeed_; }

    SearchResult run(Board& board, const SearchLimits& limits, SearchReporter* reporter) override;
    void newGame() override;
    void configure(const SearchSettings& settings) override { inner_.configure(settings); }
    void clearHash() override { inner_.clearHash(); }
    std::int64_t now() const override { return inner_.now(); }
    const SearchProgress& progress() const override { return inner_.progress(); }

    // The limits the wrapped search is given for the caller's limits.
    SearchLimits innerLimits(const SearchLimits& limits) const;

    // One line of the last iteration: its first move, the reply it expects
    // and its score.
    struct Line {
        Move move;
        Move reply;
        int score = 0;
        int depth = 0;
        // Its place among the lines the search posted (1 = best), 0 for
        // the search's own result.
        int rank = 0;
    };

   private:
    // Keeps the lines of the last iteration and passes on those the caller
    // asked for.
    struct Collector : SearchReporter {
        SearchReporter* outer = nullptr;
        int outerLines = 1;
        Line lines[MAX_LINES];
        // Each line as it was posted, its moves kept.
        IterationInfo infos[MAX_LINES];
        Move pvs[MAX_LINES][MAX_PLIES];
        int count = 0;
        void iterationFinished(const IterationInfo& info) override;
    };

    // The index in lines of the line to play, or -1 for none.
    int choose(Board& board, const Line* lines, int count) const;

    Searcher& inner_;
    StrengthLevel level_ = strengthLevel(StrengthLevel::DEFAULT_ELO);
    std::uint64_t gameSeed_;
    // Nodes per millisecond, 0 until a search has measured it.
    std::int64_t nodesPerMs_ = 0;
    Collector collector_;
};

// A digest of the position (men, side to move, castling, en passant).
std::uint64_t positionDigest(const Board& board);

// Whether the move lets the other side mate at once; true for a move the
// Board refuses. The Board is left exactly as it was.
bool allowsMateInOne(Board& board, const Move& move);

}  // namespace kestrova

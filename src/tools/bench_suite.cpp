/*
 * Searches a fixed table of positions to one depth with either the classic or the strong searcher,
 * and adds up the nodes, so that two runs can be compared by total and by position. A depth comes
 * from the kind's default or from an argument; runBench then sets up each FEN, lists its root
 * moves, searches it and records an entry. printBench wraps that run, sending the lines and totals
 * to one stream and a refused position to the other. One searcher and one Board serve the whole
 * table, so anything the searcher keeps between runs passes from one position to the next in table
 * order.
 */
#include "tools/bench_suite.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <ostream>

#include "board/board.h"
#include "board/fen.h"
#include "search/clock.h"
#include "search/classic_searcher.h"
#include "search/strong/strong_searcher.h"

namespace kestrova::bench {

// Openings, quiet and tactical middlegames, endgames, sides in check, mates,
// stalemate, promotions and en passant, so that every branch of the search
// and the evaluation is walked.
const BenchPosition benchPositions[] = {
    // Openings.
    {"initial position", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"after 1.e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
    {"open sicilian", "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"},
    {"spanish", "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3"},
    {"queen's gambit declined", "rnbqkb1r/ppp2ppp/4pn2/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 2 4"},
    {"fianchetto defence", "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 1 6"},
    {"en passant available", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
    {"both sides may castle", "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 8"},

    // Middlegames with tactics.
    {"castling and pins", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"promotions and checks", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"pawn on the seventh", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
    {"symmetrical italian", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {"knight sacrifice on f6", "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1"},
    {"queen lift", "5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1"},
    {"open h-file", "r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1"},
    {"back rank threats", "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1"},
    {"closed centre", "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1"},
    {"hanging pieces", "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1"},
    {"fork on f7", "r1bqkb1r/pppp1Npp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNBQK2R b KQkq - 0 4"},

    // Endgames.
    {"rook behind the passer", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"rook bridge", "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1"},
    {"king and pawn", "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1"},
    {"pawn breakthrough", "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1"},
    {"queen against rook", "8/8/4k3/8/8/3r4/8/3QK3 w - - 0 1"},
    {"pawn race", "6k1/5ppp/8/8/8/8/PPP5/1K6 w - - 0 1"},
    {"rook and pawns", "8/7p/5k2/5p2/p1p2P2/Pr1pPK2/1P1R3P/8 b - - 0 1"},

    // Sides in check.
    {"check from a bishop", "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3"},
    {"rook gives check", "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1"},
    {"double check", "4k3/8/8/1B6/8/8/8/4R1K1 b - - 0 1"},

    // Mates and stalemate.
    {"back rank mate in one", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"},
    {"rook mate in two", "k7/8/2K5/8/8/8/8/7R w - - 0 1"},
    {"white is mated", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"},
    {"black is stalemated", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"},

    // Promotions.
    {"pawn to promote", "8/1P6/8/8/8/8/6k1/K7 w - - 0 1"},
    {"promote by capture", "3r4/2P5/8/8/8/8/k7/4K3 w - - 0 1"},
    {"black pawn to promote", "4k3/8/8/8/8/8/p7/4K3 b - - 0 1"},
};

// Taken from the array itself, so a new row is searched without another edit; it also changes the
// total, which then no longer compares with earlier runs.
const int benchPositionCount = static_cast<int>(sizeof benchPositions / sizeof benchPositions[0]);

// The kind is fixed when the program is built, by whether KESTROVA_BENCH_STRONG is defined.
SearchKind commandLineBenchSearch() {
#ifdef KESTROVA_BENCH_STRONG
    return SearchKind::STRONG;
#else
    return SearchKind::CLASSIC;
#endif
}

int defaultBenchDepth(SearchKind kind) { return kind == SearchKind::STRONG ? STRONG_DEFAULT_DEPTH : DEFAULT_DEPTH; }

// Turns an argument into a depth from 1 to MAX_DEPTH, or nullopt. The word "short" is tested
// first, since its depth depends on the kind of search.
std::optional<int> benchDepthFromArgument(std::string_view argument, SearchKind kind) {
    if (argument == "short") return kind == SearchKind::STRONG ? STRONG_SHORT_DEPTH : SHORT_DEPTH;
    int depth = 0;
    const char* end = argument.data() + argument.size();
    const auto [rest, error] = std::from_chars(argument.data(), end, depth);
    // The whole text must be a number: "12" gives 12, while "12x" stops before its end and "" or
    // "+5" fails to parse. "-3" parses and is refused by the range, and a value too large for int
    // comes back as an error.
    if (error != std::errc() || rest != end || depth < 1 || depth > MAX_DEPTH) return std::nullopt;
    return depth;
}

namespace {

void printEntry(std::ostream& out, int index, const BenchEntry& entry) {
    // A mated or stalemated root has no move, and the table holds both cases.
    const std::string best = entry.bestMove.isNone() ? "none" : entry.bestMove.moveText();
    char line[128];
    // The label is padded to 26 columns but not cut there, so a longer one shifts the columns
    // after it; snprintf bounds the whole line to the buffer.
    std::snprintf(line, sizeof line, "%3d %-26s nodes %10lld  best %s\n", index, entry.position->label,
                  static_cast<long long>(entry.nodes), best.c_str());
    // Flushed per position, so a long run shows each result as soon as it is ready.
    out << line << std::flush;
}

}  // namespace

// Without a progress stream the run is silent. The caller must check error before using the
// totals.
BenchResult runBench(int depth, std::ostream* progress, const BenchSearch& choice) {
    BenchResult result;
    if (progress != nullptr) *progress << "Depth " << depth << ", " << benchPositionCount << " positions\n";
    std::unique_ptr<Searcher> search;
    if (choice.kind == SearchKind::STRONG) {
        search = std::make_unique<StrongSearcher>();
    } else {
        search = std::make_unique<ClassicSearcher>();
    }
    search->configure(choice.settings);
    auto board = std::make_unique<Board>();

    // The clock starts after the searcher is built and configured, but setting up positions and
    // printing entries count towards the time.
    const std::int64_t start = wallClockMillis();
    for (int i = 0; i < benchPositionCount; ++i) {
        const BenchPosition& position = benchPositions[i];
        board->newGame();
        if (!setupFromFen(position.fen, *board)) {
            // The entries and node total gathered so far stay in the result, while the elapsed
            // time is not set.
            result.error = std::string("position refused: ") + position.fen;
            return result;
        }
        // As after "setboard": the root moves are listed before the search.
        board->searchPly = 0;
        // Generation fills the slice of the current ply, so searchPly has to be 0 first for the
        // moves to land where the root is read.
        board->generateMoves();

        const SearchResult searched = search->run(*board, SearchLimits{depth}, nullptr);
        // The entry points into the static table rather than copying the position, so it stays
        // valid after the run.
        result.entries.push_back({&position, searched.nodes, searched.bestMove});
        result.totalNodes += searched.nodes;
        if (progress != nullptr) printEntry(*progress, i + 1, result.entries.back());
    }
    result.elapsedMillis = wallClockMillis() - start;
    return result;
}

// On failure the heading and the lines of the positions already searched are on out; only the
// totals are withheld.
std::optional<BenchResult> printBench(int depth, std::ostream& out, std::ostream& err, const BenchSearch& search) {
    BenchResult result = runBench(depth, &out, search);
    if (!result.error.empty()) {
        err << result.error << '\n';
        return std::nullopt;
    }
    out << "Total nodes: " << result.totalNodes << '\n'
        << "Time: " << result.elapsedMillis << " ms\n"
        << "Nodes per second: " << result.nodesPerSecond() << '\n'
        << std::flush;
    return result;
}

}  // namespace kestrova::bench

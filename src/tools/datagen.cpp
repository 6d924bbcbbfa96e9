/*
 * Plays games of the strong search against itself and turns them into lines of position, score and
 * result. Worker threads draw game numbers from a shared atomic counter, and each plays whole
 * games on its own board and search, outside the lock. A game sets up an opening, then searches
 * and plays one move at a time until the rules or the adjudication end it; only then can its lines
 * be built, since each carries the result. Finished texts pass through a map keyed by game number,
 * so the output order does not depend on which thread finishes first.
 */
#include "tools/datagen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

#include "board/board.h"
#include "board/fen.h"
#include "board/move_probe.h"
#include "engine/result.h"
#include "search/strong/strong_searcher.h"
#include "search/strong/transposition_table.h"

namespace kestrova::datagen {

namespace {

// Milliseconds of a steady clock: only differences between two readings mean anything, and setting
// the system time does not disturb them.
std::int64_t wallMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// splitmix64: each game draws from a stream of its own, so that a game is
// the same whatever thread plays it.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be above 0; playRandomMove returns before drawing when it has no legal move.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// The root moves of the Board's position, generated at ply 0.
void listRootMoves(Board& board) {
    board.searchPly = 0;
    board.generateMoves();
}

// Plays a random legal move; false when there is none.
bool playRandomMove(Board& board, Random& random) {
    listRootMoves(board);
    Move legal[MAX_MOVES_PER_PLY];
    int count = 0;
    for (int i = board.firstMove[0]; i < board.firstMove[1]; ++i) {
        if (acceptsMove(board, board.moveStack[i])) legal[count++] = board.moveStack[i];
    }
    if (count == 0) return false;
    board.makeMove(legal[random.below(count)]);
    // The position reached becomes the new root, so the next listing again fills the range from
    // firstMove[0] to firstMove[1].
    board.searchPly = 0;
    return true;
}

// A position waiting for its game's result; the score is already from White's side.
struct Kept {
    std::string fen;
    int score;
};

// One thread's player: its own Board and single-threaded strong search.
class SelfPlay {
   public:
    explicit SelfPlay(const DatagenOptions& options) : options_(options), board_(std::make_unique<Board>()) {
        SearchSettings settings;
        settings.hashMb = options.hashMb;
        settings.threads = 1;
        search_.configure(settings);
    }

    std::string play(std::int64_t gameNumber, std::int64_t* positions) {
        Random random{options_.seed * 0x2545F4914F6CDD1Dull + static_cast<std::uint64_t>(gameNumber)};
        std::vector<Kept> kept;
        // Empty means "no game yet": a rejected opening leaves it empty and the loop tries again.
        std::string result;
        // An opening that is lost at once, or that ends the game, is replaced.
        for (int attempt = 0; result.empty(); ++attempt) {
            kept.clear();
            if (!setUpOpening(gameNumber, random)) continue;
            // Attempts 0 to 99 may reject a lopsided opening; from attempt 100 on it is played
            // whatever its score. Without this limit, a file opening with no random plies could
            // come up again and again, as a retry takes the same FEN.
            result = playOut(kept, attempt < 100);
        }
        std::string text;
        for (const Kept& k : kept) {
            text += k.fen;
            text += " | ";
            text += std::to_string(k.score);
            text += " | ";
            text += result;
            text += '\n';
        }
        if (positions != nullptr) *positions = static_cast<std::int64_t>(kept.size());
        return text;
    }

   private:
    bool setUpOpening(std::int64_t gameNumber, Random& random) {
        Board& b = *board_;
        b.newGame();
        // The classic terms read who has castled: a new game has not.
        b.whiteCastled = false;
        b.blackCastled = false;
        const bool fromFile = !options_.openings.empty();
        if (fromFile) {
            // Openings are taken in turn by game number: with 3 of them, game 7 takes index 1. A
            // retry keeps the FEN, but its random plies continue the game's stream and so can
            // differ.
            const std::string& fen = options_.openings[static_cast<std::size_t>(
                gameNumber % static_cast<std::int64_t>(options_.openings.size()))];
            if (!setupFromFen(fen, b)) return false;
        }
        // An explicit 0 is respected; only a negative value selects the default.
        const int plies = options_.randomPlies >= 0 ? options_.randomPlies : (fromFile ? 0 : 8);
        for (int i = 0; i < plies; ++i) {
            if (!playRandomMove(b, random)) return false;
        }
        // Random plies already lie on the undo stack, so move numbers are counted from this mark:
        // with 8 of them, undoCount 13 gives 1 + 5 / 2 = move 3.
        firstPly_ = b.undoCount;
        // The counters of a set-up position are not read: moves count from 1.
        return true;
    }

    // Plays the game to its end; its result from White's side ("1.0",
    // "0.5", "0.0"), or nothing when the opening is to be replaced.
    std::string playOut(std::vector<Kept>& kept, bool mayReject) {
        Board& b = *board_;
        int whiteScores[MAX_GAME_PLIES];
        int scored = 0;
        for (;;) {
            listRootMoves(b);
            b.computeRootMaterial();
            switch (gameResult(b, RepetitionRule::KEYS)) {
                case GameResult::WHITE_MATED:
                    return "0.0";
                case GameResult::BLACK_MATED:
                    return "1.0";
                case GameResult::NONE:
                    break;
                default:
                    return "0.5";
            }
            // Also the bound of whiteScores: each round stores one score, so 400 of them fill
            // indexes 0 to 399.
            if (scored >= MAX_GAME_PLIES) return "0.5";

            SearchLimits limits;
            limits.nodes = options_.nodes;
            limits.infinite = true;
            limits.classicEvaluation = options_.classicEvaluation;
            const bool inCheck = b.sideToMoveInCheck();
            const SearchResult searched = search_.run(b, limits, nullptr);
            if (searched.bestMove.isNone()) return "0.5";
            // The search scores for the side to move; the sign is turned when that is Black.
            const int white = b.sideToMove == WHITE ? searched.score : -searched.score;
            if (scored == 0 && mayReject && std::abs(white) > MAX_OPENING_SCORE) return "";
            whiteScores[scored++] = white;

            const bool tactical = (searched.bestMove.flags & (MOVE_CAPTURE | MOVE_PROMOTION)) != 0;
            const bool mate = std::abs(searched.score) >= strong::MATE_BOUND;
            // Positions left out here are still played on, and their scores still count towards
            // adjudication.
            if (!inCheck && !tactical && !mate) {
                const int moveNumber = 1 + (b.undoCount - firstPly_) / 2;
                kept.push_back({fenOf(b, moveNumber), white});
            }

            if (const char* adjudged = adjudicate(whiteScores, scored)) return adjudged;
            if (!b.makeMove(searched.bestMove)) return "0.5";
            b.searchPly = 0;
        }
    }

    // Scores run from the first searched ply. Four in a row such as 2100, 2300, 2050, 2000 win for
    // White, while a 1990 among them breaks the run. A draw needs at least 80 scores, the last 12
    // within 10 of zero: at count 80, indexes 68 to 79. Null means play on.
    static const char* adjudicate(const int* scores, int count) {
        if (count >= WIN_PLIES) {
            const int* last = scores + count - WIN_PLIES;
            if (std::all_of(last, last + WIN_PLIES, [](int s) { return s >= WIN_SCORE; })) return "1.0";
            if (std::all_of(last, last + WIN_PLIES, [](int s) { return s <= -WIN_SCORE; })) return "0.0";
        }
        if (count >= DRAW_FROM_PLY && count >= DRAW_PLIES) {
            const int* last = scores + count - DRAW_PLIES;
            if (std::all_of(last, last + DRAW_PLIES, [](int s) { return std::abs(s) <= DRAW_SCORE; })) return "0.5";
        }
        return nullptr;
    }

    // Held by reference, so the options must outlive the player.
    const DatagenOptions& options_;
    std::unique_ptr<Board> board_;
    StrongSearcher search_;
    int firstPly_ = 0;
};

}  // namespace

std::string playGame(const DatagenOptions& options, std::int64_t gameNumber, std::int64_t* positions) {
    SelfPlay player(options);
    return player.play(gameNumber, positions);
}

DatagenTotals runDatagen(const DatagenOptions& options, std::ostream& out, std::ostream* progress) {
    const std::int64_t start = wallMs();
    std::atomic<std::int64_t> nextGame{0};
    std::mutex mutex;
    // Finished games wait here until every game before them is written.
    std::map<std::int64_t, std::string> waiting;
    std::int64_t nextToWrite = 0;
    DatagenTotals totals;
    std::int64_t lastReport = start;

    auto work = [&] {
        SelfPlay player(options);
        for (;;) {
            const std::int64_t game = nextGame.fetch_add(1);
            if (game >= options.games) return;
            std::int64_t kept = 0;
            std::string text = player.play(game, &kept);
            const std::lock_guard<std::mutex> lock(mutex);
            // Entered even when the game kept nothing, since a missing number would hold back
            // every later game.
            waiting.emplace(game, std::move(text));
            totals.positions += kept;
            ++totals.games;
            // If games finish in the order 0, 2, 1, game 2 waits in the map and is written right
            // after game 1, under the same lock.
            for (auto it = waiting.find(nextToWrite); it != waiting.end(); it = waiting.find(nextToWrite)) {
                out << it->second;
                waiting.erase(it);
                ++nextToWrite;
            }
            const std::int64_t now = wallMs();
            if (progress != nullptr && (now - lastReport >= 10000 || totals.games == options.games)) {
                lastReport = now;
                out.flush();
                // At least 1, as it divides the rate below.
                const std::int64_t ms = std::max<std::int64_t>(now - start, 1);
                *progress << "games " << totals.games << ", positions " << totals.positions << ", "
                          << totals.positions * 1000 / ms << " positions/s\n"
                          << std::flush;
            }
        }
    };
    // The calling thread works too, so the pool holds one thread fewer; 0 or a negative count
    // still gives one worker.
    const int threads = std::max(1, options.threads);
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so they must end before totals is read
    // without the lock and returned.
    for (std::thread& t : pool) t.join();
    out.flush();
    totals.elapsedMs = wallMs() - start;
    return totals;
}

}  // namespace kestrova::datagen

// kestrova-openings: the project's opening file. Random legal plies from the
// start position, kept when an engine's short search scores the position
// close to equal. See --help.

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "match/engine_process.h"
#include "match/random_opening.h"

namespace {

using namespace kestrova::match;

// Makes an opening file by generating random walks in one thread and scoring them in several, each
// with its own engine process. Walks come in batches: main draws distinct positions, the threads
// fill one score slot per position, and after the join main keeps those within the window in walk
// order. Each engine must pass handshake before scoreOf sends it a position. The positions go to
// standard output only once enough are kept, while progress and errors go to standard error.
constexpr const char* USAGE =
    "usage: kestrova-openings [options] > FILE\n"
    "\n"
    "Walks random legal plies from the start position and prints the FEN of\n"
    "each position an engine's short search scores within the window, in the\n"
    "order the walks were made, until it has COUNT of them. The same options\n"
    "give the same file, whatever the concurrency.\n"
    "\n"
    "  --engine COMMAND   the UCI engine that scores ('build/kestrova --search strong')\n"
    "  --go TEXT          its search ('depth 12')\n"
    "  --count N          positions to print (400)\n"
    "  --plies N          random plies from the start (8)\n"
    "  --seed N           the random walks' seed (1)\n"
    "  --window CP        the largest score kept, either way (50)\n"
    "  --concurrency N    engines at once (1)\n";

using Clock = std::chrono::steady_clock;

// The engine's last exact score for the position, or nothing.
std::optional<int> scoreOf(EngineProcess& engine, const std::string& fen, const std::string& go) {
    // Tells the engine that what follows is a new game, so that a score does not lean on the
    // positions this process happened to search before. Which thread gets which position varies
    // from run to run.
    engine.send("ucinewgame");
    engine.send("position fen " + fen);
    engine.send("go " + go);
    std::optional<int> score;
    std::string line;
    // One deadline for the whole search, not for each line read.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (engine.readLine(line, deadline) == EngineProcess::ReadStatus::LINE) {
        if (line.starts_with("bestmove")) return score;
        const std::size_t at = line.find(" score ");
        if (!line.starts_with("info") || at == std::string::npos) continue;
        // Skips lowerbound and upperbound scores, which are not exact. An earlier exact score
        // stays in place.
        if (line.find("bound", at) != std::string::npos) continue;
        // In "info depth 12 score cp -35 nodes 900" the match is at 13, so the number is read from
        // 23 and atoi stops at the space, giving -35.
        if (line.compare(at, 10, " score cp ") == 0) {
            score = std::atoi(line.c_str() + at + 10);
        } else {
            score = 100000;  // a mate either way is never kept
        }
    }
    // Reading stopped before bestmove, so even a score already seen is dropped and the position
    // counts as unscored.
    return std::nullopt;
}

// Reads past whatever the engine prints before "uciok", for ten seconds at most in all.
bool handshake(EngineProcess& engine) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    std::string line;
    engine.send("uci");
    while (engine.readLine(line, deadline) == EngineProcess::ReadStatus::LINE) {
        if (line == "uciok") return true;
    }
    return false;
}

int usageError(const std::string& what) {
    std::cerr << "kestrova-openings: " << what << "\n" << USAGE;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = "build/kestrova --search strong";
    std::string go = "depth 12";
    long long count = 400;
    long long plies = 8;
    long long seed = 1;
    long long window = 50;
    long long concurrency = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "-h" || flag == "--help") {
            std::cout << USAGE;
            return 0;
        }
        if (i + 1 >= argc) return usageError(std::string(flag) + " needs a value");
        const char* value = argv[++i];
        char* end = nullptr;
        const long long number = std::strtoll(value, &end, 10);
        // The whole value must be a number: "12x" leaves end on the x and is refused, as are an
        // empty value and a negative one.
        const bool numeric = end != value && *end == '\0' && number >= 0;
        if (flag == "--engine") {
            command = value;
        } else if (flag == "--go") {
            go = value;
        } else if (numeric && flag == "--count") {
            count = number;
        } else if (numeric && flag == "--plies" && number < 200) {
            plies = number;
        } else if (numeric && flag == "--seed") {
            seed = number;
        } else if (numeric && flag == "--window") {
            window = number;
        } else if (numeric && flag == "--concurrency" && number >= 1 && number <= 64) {
            concurrency = number;
        } else {
            // Unknown flags end up here too, as do numbers outside a flag's range.
            return usageError("a bad argument: " + std::string(flag) + " " + value);
        }
    }

    // One generator feeds all the batches, so the walks form a single sequence fixed by the seed.
    std::mt19937_64 random(static_cast<std::uint64_t>(seed));
    // Lives across batches: a position scored once is neither scored again nor printed twice, even
    // if it was rejected.
    std::set<std::string> seen;
    std::vector<std::string> kept;
    // Batches of distinct walks are scored in parallel; what is kept follows
    // the order of the walks.
    const std::size_t batchSize = static_cast<std::size_t>(64 * concurrency);
    long long walks = 0;
    while (static_cast<long long>(kept.size()) < count) {
        std::vector<std::string> batch;
        for (int tries = 0; batch.size() < batchSize && tries < 1000000; ++tries) {
            ++walks;
            if (std::optional<std::string> fen = randomOpening(static_cast<int>(plies), random)) {
                if (seen.insert(*fen).second) batch.push_back(*fen);
            }
        }
        // A short batch is still scored; only an empty one gives up. With --plies 1 there are just
        // 20 positions to find, so the second batch comes out empty, and if the count is not met
        // by then nothing is printed.
        if (batch.empty()) {
            std::cerr << "kestrova-openings: no new position after a million walks\n";
            return 1;
        }
        std::vector<std::optional<int>> scores(batch.size());
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        std::vector<std::thread> threads;
        for (long long t = 0; t < concurrency; ++t) {
            // Capturing by reference holds because the threads are joined before the batch and its
            // scores go out of scope.
            threads.emplace_back([&] {
                EngineProcess engine(commandWords(command));
                if (!engine.running() || !handshake(engine)) {
                    failed = true;
                    return;
                }
                // next++ hands each index to one thread only, so the slots of scores are written
                // without a lock.
                for (std::size_t i = next++; i < batch.size(); i = next++) scores[i] = scoreOf(engine, batch[i], go);
            });
        }
        for (std::thread& thread : threads) thread.join();
        if (failed) {
            std::cerr << "kestrova-openings: cannot start '" << command << "' as a UCI engine\n";
            return 1;
        }
        // A higher concurrency makes larger batches, 128 walks for 2 against 64 for 1. Stopping at
        // count drops the surplus, so the kept list is the same.
        for (std::size_t i = 0; i < batch.size() && static_cast<long long>(kept.size()) < count; ++i) {
            if (scores[i] && *scores[i] >= -window && *scores[i] <= window) kept.push_back(batch[i]);
        }
        std::cerr << kept.size() << " of " << count << " kept after " << walks << " walks\n";
    }
    for (const std::string& fen : kept) std::cout << fen << "\n";
    return 0;
}

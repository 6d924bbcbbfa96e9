#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "board/move.h"

namespace kestrova::strong {

// Scores at or beyond this are mates: +-(MATE_SCORE - plies from the root).
constexpr int MATE_SCORE = 10000;
constexpr int MATE_BOUND = 9000;

enum class Bound : std::uint8_t { NONE = 0, UPPER = 1, LOWER = 2, EXACT = 3 };

// What one entry holds, unpacked.
struct TableHit {
    Move move;  // from, to and promotion only; none when the entry has none
    int score = 0;
    int eval = 0;
    int depth = 0;
    Bound bound = Bound::NONE;
};

// A mate score is stored as the distance from the node, so that an entry
// reached at another ply means the same mate; read back it counts from the root.
constexpr int scoreToTable(int score, int ply) {
    return score >= MATE_BOUND ? score + ply : score <= -MATE_BOUND ? score - ply : score;
}
constexpr int scoreFromTable(int score, int ply) {
    return score >= MATE_BOUND ? score - ply : score <= -MATE_BOUND ? score + ply : score;
}

// The hash shared by every thread of the strong search, without locks. An
// entry is two 64-bit words: the data and the key XOR the data. A reader
// takes the entry only when the two give back its key, so an entry torn by
// two writers at once reads as a miss. Four entries fill a bucket of one
// cache line; a new entry replaces the one of the same key, else the
// shallowest, where an entry of an earlier search counts as shallower.
class TranspositionTable {
   public:
    static constexpr int BUCKET_ENTRIES = 4;

    // Allocates the table (the only allocation), empty.
    void resize(int megabytes);
    void clear();
    // A new search: older entries give way first.
    void newSearch() { age_ = (age_ + 1) & AGE_MASK; }

    bool probe(std::uint64_t key, int ply, TableHit& hit) const;
    // Starts loading the key's bucket, for a probe soon after.
    void prefetch(std::uint64_t key) const {
        if (bucketCount_ != 0) __builtin_prefetch(&bucketOf(key));
    }
    void store(std::uint64_t key, int ply, const Move& move, int score, int eval, int depth, Bound bound);
    // Entries of the current search in a sample of the table, in permille.
    int hashFull() const;

    std::size_t bucketCount() const { return bucketCount_; }
    std::size_t bytes() const { return bucketCount_ * sizeof(Bucket); }

   private:
    static constexpr int AGE_MASK = 63;
    // Plain words, so that clear() can wipe the table at once while no
    // search runs; during a search every access goes through atomic_ref.
    struct Entry {
        std::uint64_t check = 0;
        std::uint64_t data = 0;
    };
#ifdef KESTROVA_NO_THREADS
    // One thread: plain words (emscripten's library has no atomic_ref).
    static std::uint64_t load(const std::uint64_t& word) { return word; }
    static void save(std::uint64_t& word, std::uint64_t value) { word = value; }
#else
    static std::uint64_t load(const std::uint64_t& word) {
        return std::atomic_ref<const std::uint64_t>(word).load(std::memory_order_relaxed);
    }
    static void save(std::uint64_t& word, std::uint64_t value) {
        std::atomic_ref<std::uint64_t>(word).store(value, std::memory_order_relaxed);
    }
#endif
    struct alignas(64) Bucket {
        Entry entries[BUCKET_ENTRIES];
    };
    static_assert(std::is_trivially_copyable_v<Bucket>, "clear() wipes the buckets with memset");

    Bucket& bucketOf(std::uint64_t key) const {
        return buckets_[static_cast<std::size_t>((static_cast<unsigned __int128>(key) * bucketCount_) >> 64)];
    }

    std::unique_ptr<Bucket[]> buckets_;
    std::size_t bucketCount_ = 0;
    int age_ = 0;
};

}  // namespace kestrova::strong

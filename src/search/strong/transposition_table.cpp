/*
 * Packs search results into 64-bit words and keeps them in a fixed array of buckets that the
 * search threads read and write at the same time. A key picks one bucket, and both lookup and
 * storing scan only that bucket's entries. The age, advanced once per search, is written into each
 * entry and later decides which one gives way and which count as current. The table must be
 * resized before it holds anything; until then lookups miss and stores do nothing.
 */
#include "search/strong/transposition_table.h"

#include <algorithm>
#include <cstring>

namespace kestrova::strong {

namespace {

// Data word: move from (6 bits), to (6), promotion (3), a bit for "has a
// move", then depth (8), bound (2), age (6), score (16), eval (16).
std::uint64_t pack(const Move& move, int score, int eval, int depth, Bound bound, int age) {
    const std::uint64_t m =
        move.isNone() ? 0 : (move.from | move.to << 6 | (move.promote & 7) << 12 | 1u << 15);
    // Score and eval pass through uint16_t so that a negative value does not spread its sign over
    // the higher fields: -5 is stored as 65531 and scoreOf() turns it back into -5. Depths below 0
    // are stored as 0.
    return m | static_cast<std::uint64_t>(std::clamp(depth, 0, 255)) << 16 |
           static_cast<std::uint64_t>(bound) << 24 | static_cast<std::uint64_t>(age) << 26 |
           static_cast<std::uint64_t>(static_cast<std::uint16_t>(score)) << 32 |
           static_cast<std::uint64_t>(static_cast<std::uint16_t>(eval)) << 48;
}

Move moveOf(std::uint64_t data) {
    if (!(data & (1u << 15))) return NO_MOVE;
    return Move(static_cast<int>(data & 63), static_cast<int>((data >> 6) & 63), static_cast<int>((data >> 12) & 7),
                0, 0);
}
int depthOf(std::uint64_t data) { return static_cast<int>((data >> 16) & 255); }
Bound boundOf(std::uint64_t data) { return static_cast<Bound>((data >> 24) & 3); }
int ageOf(std::uint64_t data) { return static_cast<int>((data >> 26) & 63); }
int scoreOf(std::uint64_t data) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(data >> 32)); }
int evalOf(std::uint64_t data) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(data >> 48)); }

}  // namespace

void TranspositionTable::resize(int megabytes) {
    const std::size_t count = std::max<std::size_t>(1, static_cast<std::size_t>(megabytes) * 1024 * 1024 / sizeof(Bucket));
    if (count != bucketCount_) {
        // The old table is freed before the new one is allocated, so both never take up memory
        // together.
        buckets_.reset();
        buckets_ = std::make_unique<Bucket[]>(count);
        bucketCount_ = count;
    }
    clear();
}

void TranspositionTable::clear() {
    std::memset(static_cast<void*>(buckets_.get()), 0, bytes());
    age_ = 0;
}

bool TranspositionTable::probe(std::uint64_t key, int ply, TableHit& hit) const {
    if (bucketCount_ == 0) return false;
    const Bucket& bucket = bucketOf(key);
    for (const Entry& e : bucket.entries) {
        const std::uint64_t data = load(e.data);
        const std::uint64_t check = load(e.check);
        // A wiped entry XORs to 0, which a key could equal, so the bound is tested as well.
        if ((check ^ data) != key || boundOf(data) == Bound::NONE) continue;
        hit.move = moveOf(data);
        hit.score = scoreFromTable(scoreOf(data), ply);
        hit.eval = evalOf(data);
        hit.depth = depthOf(data);
        hit.bound = boundOf(data);
        return true;
    }
    return false;
}

void TranspositionTable::store(std::uint64_t key, int ply, const Move& move, int score, int eval, int depth,
                               Bound bound) {
    if (bucketCount_ == 0) return;
    Bucket& bucket = bucketOf(key);
    Entry* target = nullptr;
    std::uint64_t old = 0;
    int worst = INT32_MAX;
    for (Entry& e : bucket.entries) {
        const std::uint64_t data = load(e.data);
        const std::uint64_t check = load(e.check);
        if ((check ^ data) == key) {
            target = &e;
            old = data;
            break;
        }
        // Older searches' entries count eight plies shallower per search.
        const int staleness = (age_ - ageOf(data)) & AGE_MASK;
        // A depth 12 entry from two searches ago is worth 12 - 16 = -4 and goes before a current
        // one of depth 0. The mask keeps the difference right when the age wraps from 63 to 0.
        const int worth = boundOf(data) == Bound::NONE ? -1000 : depthOf(data) - 8 * staleness;
        if (worth < worst) {
            worst = worth;
            target = &e;
            old = 0;
        }
    }
    Move kept = move;
    if (old != 0) {
        // The same position: a shallower result of the same search does not
        // displace a deeper one, unless it is exact; the best move is kept
        // when the new result has none.
        if (kept.isNone()) kept = moveOf(old);
        // With 10 stored, a new depth of 6 is dropped, move included, while 7 replaces it.
        if (bound != Bound::EXACT && ageOf(old) == age_ && depth + 3 < depthOf(old)) return;
    }
    const std::uint64_t data = pack(kept, scoreToTable(score, ply), eval, depth, bound, age_);
    save(target->data, data);
    save(target->check, key ^ data);
}

int TranspositionTable::hashFull() const {
    // 250 buckets of four make 1000 entries, so the count is already in permille; a smaller table
    // is scaled below.
    const std::size_t sample = std::min<std::size_t>(bucketCount_, 250);
    int used = 0;
    for (std::size_t i = 0; i < sample; ++i) {
        for (const Entry& e : buckets_[i].entries) {
            const std::uint64_t data = load(e.data);
            if (boundOf(data) != Bound::NONE && ageOf(data) == age_) ++used;
        }
    }
    return sample == 0 ? 0 : static_cast<int>(used * 1000 / (sample * BUCKET_ENTRIES));
}

}  // namespace kestrova::strong

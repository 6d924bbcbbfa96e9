#include "search/strong/see.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "board/board_tables.h"

namespace kestrova::strong {

namespace {

constexpr std::uint64_t bit(int square) { return std::uint64_t{1} << square; }

int firstMan(std::uint64_t men, bool rising) { return rising ? std::countr_zero(men) : 63 - std::countl_zero(men); }

std::uint64_t colourBits(const Board& b, int colour) {
    const std::uint64_t(&men)[6] = b.pieceBits[colour];
    return men[PAWN] | men[KNIGHT] | men[BISHOP] | men[ROOK] | men[QUEEN] | men[KING];
}

// Both colours' men on occ that hit square s, through the men of occ only.
std::uint64_t attackersTo(const Board& b, int s, std::uint64_t occ) {
    const auto& p = b.pieceBits;
    std::uint64_t attackers = (b.knightStepBits[s] & (p[WHITE][KNIGHT] | p[BLACK][KNIGHT])) |
                              (b.kingStepBits[s] & (p[WHITE][KING] | p[BLACK][KING])) |
                              (b.pawnAttackerBits[WHITE][s] & p[WHITE][PAWN]) |
                              (b.pawnAttackerBits[BLACK][s] & p[BLACK][PAWN]);
    const std::uint64_t straight = p[WHITE][ROOK] | p[BLACK][ROOK] | p[WHITE][QUEEN] | p[BLACK][QUEEN];
    const std::uint64_t diagonal = p[WHITE][BISHOP] | p[BLACK][BISHOP] | p[WHITE][QUEEN] | p[BLACK][QUEEN];
    // Only a ray that holds a slider of the right kind needs its first man.
    for (int d = 0; d < 4; ++d) {
        const std::uint64_t ray = b.rookRayBits[s][d] & occ;
        if (ray & straight) attackers |= bit(firstMan(ray, rookRayRises[d])) & straight;
        const std::uint64_t diag = b.bishopRayBits[s][d] & occ;
        if (diag & diagonal) attackers |= bit(firstMan(diag, bishopRayRises[d])) & diagonal;
    }
    return attackers & occ;
}

// The slider, if any, that the man leaving square from uncovers against
// square s: the first man of occ behind it on the line from s.
std::uint64_t uncoveredAttacker(const Board& b, int s, int from, std::uint64_t occ) {
    const int r = b.lineRay[s][from];
    if (r < 0) return 0;
    const auto& p = b.pieceBits;
    const bool straight = r < 4;
    const std::uint64_t ray = (straight ? b.rookRayBits[s][r] : b.bishopRayBits[s][r - 4]) & occ;
    if (!ray) return 0;
    const std::uint64_t sliders = p[WHITE][QUEEN] | p[BLACK][QUEEN] |
                                  (straight ? p[WHITE][ROOK] | p[BLACK][ROOK] : p[WHITE][BISHOP] | p[BLACK][BISHOP]);
    return bit(firstMan(ray, straight ? rookRayRises[r] : bishopRayRises[r - 4])) & sliders;
}

int capturedValue(const Board& b, const Move& move) {
    if (move.flags & MOVE_EN_PASSANT) return seeValue[PAWN];
    return seeValue[b.squarePiece[move.to]];
}

}  // namespace

bool seeAtLeast(const Board& b, const Move& move, int threshold) {
    if (move.flags & (MOVE_CASTLE | MOVE_PROMOTION)) return capturedValue(b, move) >= threshold;
    const int to = move.to;
    int swap = capturedValue(b, move) - threshold;
    if (swap < 0) return false;
    swap = seeValue[b.squarePiece[move.from]] - swap;
    if (swap <= 0) return true;

    std::uint64_t occ = b.occupied ^ bit(move.from) ^ bit(to);
    if (move.flags & MOVE_EN_PASSANT) occ ^= bit(b.sideToMove == WHITE ? to + 8 : to - 8);
    const std::uint64_t colours[2] = {colourBits(b, WHITE), colourBits(b, BLACK)};
    std::uint64_t attackers = attackersTo(b, to, occ);
    int side = b.sideToMove;
    bool moverWins = true;
    for (;;) {
        side ^= 1;
        attackers &= occ;
        const std::uint64_t mine = attackers & colours[side];
        if (!mine) break;
        moverWins = !moverWins;
        int type = PAWN;
        while (!(mine & b.pieceBits[side][type])) ++type;
        if (type == KING) {
            // The king may take only when nothing takes it back: otherwise
            // the exchange ended with the capture before.
            return (attackers & colours[side ^ 1]) ? !moverWins : moverWins;
        }
        swap = seeValue[type] - swap;
        if (swap < static_cast<int>(moverWins)) break;
        // The least valuable attacker takes; only its line can bring in a
        // new one, so attackersTo(b, to, occ) need not be worked out again.
        const int from = std::countr_zero(mine & b.pieceBits[side][type]);
        occ ^= bit(from);
        attackers |= uncoveredAttacker(b, to, from, occ);
    }
    return moverWins;
}

}  // namespace kestrova::strong

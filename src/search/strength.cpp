#include "search/strength.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kestrova {

namespace {

struct Anchor {
    int elo;
    double nodes;
    int spreadCp;
};

// Set by matches against the rated opponent (see the README's table); the
// levels in between are interpolated, the budget on a logarithmic scale.
// The rated opponent plays no lower than 1350: the first anchor halves the
// budget again. The last is the clock's whole budget, nearly full strength.
constexpr Anchor ANCHORS[] = {
    {1000, 600, 150},
    {1350, 1250, 130},
    {1600, 3500, 96},
    {1850, 14000, 56},
    {2100, 2000000, 8},
};
constexpr int LINES = 5;

static_assert(ANCHORS[0].elo == StrengthLevel::MIN_ELO);
static_assert(ANCHORS[std::size(ANCHORS) - 1].elo == StrengthLevel::MAX_ELO);

}  // namespace

StrengthLevel strengthLevel(int elo) {
    StrengthLevel level;
    level.elo = std::clamp(elo, StrengthLevel::MIN_ELO, StrengthLevel::MAX_ELO);
    level.lines = LINES;
    std::size_t upper = 1;
    while (upper + 1 < std::size(ANCHORS) && ANCHORS[upper].elo < level.elo) ++upper;
    const Anchor& a = ANCHORS[upper - 1];
    const Anchor& b = ANCHORS[upper];
    const double t = static_cast<double>(level.elo - a.elo) / (b.elo - a.elo);
    level.nodes = std::llround(a.nodes * std::pow(b.nodes / a.nodes, t));
    level.spreadCp = static_cast<int>(std::lround(a.spreadCp + (b.spreadCp - a.spreadCp) * t));
    return level;
}

}  // namespace kestrova

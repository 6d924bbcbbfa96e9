/*
 * Judges a match from its game pairs, counted by score in five cells. The counts become
 * frequencies, which are fitted once to the mean score of each Elo hypothesis; the log of the
 * ratio of the two fits, summed over the pairs, is the LLR that verdictOf holds against the
 * bounds. The Elo estimate is separate and works from the raw counts.
 */
#include "match/sprt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrova::match {

namespace {

// A pair's points as a share of the two available: cell 1, half a point, is 0.25.
constexpr std::array<double, 5> PAIR_SCORE = {0.0, 0.25, 0.5, 0.75, 1.0};
// Stands in for a count of zero, which would make both fitted values 0 and their ratio in the LLR
// not a number.
constexpr double EMPTY_CELL = 1e-3;
// The two-sided 95% quantile of the normal distribution.
constexpr double Z95 = 1.959963984540054;

// The distribution nearest to p (in the likelihood sense) whose mean score
// is s: q_i = p_i / (1 + lambda (x_i - s)), with lambda the root of
// sum p_i (x_i - s) / (1 + lambda (x_i - s)) = 0. That sum falls as lambda
// rises, over the interval where every denominator stays positive, so a
// bisection finds it.
std::array<double, 5> nearestWithMean(const std::array<double, 5>& p, double s) {
    // s must lie strictly between 0 and 1, so that both ends become finite. For s = 0.5 the
    // outermost scores set the interval to -2 and 2.
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < 5; ++i) {
        const double d = PAIR_SCORE[i] - s;
        if (d > 0) low = std::max(low, -1.0 / d);
        if (d < 0) high = std::min(high, -1.0 / d);
    }
    const auto slope = [&](double lambda) {
        double sum = 0.0;
        for (std::size_t i = 0; i < 5; ++i) {
            const double d = PAIR_SCORE[i] - s;
            sum += p[i] * d / (1.0 + lambda * d);
        }
        return sum;
    };
    for (int step = 0; step < 200; ++step) {
        const double middle = 0.5 * (low + high);
        // Stops once no double lies between the ends; until then the middle is strictly inside,
        // where the denominators are positive.
        if (middle <= low || middle >= high) break;
        (slope(middle) > 0 ? low : high) = middle;
    }
    const double lambda = 0.5 * (low + high);
    std::array<double, 5> q{};
    // No rescaling is needed: at the root the q values sum to 1 if the p values do.
    for (std::size_t i = 0; i < 5; ++i) q[i] = p[i] / (1.0 + lambda * (PAIR_SCORE[i] - s));
    return q;
}

}  // namespace

std::int64_t Pentanomial::total() const {
    std::int64_t sum = 0;
    for (const std::int64_t count : pairs) sum += count;
    return sum;
}

// With alpha and beta at 0.05 the bounds are log(0.05 / 0.95) = -2.94 and log(0.95 / 0.05) = 2.94.
double SprtBounds::lower() const { return std::log(beta / (1.0 - alpha)); }
double SprtBounds::upper() const { return std::log((1.0 - beta) / alpha); }

double scoreOfElo(double elo) { return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0)); }
double eloOfScore(double score) {
    // The ends have no finite Elo. eloEstimate can ask beyond them, when the mean plus or minus
    // the spread leaves the range 0 to 1.
    if (score <= 0.0) return -std::numeric_limits<double>::infinity();
    if (score >= 1.0) return std::numeric_limits<double>::infinity();
    return -400.0 * std::log10(1.0 / score - 1.0);
}

double logLikelihoodRatio(const Pentanomial& counts, double elo0, double elo1) {
    if (counts.total() == 0) return 0.0;

    std::array<double, 5> p{};
    double sum = 0.0;
    for (std::size_t i = 0; i < 5; ++i) {
        p[i] = counts.pairs[i] > 0 ? static_cast<double>(counts.pairs[i]) : EMPTY_CELL;
        sum += p[i];
    }
    for (double& value : p) value /= sum;

    const std::array<double, 5> q0 = nearestWithMean(p, scoreOfElo(elo0));
    const std::array<double, 5> q1 = nearestWithMean(p, scoreOfElo(elo1));
    double perPair = 0.0;
    for (std::size_t i = 0; i < 5; ++i) perPair += p[i] * std::log(q1[i] / q0[i]);
    // perPair is the mean gain per pair, so the total scales with the number of pairs. It is
    // positive when the results fit elo1 better than elo0.
    return sum * perPair;
}

SprtVerdict verdictOf(double llr, const SprtBounds& bounds) {
    if (llr >= bounds.upper()) return SprtVerdict::ACCEPT_H1;
    if (llr <= bounds.lower()) return SprtVerdict::ACCEPT_H0;
    return SprtVerdict::CONTINUE;
}

EloEstimate eloEstimate(const Pentanomial& counts) {
    const std::int64_t n = counts.total();
    if (n == 0) return {0.0, std::numeric_limits<double>::infinity()};
    double mean = 0.0;
    for (std::size_t i = 0; i < 5; ++i) mean += PAIR_SCORE[i] * static_cast<double>(counts.pairs[i]);
    mean /= static_cast<double>(n);
    double variance = 0.0;
    for (std::size_t i = 0; i < 5; ++i) {
        const double d = PAIR_SCORE[i] - mean;
        variance += d * d * static_cast<double>(counts.pairs[i]);
    }
    variance /= static_cast<double>(n);
    const double spread = Z95 * std::sqrt(variance / static_cast<double>(n));
    EloEstimate estimate;
    estimate.elo = eloOfScore(mean);
    // One pair, or pairs that all scored the same, show no spread to measure, so the margin is
    // infinite. Otherwise it is half the Elo width of the interval: cells 0, 1, 2, 1, 0 give a
    // mean of 0.5, a spread of about 0.173 and a margin near 126 Elo.
    estimate.margin = n < 2 || variance <= 0.0
                          ? std::numeric_limits<double>::infinity()
                          : 0.5 * (eloOfScore(mean + spread) - eloOfScore(mean - spread));
    return estimate;
}

}  // namespace kestrova::match

#include "match/sprt.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kestrova::match {
namespace {

// The expected values were worked out apart from this code, in Python, with
// the same definitions: p the pair frequencies (an empty cell counted as a
// thousandth of a pair), x = 0, 1/4, 1/2, 3/4, 1 the pair scores, s0 and s1
// the scores of elo0 and elo1; for each s the multiplier solving
// sum p (x - s) / (1 + l (x - s)) = 0 was found by bisection between the
// poles in double precision, and LLR = N sum p ln(q1 / q0) with
// q = p / (1 + l (x - s)). The quadratic approximation
// N (s1 - s0) (2 mean - s0 - s1) / (2 var) agrees to within 1.5% in every
// row (0.7597, -1.1136, -0.0672, 21.156, 45.68), a second check that the
// exact values are the right ones. Elo is -400 log10(1 / mean - 1); its
// margin maps mean +- 1.96 sqrt(var / N) through the same function.
struct WorkedExample {
    Pentanomial counts;
    double elo0, elo1;
    double llr, elo, margin;
};

TEST(Sprt, LogLikelihoodRatioAndEloOfWorkedExamples) {
    const WorkedExample examples[] = {
        {{{10, 40, 80, 50, 20}}, 0, 5, 0.749910, 26.106693, 24.584101},
        // Symmetric: the mean is exactly one half, Elo 0.
        {{{100, 500, 1000, 500, 100}}, 0, 5, -1.113133, 0.0, 6.566859},
        // Empty cells at both ends.
        {{{0, 3, 5, 2, 0}}, 0, 5, -0.065539, -17.386278, 76.793461},
        // A long run, against a gain and against a simplification.
        {{{1200, 5600, 11000, 6400, 1300}}, 0, 5, 21.110290, 6.813336, 1.979465},
        {{{1200, 5600, 11000, 6400, 1300}}, -5, 0, 45.430666, 6.813336, 1.979465},
    };
    for (const WorkedExample& example : examples) {
        SCOPED_TRACE(::testing::PrintToString(example.counts.pairs));
        EXPECT_NEAR(logLikelihoodRatio(example.counts, example.elo0, example.elo1), example.llr, 1e-4);
        const EloEstimate estimate = eloEstimate(example.counts);
        EXPECT_NEAR(estimate.elo, example.elo, 1e-4);
        EXPECT_NEAR(estimate.margin, example.margin, 1e-4);
    }
}

TEST(Sprt, BoundsAndVerdicts) {
    const SprtBounds bounds;  // 0, 5, 0.05, 0.05
    // ln(0.05 / 0.95) and ln(0.95 / 0.05).
    EXPECT_NEAR(bounds.lower(), -2.944439, 1e-6);
    EXPECT_NEAR(bounds.upper(), 2.944439, 1e-6);
    const SprtBounds uneven{0, 5, 0.05, 0.1};
    EXPECT_NEAR(uneven.lower(), std::log(0.1 / 0.95), 1e-12);
    EXPECT_NEAR(uneven.upper(), std::log(0.9 / 0.05), 1e-12);

    EXPECT_EQ(verdictOf(2.95, bounds), SprtVerdict::ACCEPT_H1);
    EXPECT_EQ(verdictOf(-2.95, bounds), SprtVerdict::ACCEPT_H0);
    EXPECT_EQ(verdictOf(2.9, bounds), SprtVerdict::CONTINUE);
    EXPECT_EQ(verdictOf(-2.9, bounds), SprtVerdict::CONTINUE);
}

TEST(Sprt, OneOutcomeOnly) {
    // The empty cells' thousandths decide; the same Python as above.
    EXPECT_NEAR(logLikelihoodRatio({{40, 0, 0, 0, 0}}, 0, 5), -0.579817, 1e-4);
    EXPECT_NEAR(logLikelihoodRatio({{0, 0, 7, 0, 0}}, 0, 5), -0.096301, 1e-4);
    EXPECT_NEAR(logLikelihoodRatio({{0, 0, 0, 0, 3}}, 0, 5), 0.042891, 1e-4);
    EXPECT_EQ(logLikelihoodRatio({}, 0, 5), 0.0);
    EXPECT_TRUE(std::isinf(eloEstimate({}).margin));
    EXPECT_TRUE(std::isinf(eloEstimate({{0, 0, 0, 0, 3}}).elo));
    EXPECT_TRUE(std::isinf(eloEstimate({{0, 0, 7, 0, 0}}).margin));
    EXPECT_EQ(eloEstimate({{0, 0, 7, 0, 0}}).elo, 0.0);
}

TEST(Sprt, EloAndScoreAreInverses) {
    // A 400-point edge is ten to one.
    EXPECT_NEAR(scoreOfElo(400), 10.0 / 11.0, 1e-12);
    EXPECT_NEAR(scoreOfElo(0), 0.5, 1e-12);
    for (const double elo : {-300.0, -5.0, 0.0, 5.0, 123.0}) EXPECT_NEAR(eloOfScore(scoreOfElo(elo)), elo, 1e-9);
}

}  // namespace
}  // namespace kestrova::match

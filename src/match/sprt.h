#pragma once

// The statistics of a match played in game pairs: each opening is played
// twice, the colours swapped, and each pair gives the candidate 0, 0.5, 1,
// 1.5 or 2 points. The five counts (the pentanomial) carry the pairs'
// correlation that counting single games would ignore.
//
// The test is a generalised sequential probability ratio test on logistic
// Elo: H0 says the candidate's expected score is that of elo0, H1 that of
// elo1. The log-likelihood ratio compares the most likely pentanomial
// distributions with those two mean scores (each found by a Lagrange
// multiplier on the observed frequencies), and the test stops when it leaves
// [ln(beta/(1-alpha)), ln((1-beta)/alpha)].

#include <array>
#include <cstdint>

namespace kestrova::match {

// Pairs by the candidate's points: [0] lost both, [1] a loss and a draw,
// [2] two draws or a win and a loss, [3] a win and a draw, [4] won both.
struct Pentanomial {
    std::array<std::int64_t, 5> pairs{};

    std::int64_t total() const;
    void add(int halfPoints) { ++pairs[static_cast<std::size_t>(halfPoints)]; }
};

struct SprtBounds {
    double elo0 = 0.0;
    double elo1 = 5.0;
    double alpha = 0.05;
    double beta = 0.05;

    double lower() const;  // ln(beta / (1 - alpha)): H0 accepted at or below it
    double upper() const;  // ln((1 - beta) / alpha): H1 accepted at or above it
};

// The expected score of a side that is elo stronger, and back.
double scoreOfElo(double elo);
double eloOfScore(double score);

// The log-likelihood ratio of H1 against H0 for the counts; 0 without a
// pair. Empty cells are given a thousandth of a pair so that no outcome is
// ruled out by not having happened yet (a candidate that loses every pair
// is still rejected, if slowly).
double logLikelihoodRatio(const Pentanomial& counts, double elo0, double elo1);

enum class SprtVerdict { CONTINUE, ACCEPT_H0, ACCEPT_H1 };
SprtVerdict verdictOf(double llr, const SprtBounds& bounds);

// The candidate's Elo from the mean pair score, with half the width of the
// 95% interval (the normal approximation on the pairs' variance, mapped
// through eloOfScore). Infinite when the score is 0 or 1; the margin is
// infinite until the variance means something.
struct EloEstimate {
    double elo = 0.0;
    double margin = 0.0;
};
EloEstimate eloEstimate(const Pentanomial& counts);

}  // namespace kestrova::match

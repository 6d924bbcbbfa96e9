/*
 * Plays a match between a candidate and a base engine in pairs of games and stops it by a
 * sequential test when asked to. runMatch starts worker threads, each with its own two players;
 * playGame carries one game from the opening to its ending and returns a record. The records feed
 * the tally and, through pgnOf, the game file. The tally, the next pair number, the decision and
 * the file are shared under one mutex, which is not held while games are played. The helpers at
 * the top convert times, numbers and results to and from text.
 */
#include "match/match.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <istream>
#include <mutex>
#include <ostream>
#include <sstream>
#include <thread>

#include "board/types.h"

namespace kestrova::match {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from a decimal count of seconds ("8", "0.08", "2.5").
std::optional<long long> millisecondsOf(std::string_view text) {
    // Without a point the whole text counts as seconds, since substr takes everything up to npos.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // One side of the point may be missing: ".5" is 500 and "8." is 8000, but an empty text or a
    // lone point is refused.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    long long seconds = 0;
    if (!whole.empty()) {
        const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
        // Checking the end refuses trailing characters, and the upper bound keeps the
        // multiplication by 1000 far from overflow.
        if (error != std::errc() || end != whole.data() + whole.size() || seconds < 0 || seconds > 100000000) {
            return std::nullopt;
        }
    }
    long long millis = seconds * 1000;
    // The digits weigh 100, 10 and 1 ms, so "0.08" gives 0 * 100 + 8 * 10 = 80. From the fourth
    // digit on the weight is 0: such digits must still be digits but add nothing.
    long long scale = 100;
    for (const char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        millis += (c - '0') * scale;
        scale /= 10;
    }
    return millis;
}

// The reverse of millisecondsOf: 2500 becomes "2" and ".500", trimmed to "2.5", and 8000 stays
// "8". Trimming stops before the point because a remainder other than 0 has a digit other than 0.
std::string secondsText(long long millis) {
    std::string text = std::to_string(millis / 1000);
    if (millis % 1000 != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03lld", millis % 1000);
        std::string digits(fraction);
        while (digits.back() == '0') digits.pop_back();
        text += digits;
    }
    return text;
}

std::string numberText(double value, int decimals) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y.%m.%d", &parts);
    return text;
}

// A PGN tag's value, its quotes and backslashes escaped.
std::string tagValue(const std::string& text) {
    std::string value;
    for (const char c : text) {
        if (c == '"' || c == '\\') value += '\\';
        value += c;
    }
    return value;
}

// The candidate's half points in a game.
int halfPointsOf(Outcome outcome, bool candidateWhite) {
    // A decided game gives 2 when the winner's colour is the candidate's: for a Black win with the
    // candidate playing Black both sides of the comparison are false, hence equal.
    if (outcome == Outcome::DRAW) return 1;
    return (outcome == Outcome::WHITE_WINS) == candidateWhite ? 2 : 0;
}

}  // namespace

// "8+0.08" gives a base of 8000 ms and an increment of 80 ms. Without a plus the increment is 0,
// but a plus with nothing after it is refused, as is a base of 0.
std::optional<TimeControl> TimeControl::parse(std::string_view text) {
    const std::size_t plus = text.find('+');
    const std::optional<long long> base = millisecondsOf(text.substr(0, plus));
    const std::optional<long long> increment =
        plus == std::string_view::npos ? std::optional<long long>(0) : millisecondsOf(text.substr(plus + 1));
    if (!base || !increment || *base <= 0) return std::nullopt;
    return TimeControl{*base, *increment};
}

std::string TimeControl::text() const {
    std::string text = secondsText(baseMs);
    if (incMs > 0) text.append(1, '+').append(secondsText(incMs));
    return text;
}

// The referee keeps the position and decides on endings, the players only supply moves, and the
// clocks are kept here. Whatever goes wrong, an engine that fails included, comes back as an
// ending in the record.
GameRecord playGame(UciPlayer& white, UciPlayer& black, const std::string& opening, const GameSettings& settings) {
    GameRecord record;
    record.white = white.setup().name;
    record.black = black.setup().name;
    Referee referee(settings.adjudication);
    std::string complaint;
    if (!referee.start(opening, &complaint)) {
        // An opening that is refused counts as a draw, so neither engine gains from it.
        record.ending = {Outcome::DRAW, "abandoned", "The opening cannot be played: " + complaint};
        return record;
    }
    record.startFen = referee.startFen();
    record.startMove = referee.fullmoveNumberAtStart();
    UciPlayer* players[2] = {&white, &black};
    std::optional<Ending> ending;
    // White is prepared first; if that fails, Black is not asked any more and the loop below does
    // not run.
    for (int side : {WHITE, BLACK}) {
        if (!ending && !players[side]->newGame()) ending = referee.disconnect(side, players[side]->error());
    }
    // Indexed by side like players, which relies on WHITE being 0 and BLACK being 1.
    long long clocks[2] = {settings.clock.baseMs, settings.clock.baseMs};
    const long long increment = settings.clock.incMs;
    while (!ending) {
        const int side = referee.sideToMove();
        UciPlayer& player = *players[side];
        // The wait lasts for the clock plus the margin, so a reply slightly over time is still
        // received and judged below.
        const Clock::time_point deadline =
            Clock::now() + std::chrono::milliseconds(std::max(clocks[side], 0LL) + settings.marginMs);
        const EngineMove reply =
            player.play(referee.positionCommand(), clocks[WHITE], clocks[BLACK], increment, increment, deadline);
        if (reply.status == EngineMove::Status::NO_REPLY) {
            ending = referee.timeForfeit();
            break;
        }
        if (reply.status == EngineMove::Status::GONE) {
            ending = referee.disconnect(side, player.setup().name + " stopped answering");
            break;
        }
        clocks[side] -= reply.elapsed.count();
        // The measured thinking time is judged too, with the same margin. With 8000 ms left and a
        // margin of 50, a reply after 8040 ms leaves -40 and is accepted; one after 8060 ms leaves
        // -60 and loses.
        if (clocks[side] < -settings.marginMs) {
            ending = referee.timeForfeit();
            break;
        }
        // An empty result means that the game goes on.
        ending = referee.play(reply.move, reply.score);
        // An overrun within the margin is forgiven rather than carried over: -40 with an increment
        // of 80 becomes 80, not 40.
        clocks[side] = std::max(clocks[side], 0LL) + increment;
    }
    record.san = referee.sanMoves();
    // The loop ends only once an ending is set, so there is a value to read.
    record.ending = *ending;
    return record;
}

// Writes the tags first, then the moves as words wrapped into lines, then the reason as a comment
// and the result.
std::string pgnOf(const GameRecord& game, long long round, const std::string& date, const std::string& clock) {
    std::ostringstream pgn;
    const char* result = resultText(game.ending.outcome);
    pgn << "[Event \"kestrova-sprt\"]\n[Site \"?\"]\n[Date \"" << date << "\"]\n[Round \"" << round << "\"]\n"
        << "[White \"" << tagValue(game.white) << "\"]\n[Black \"" << tagValue(game.black) << "\"]\n[Result \"" << result
        << "\"]\n";
    // A game from a given position needs both tags for a reader to set it up; an empty FEN leaves
    // them out.
    if (!game.startFen.empty()) pgn << "[FEN \"" << game.startFen << "\"]\n[SetUp \"1\"]\n";
    pgn << "[TimeControl \"" << clock << "\"]\n[PlyCount \"" << game.san.size() << "\"]\n"
        << "[Termination \"" << game.ending.termination << "\"]\n\n";
    // The mover of the first ply is the FEN's; Black's first move gets "N...".
    const bool blackStarts = game.startFen.find(" b ") != std::string::npos;
    std::string line;
    const auto put = [&pgn, &line](const std::string& word) {
        // Counts the joining space, so that lines stay within 79 characters. Words are not split:
        // a longer one, such as a long reason in its braces, gets a line to itself.
        if (!line.empty() && line.size() + 1 + word.size() > 79) {
            pgn << line << '\n';
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    };
    int moveNumber = game.startMove;
    for (std::size_t ply = 0; ply < game.san.size(); ++ply) {
        // Even plies are White's unless Black starts. Starting at move 12 with Black, ply 0 writes
        // "12..." and raises the number, and ply 1 is White's and writes "13.".
        const bool whiteMoves = (ply % 2 == 0) != blackStarts;
        if (whiteMoves) {
            put(std::to_string(moveNumber) + ".");
        } else if (ply == 0) {
            put(std::to_string(moveNumber) + "...");
        }
        put(game.san[ply]);
        if (!whiteMoves) ++moveNumber;
    }
    put("{" + game.ending.reason + "}");
    put(result);
    // The result was put last, so line still holds text that has not been written; the blank line
    // separates this game from the next.
    pgn << line << "\n\n";
    return pgn.str();
}

// Each line is tried on a referee, so that a bad one is reported here and left out instead of
// spoiling games later. Accepted lines are kept as they were read.
std::vector<std::string> readOpenings(std::istream& in, std::ostream& err) {
    std::vector<std::string> openings;
    std::string line;
    Referee referee;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines and comments count as well, so the number in a complaint matches the line in
        // the input.
        ++number;
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string complaint;
        if (referee.start(line, &complaint)) {
            openings.push_back(line);
        } else {
            err << "opening line " << number << " refused (" << complaint << "): " << line << "\n";
        }
    }
    return openings;
}

// The pair counts stand in brackets in the order of the pentanomial, and the likelihood ratio is
// followed by the two bounds it is tested against. While workers run, the caller must hold the
// lock of runMatch.
std::string MatchTally::summary(const SprtBounds& bounds) const {
    const EloEstimate elo = eloEstimate(pentanomial);
    const double llr = logLikelihoodRatio(pentanomial, bounds.elo0, bounds.elo1);
    std::ostringstream text;
    text << "Games " << games() << ": +" << wins << " =" << draws << " -" << losses << ", pairs [";
    for (std::size_t i = 0; i < pentanomial.pairs.size(); ++i) text << (i ? " " : "") << pentanomial.pairs[i];
    text << "], Elo " << numberText(elo.elo, 1) << " +- " << numberText(elo.margin, 1) << ", LLR "
         << numberText(llr, 2) << " [" << numberText(bounds.lower(), 2) << ", " << numberText(bounds.upper(), 2)
         << "]";
    return text.str();
}

// Returns when all the workers have ended: at the limit of games, on a decision of the test or
// once stop is set. Without any openings nothing is played and the tally is empty.
MatchTally runMatch(const MatchSettings& settings, std::ostream& out, const std::atomic<bool>* stop) {
    MatchTally tally;
    if (settings.openings.empty()) return tally;
    std::mutex lock;
    long long nextPair = 0;
    // An odd limit is rounded up to whole pairs: 5 games become 3 pairs, 6 games. A limit of 0 or
    // less gives -1, which means no limit.
    const long long maxPairs = settings.maxGames > 0 ? (settings.maxGames + 1) / 2 : -1;
    bool decided = false;
    std::ofstream pgn;
    // Appending keeps the games of earlier runs in the same file.
    if (!settings.pgnPath.empty()) pgn.open(settings.pgnPath, std::ios::app);
    const std::string date = today();
    const std::string clock = settings.game.clock.text();
    const Clock::time_point started = Clock::now();

    // Adds one game to the tally and returns the candidate's half points. It must be called with
    // the lock held, as it changes shared counts.
    const auto count = [&tally](const GameRecord& game, bool candidateWhite) {
        const int candidate = candidateWhite ? WHITE : BLACK;
        const int halfPoints = halfPointsOf(game.ending.outcome, candidateWhite);
        (halfPoints == 2 ? tally.wins : halfPoints == 1 ? tally.draws : tally.losses)++;
        // A negative side means that nobody broke off the game, so there is no fault to count.
        if (game.ending.atFault < 0) return halfPoints;
        // In the fault counts index 0 is the candidate and index 1 the base, whatever their
        // colours were.
        const int faulty = game.ending.atFault == candidate ? 0 : 1;
        if (game.ending.termination == "time forfeit") {
            ++tally.timeLosses[faulty];
        } else if (game.ending.termination == "illegal move") {
            ++tally.illegalMoves[faulty];
        } else {
            ++tally.disconnects[faulty];
        }
        return halfPoints;
    };

    // The two players last for the whole run of the worker and are used again for each pair.
    const auto worker = [&]() {
        UciPlayer candidate(settings.candidate);
        UciPlayer base(settings.base);
        for (;;) {
            long long pair = 0;
            {
                const std::lock_guard<std::mutex> guard(lock);
                // The conditions are looked at only between pairs, so a pair once begun is
                // finished and counted. Checking and taking the number under one lock gives each
                // pair to a single worker.
                if (decided || (stop != nullptr && stop->load()) || (maxPairs >= 0 && nextPair >= maxPairs)) break;
                pair = nextPair++;
            }
            // The openings are used in turn and start again when they run out: with 3 openings,
            // pair 4 takes the one at index 1.
            const std::string& opening = settings.openings[static_cast<std::size_t>(pair) % settings.openings.size()];
            const GameRecord first = playGame(candidate, base, opening, settings.game);
            // The same opening with colours changed, so that an advantage in it falls to both
            // engines alike.
            const GameRecord second = playGame(base, candidate, opening, settings.game);

            const std::lock_guard<std::mutex> guard(lock);
            const int halfPoints = count(first, true) + count(second, false);
            // The test counts pairs, not games: two games give the candidate 0 to 4 half points,
            // one of five classes.
            tally.pentanomial.add(halfPoints);
            if (pgn.is_open()) {
                // Pair 0 holds rounds 1 and 2, pair 3 rounds 7 and 8. Pairs are written as they
                // finish, so with several workers the rounds may be out of order in the file.
                pgn << pgnOf(first, 2 * pair + 1, date, clock) << pgnOf(second, 2 * pair + 2, date, clock);
                pgn.flush();
            }
            const double llr = logLikelihoodRatio(tally.pentanomial, settings.bounds.elo0, settings.bounds.elo1);
            const SprtVerdict verdict = verdictOf(llr, settings.bounds);
            // Only the first verdict is recorded. Pairs still being played then are added to the
            // tally later but cannot change it.
            if (settings.sprtStops && verdict != SprtVerdict::CONTINUE && tally.verdict == SprtVerdict::CONTINUE) {
                tally.verdict = verdict;
                tally.decidedGames = tally.games();
                tally.decidedLlr = llr;
                decided = true;
            }
            // The count grows by two, so a remainder of 0 or 1 is needed to catch odd intervals:
            // with 5, reports come at 6 and 10 games.
            if (settings.reportEvery > 0 && tally.games() % settings.reportEvery < 2) {
                out << tally.summary(settings.bounds) << std::endl;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < std::max(settings.concurrency, 1); ++i) threads.emplace_back(worker);
    // Once the threads have joined, the tally can be read below without the lock.
    for (std::thread& thread : threads) thread.join();

    const double hours = std::chrono::duration<double>(Clock::now() - started).count() / 3600.0;
    out << "Final: " << tally.summary(settings.bounds) << "\n";
    if (settings.sprtStops) {
        out << "SPRT (" << numberText(settings.bounds.elo0, 1) << ", " << numberText(settings.bounds.elo1, 1)
            << ") alpha " << settings.bounds.alpha << " beta " << settings.bounds.beta << ": "
            << (tally.verdict == SprtVerdict::ACCEPT_H1   ? "H1 accepted"
                : tally.verdict == SprtVerdict::ACCEPT_H0 ? "H0 accepted"
                                                          : "no decision");
        if (tally.verdict != SprtVerdict::CONTINUE) {
            out << " after " << tally.decidedGames << " games (LLR " << numberText(tally.decidedLlr, 2) << ")";
            // Games that other workers finished after the decision; the final summary includes
            // them, so its ratio may differ from the one at the decision.
            const long long later = tally.games() - tally.decidedGames;
            if (later > 0) out << "; " << later << " more games were under way and are counted above";
        }
        out << "\n";
    }
    out << "Losses on time " << tally.timeLosses[0] << " / " << tally.timeLosses[1] << ", illegal moves "
        << tally.illegalMoves[0] << " / " << tally.illegalMoves[1] << ", disconnects " << tally.disconnects[0]
        << " / " << tally.disconnects[1] << " (" << settings.candidate.name << " / " << settings.base.name << ")\n";
    // A run too short to measure would divide by zero, hence the rate of 0 in that case.
    out << "Games per hour " << numberText(hours > 0 ? static_cast<double>(tally.games()) / hours : 0.0, 0)
        << " at concurrency " << std::max(settings.concurrency, 1) << "\n"
        << std::flush;
    return tally;
}

}  // namespace kestrova::match

#pragma once

// A match between two UCI engines: games on the clock refereed on the
// project's Board, played in pairs from a list of openings on several
// threads, until the SPRT decides or the game limit is reached.

#include <atomic>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "match/referee.h"
#include "match/sprt.h"
#include "match/uci_player.h"

namespace kestrova::match {

// Seconds and an increment per move, read from "8+0.08" or "10".
struct TimeControl {
    long long baseMs = 8000;
    long long incMs = 80;

    static std::optional<TimeControl> parse(std::string_view text);
    // The PGN TimeControl tag: "8+0.08".
    std::string text() const;
};

struct GameSettings {
    TimeControl clock;
    // How far a side may run past its clock before it loses on time.
    long long marginMs = 50;
    Adjudication adjudication;
};

struct GameRecord {
    std::string white;
    std::string black;
    std::string startFen;
    int startMove = 1;
    std::vector<std::string> san;
    Ending ending;
};

// One game from the opening, each engine told "ucinewgame" first. Neither
// engine's failure escapes: it ends the game as a loss for that side.
GameRecord playGame(UciPlayer& white, UciPlayer& black, const std::string& opening, const GameSettings& settings);

// The game in PGN, with the round, the clock and how it ended.
std::string pgnOf(const GameRecord& game, long long round, const std::string& date, const std::string& clock);

// The lines of an opening file (FEN or EPD; empty lines and lines starting
// with '#' are skipped) that give a position to play from. Each refused line
// is named on err with its number.
std::vector<std::string> readOpenings(std::istream& in, std::ostream& err);

struct MatchSettings {
    EngineSetup candidate;
    EngineSetup base;
    std::vector<std::string> openings;
    GameSettings game;
    int concurrency = 1;
    // 0: no limit but the SPRT's.
    long long maxGames = 0;
    SprtBounds bounds;
    // False: play maxGames whatever the LLR (a rating match).
    bool sprtStops = true;
    std::string pgnPath;
    // A report line after every that many games.
    int reportEvery = 20;
};

struct MatchTally {
    Pentanomial pentanomial;
    // The candidate's games.
    long long wins = 0;
    long long draws = 0;
    long long losses = 0;
    // [0] the candidate, [1] the base.
    long long timeLosses[2] = {};
    long long illegalMoves[2] = {};
    long long disconnects[2] = {};
    SprtVerdict verdict = SprtVerdict::CONTINUE;
    // When the verdict came: the games and the LLR then. The pairs under
    // way at that moment still finish and count in the totals.
    long long decidedGames = 0;
    double decidedLlr = 0.0;

    long long games() const { return wins + draws + losses; }
    // "Games 40: +12 =20 -8, pairs [1 4 9 5 1], Elo 34.9 +- 60.1, LLR 0.21 [-2.94, 2.94]"
    std::string summary(const SprtBounds& bounds) const;
};

// Plays the match, printing a line as games finish and the summary at the
// end. stop ends it early (no new pair starts; the pairs under way finish).
MatchTally runMatch(const MatchSettings& settings, std::ostream& out, const std::atomic<bool>* stop = nullptr);

}  // namespace kestrova::match

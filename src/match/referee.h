#pragma once

// The referee of one game: the position from its opening, every move the
// engines send checked and played on the project's own Board, and the end
// of the game by the rules or by the adjudications the match asks for.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"

namespace kestrova::match {

enum class Outcome { WHITE_WINS, BLACK_WINS, DRAW };

// How a game ended, as the PGN tells it: the outcome, the Termination tag
// ("normal", "adjudication", "time forfeit", "illegal move", "abandoned")
// and a sentence for the closing comment.
struct Ending {
    Outcome outcome = Outcome::DRAW;
    std::string termination;
    std::string reason;
    // The side whose engine failed (on time, an illegal move, no answer), or -1.
    int atFault = -1;
};

// Ends a game on the engines' scores, all counted in plies; a zero number of
// plies turns a rule off. A ply whose engine gave no score breaks a run.
struct Adjudication {
    // Won once the last winPlies plies all scored at least winCp for the
    // same side, by both engines in turn.
    int winPlies = 0;
    int winCp = 0;
    // Drawn once drawMove moves have been played and the last drawPlies
    // plies all scored within drawCp of equality.
    int drawMove = 0;
    int drawPlies = 0;
    int drawCp = 0;
};

// "1-0", "0-1" or "1/2-1/2".
const char* resultText(Outcome outcome);

class Referee {
   public:
    explicit Referee(Adjudication adjudication = {});
    ~Referee();
    Referee(const Referee&) = delete;
    Referee& operator=(const Referee&) = delete;

    // The opening: a FEN, or an EPD line (four fields, then operations). The
    // counters are read when the text has them. False, with the complaint,
    // for a position that cannot be played, or one that is already over.
    bool start(std::string_view fen, std::string* complaint = nullptr);

    // The opening as a full FEN, as the PGN's FEN tag and the engines get it.
    const std::string& startFen() const { return startFen_; }
    // "position fen ... moves ..." for the engine to move.
    std::string positionCommand() const;
    int sideToMove() const;
    int fullmoveNumberAtStart() const { return startMove_; }
    const std::vector<std::string>& sanMoves() const { return san_; }

    // The move the side to move sent, in coordinates, with the score its
    // engine last gave (from its own point of view) if any. An ending once
    // the game is over: a move that is not legal there loses it.
    std::optional<Ending> play(std::string_view moveText, std::optional<int> score);

    // The side to move lost on time, its engine having sent no move in time
    // or moved past its clock: a draw if the other side has no men left that
    // could ever mate.
    Ending timeForfeit() const;
    // The side's engine stopped, or did not answer the protocol.
    Ending disconnect(int side, const std::string& what) const;

   private:
    std::optional<Ending> byRules();
    std::optional<Ending> byScores() const;
    bool canMate(int side) const;
    const char* colourName(int side) const;

    Adjudication adjudication_;
    std::unique_ptr<Board> board_;
    std::string startFen_;
    int startMove_ = 1;
    std::vector<std::string> moves_;
    std::vector<std::string> san_;
    // Per ply, the mover's score from White's point of view, if given.
    std::vector<std::optional<int>> whiteScores_;
};

}  // namespace kestrova::match

/*
 * Keeps one game's position and histories, and turns a move, a late clock or a dead engine into an
 * Ending when the game is over. A successful start comes first: it sets up the Board and leaves
 * the moves of ply 0 generated, which play then searches. An accepted move adds one entry each to
 * the coordinate, SAN and score lists, so the three stay in step, ply for ply. After it the rules
 * are asked before the scores, so a mate is reported as a mate even when an adjudication would
 * also hold.
 */
#include "match/referee.h"

#include <charconv>
#include <cstdlib>

#include "board/fen.h"
#include "board/move_probe.h"
#include "engine/result.h"
#include "match/san.h"

namespace kestrova::match {

namespace {

// The fields are views into text and stay valid only as long as the caller's buffer does. Runs of
// blanks give no empty fields, and a blank line gives an empty list.
std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') ++i;
        if (i > start) fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

// The whole field has to be a number: "12" passes, while "12;", "-1", an empty field or a value
// too large for an int gives nothing. That is how start tells a FEN's counters from EPD
// operations.
std::optional<int> counterOf(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// atFault keeps its default of -1 here; the callers whose ending comes from an engine's failure
// set it afterwards.
Ending win(int side, std::string termination, std::string reason) {
    return {side == WHITE ? Outcome::WHITE_WINS : Outcome::BLACK_WINS, std::move(termination), std::move(reason)};
}

Ending draw(std::string termination, std::string reason) {
    return {Outcome::DRAW, std::move(termination), std::move(reason)};
}

}  // namespace

const char* resultText(Outcome outcome) {
    switch (outcome) {
        case Outcome::WHITE_WINS: return "1-0";
        case Outcome::BLACK_WINS: return "0-1";
        case Outcome::DRAW: break;
    }
    return "1/2-1/2";
}

Referee::Referee(Adjudication adjudication) : adjudication_(adjudication), board_(std::make_unique<Board>()) {}
Referee::~Referee() = default;

// The previous game is cleared before the text is examined, so after a false return there is no
// game to go back to and start has to succeed before play is called.
bool Referee::start(std::string_view fen, std::string* complaint) {
    moves_.clear();
    san_.clear();
    whiteScores_.clear();
    board_->newGame();
    std::vector<std::string_view> fields = fieldsOf(fen);
    // An EPD line's operations follow its four fields; a FEN's counters are
    // the two numbers there.
    std::optional<int> halfmoves;
    std::optional<int> fullmove;
    // Both counters must parse or neither is used. A line ending in "12 40" starts at halfmove
    // clock 12 and move 40; one with "bm Nf3;" in those places falls back to 0 and 1. A fullmove
    // number of 0 also becomes 1.
    if (fields.size() >= 6) {
        halfmoves = counterOf(fields[4]);
        fullmove = counterOf(fields[5]);
    }
    if (fields.size() > 4) fields.resize(4);
    std::string placement;
    for (const std::string_view field : fields) {
        if (!placement.empty()) placement += ' ';
        placement += field;
    }
    std::string_view why;
    if (fields.empty() || !setupFromFen(placement, *board_, &why)) {
        if (complaint != nullptr) *complaint = fields.empty() ? "an empty line" : std::string(why);
        return false;
    }
    // setupFromFen was given only the first four fields, so the clock is put on the Board here,
    // before fenOf and gameResult look at it.
    board_->halfmoveClock = halfmoves && fullmove ? *halfmoves : 0;
    startMove_ = halfmoves && fullmove && *fullmove > 0 ? *fullmove : 1;
    startFen_ = fenOf(*board_, startMove_);
    // play scans the range from firstMove[0] to firstMove[1], so the moves must be generated at
    // ply 0.
    board_->searchPly = 0;
    board_->generateMoves();
    if (gameResult(*board_, RepetitionRule::KEYS) != GameResult::NONE) {
        if (complaint != nullptr) *complaint = "the game is already over there";
        return false;
    }
    return true;
}

// The whole game is sent from the opening each time, with the moves as the engines wrote them;
// before the first move the word "moves" is left out.
std::string Referee::positionCommand() const {
    std::string command = "position fen " + startFen_;
    if (!moves_.empty()) {
        command += " moves";
        for (const std::string& move : moves_) command += ' ' + move;
    }
    return command;
}

int Referee::sideToMove() const { return board_->sideToMove; }

const char* Referee::colourName(int side) const { return side == WHITE ? "White" : "Black"; }

std::optional<Ending> Referee::play(std::string_view moveText, std::optional<int> score) {
    Board& board = *board_;
    const int mover = board.sideToMove;
    // The generator lists promotions with their letter; a move of the
    // position is found by its full text.
    int found = -1;
    for (int i = board.firstMove[0]; i < board.firstMove[1]; ++i) {
        if (board.moveStack[i].moveText() == moveText) {
            found = i;
            break;
        }
    }
    const std::string shown = moveText.empty() ? std::string("(none)") : std::string(moveText);
    // A generated move may still be refused by acceptsMove. The test for found comes first, so
    // that -1 is not used as an index.
    if (found < 0 || !acceptsMove(board, board.moveStack[found])) {
        Ending ending = win(mover ^ 1, "illegal move", std::string(colourName(mover)) + " plays an illegal move: " + shown);
        ending.atFault = mover;
        return ending;
    }
    // A copy, not a reference into moveStack: sanOf and the generateMoves below both generate
    // moves again. The SAN must also be made before makeMove, since it describes the move from the
    // position it is played in.
    const Move move = board.moveStack[found];
    san_.push_back(sanOf(board, move));
    moves_.emplace_back(moveText);
    // Scores arrive from the mover's point of view, so Black's +30 is stored as -30. A missing
    // score still takes a place, which keeps one entry per ply.
    whiteScores_.push_back(score ? std::optional<int>(mover == WHITE ? *score : -*score) : std::nullopt);
    board.makeMove(move);
    board.searchPly = 0;
    board.generateMoves();
    if (std::optional<Ending> ending = byRules()) return ending;
    return byScores();
}

std::optional<Ending> Referee::byRules() {
    switch (gameResult(*board_, RepetitionRule::KEYS)) {
        case GameResult::NONE: return std::nullopt;
        // The result names the mated side, so the win goes to the other one.
        case GameResult::WHITE_MATED: return win(BLACK, "normal", "Black mates");
        case GameResult::BLACK_MATED: return win(WHITE, "normal", "White mates");
        case GameResult::STALEMATE: return draw("normal", "Draw by stalemate");
        case GameResult::REPETITION: return draw("normal", "Draw by threefold repetition");
        case GameResult::FIFTY_MOVES: return draw("normal", "Draw by the fifty-move rule");
        case GameResult::INSUFFICIENT_MATERIAL: return draw("normal", "Draw by insufficient material");
    }
    return std::nullopt;
}

std::optional<Ending> Referee::byScores() const {
    // True when each of the last plies entries has a score and passes the test. A count of zero or
    // less is refused first, because an empty run would otherwise pass and end the game at once;
    // the size check keeps the iterator inside the list.
    const auto lastPlies = [this](int plies, auto&& holds) {
        if (plies <= 0 || static_cast<int>(whiteScores_.size()) < plies) return false;
        for (auto it = whiteScores_.end() - plies; it != whiteScores_.end(); ++it) {
            if (!*it || !holds(**it)) return false;
        }
        return true;
    };
    const int winCp = adjudication_.winCp;
    // With winPlies 4 and winCp 500, the stored scores 510, 520, 505, 530 win for White; a single
    // 490 or a missing score among them lets the game go on.
    if (lastPlies(adjudication_.winPlies, [winCp](int s) { return s >= winCp; })) {
        return win(WHITE, "adjudication", "White wins by adjudication: both engines score it " +
                                              std::to_string(winCp) + " cp or more");
    }
    if (lastPlies(adjudication_.winPlies, [winCp](int s) { return s <= -winCp; })) {
        return win(BLACK, "adjudication", "Black wins by adjudication: both engines score it " +
                                              std::to_string(winCp) + " cp or more");
    }
    const int drawCp = adjudication_.drawCp;
    // moves_ counts plies from the opening, whatever move number its FEN gave: a drawMove of 40
    // needs 80 plies played here.
    if (static_cast<int>(moves_.size()) >= 2 * adjudication_.drawMove &&
        lastPlies(adjudication_.drawPlies, [drawCp](int s) { return std::abs(s) <= drawCp; })) {
        return draw("adjudication",
                    "Draw by adjudication: both engines score it within " + std::to_string(drawCp) + " cp");
    }
    return std::nullopt;
}

// A pawn, rook or queen is enough, and so are any two minor pieces, two knights included. A bare
// king or a king with one minor piece is not.
bool Referee::canMate(int side) const {
    const int(&c)[6] = board_->pieceLists.counts[side];
    return c[PAWN] + c[ROOK] + c[QUEEN] > 0 || c[KNIGHT] + c[BISHOP] >= 2;
}

// The loser is read from the Board as the side to move, so a move that came too late must not be
// played before this call. atFault is set even when the result is a draw.
Ending Referee::timeForfeit() const {
    const int loser = board_->sideToMove;
    Ending ending = canMate(loser ^ 1) ? win(loser ^ 1, "time forfeit", std::string(colourName(loser)) + " loses on time")
                                       : draw("time forfeit", std::string(colourName(loser)) + " runs out of time, but " +
                                                                  colourName(loser ^ 1) + " cannot mate");
    ending.atFault = loser;
    return ending;
}

// The loser is passed in, as an engine can fail while the other side is to move.
Ending Referee::disconnect(int loser, const std::string& what) const {
    Ending ending = win(loser ^ 1, "abandoned", std::string(colourName(loser)) + " forfeits: " + what);
    ending.atFault = loser;
    return ending;
}

}  // namespace kestrova::match

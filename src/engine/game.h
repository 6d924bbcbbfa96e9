#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "board/board.h"
#include "book/book.h"
#include "engine/result.h"
#include "engine/time_control.h"
#include "search/classic_searcher.h"
#include "search/limited_searcher.h"
#include "search/search.h"
#include "search/searcher.h"
#include "search/strong/strong_searcher.h"

namespace kestrova {

// One game as the engine plays it: the position with its history, the clock,
// the side the engine plays and the rules of playing a move. The protocols
// parse commands into these calls and print what they return.
class Game {
   public:
    Game();
    // Uses the given book (tests pass one with a fixed random source).
    explicit Game(std::unique_ptr<OpeningBook> openingBook);

    // What a typed move came to.
    enum class MoveInput {
        PLAYED,
        // A move of the position that leaves the mover's king attacked, or
        // any move while the position was refused.
        ILLEGAL,
        // No move of the position.
        UNKNOWN,
    };

    // The start position, the engine playing Black, the book on, a new time
    // control and fresh time predictions.
    void newGame();
    // A position from FEN text, the book off until the next new game. A
    // refused text (what was wrong goes to complaint) leaves a game that
    // cannot be played until the next new game or accepted position: the
    // engine finds no move, every typed move is illegal.
    bool setUp(std::string_view fen, std::string_view* complaint = nullptr);
    // A position within the same game (UCI's "position"): the start position
    // for an empty text, else the FEN as setUp reads it, refusal included.
    // The book follows the moves from the start position only; the time
    // predictions and the moves in the control are kept.
    bool setPosition(std::string_view fen, std::string_view* complaint = nullptr);
    // Plays a move in coordinate notation ("e2e4", "e7e8q"; four characters
    // promote to a queen). Squares other than a-h and 1-8 make no move; a
    // game of MAX_GAME_PLIES takes no more (ILLEGAL).
    MoveInput playMoveText(std::string_view text);
    // The legal root move a text names, read as playMoveText reads it, into
    // move without playing it: PLAYED for a move that could be played.
    MoveInput legalMoveOf(std::string_view text, Move& move);
    // Takes back the last moves, if the history holds that many.
    void takeBack(int moves);
    // Gives the move to a side, forgetting the moves before; the book, which
    // follows those moves, is off when there were any.
    void handMoveTo(int side);

    bool enginesTurn() const { return board.sideToMove == computerSide && !refused; }
    // The engine's choice for the position: the book, else the search within
    // the fixed depth or the clock. Every finished iteration goes to the
    // reporter while posting is on. Each faulty line of the book that the
    // probe passed over goes to onBookFault, before any search, for the
    // protocol to report.
    using BookFaultHandler = std::function<void(std::string_view line)>;
    SearchResult chooseMove(SearchReporter& reporter, const BookFaultHandler& onBookFault = {});
    // The same, always on the clock and without playing it ("hint").
    SearchResult chooseHint(SearchReporter& reporter, const BookFaultHandler& onBookFault = {});
    // The book while useBook allows it, else a search within the given
    // limits, for a move the engine does not play itself (UCI, analysis).
    // Fixed depths take the same path as maxDepth. The root moves are listed
    // again afterwards, so that typed moves find the generator's order.
    SearchResult searchPosition(const SearchLimits& limits, SearchReporter& reporter,
                                const BookFaultHandler& onBookFault = {});
    // The first root move the Board accepts, or none; the Board is left
    // exactly as it was.
    Move firstLegalMove();
    // Plays the engine's choice and counts it on the clock; false (nothing
    // changed) for a move the Board refuses.
    bool playEngineMove(const Move& move);
    // How the game stands after the last move played.
    GameResult result() const { return result_; }
    bool positionRefused() const { return refused; }

    // The search that plays and analyses: the classic one unless another is
    // chosen. Choosing the strong search sizes it with the settings.
    void setSearchKind(SearchKind kind);
    SearchKind searchKind() const { return kind_; }
    // The one that searches now: the limited one while strength is limited.
    Searcher& searcher() { return limited_ ? *limitedObject : *active_; }
    const Searcher& searcher() const { return limited_ ? *limitedObject : *active_; }
    // Sizes the hash and the threads (of the strong search); the lines per
    // search become the default of every search's limits.
    void configureSearch(const SearchSettings& settings);
    const SearchSettings& searchSettings() const { return settings_; }

    // Limited strength (UCI_LimitStrength, UCI_Elo): while on, every search
    // is the strong one played at the level, whatever search is chosen.
    void limitStrength(bool on);
    // Each limited search, of a fixed size, empties the hash first, and its
    // budget fills little of it.
    static constexpr int LIMITED_HASH_MB = 16;
    bool strengthLimited() const { return limited_; }
    void setElo(int elo) { limitedObject->setElo(elo); }
    int elo() const { return limitedObject->level().elo; }

    std::unique_ptr<Board> boardObject;
    std::unique_ptr<ClassicSearcher> classicObject;
    std::unique_ptr<StrongSearcher> strongObject;
    std::unique_ptr<OpeningBook> book;
    Board& board;
    // The classic search itself (tests replace its clock).
    Search& search;
    // The strong search played below its strength.
    std::unique_ptr<LimitedSearcher> limitedObject;

    // The hash size and the threads were chosen for this engine alone (on
    // its command line): a front end's settings for all its engines
    // (XBoard's "memory" and "cores") leave them as they are.
    bool hashFixed = false;
    bool threadsFixed = false;
    // The most the strong search is ever given, whatever a front end asks
    // (a test or a fuzzer lowers these so that no input takes gigabytes).
    int hashCapMb = SearchSettings::MAX_HASH_MB;
    int threadCap = SearchSettings::MAX_THREADS;

    // The side the engine plays: WHITE, BLACK or EMPTY for none.
    int computerSide = EMPTY;
    // 1 or more: every move is a search of exactly that depth, cut short
    // only by the clock's hard limit when the clock is set.
    int maxDepth = 0;
    // Thinking output on or off.
    bool post = true;
    // The book is asked while both hold: useBook while the game runs from
    // the start position, bookAllowed while the user leaves it on (XBoard's
    // Book option).
    bool useBook = true;
    bool bookAllowed = true;
    TimeControl clock;
    // Every search of the game polls these: another thread may stop it or
    // turn pondering into a timed search. Whoever starts a search clears
    // them first.
    SearchSignals signals;

   private:
    // After every game move: ply 0, fresh root moves, root material, result.
    void afterMove();
    SearchResult choose(const SearchLimits& limits, SearchReporter& reporter, const BookFaultHandler& onBookFault);
    // The index among the root moves of the move a coordinate text names, or -1.
    int rootMoveIndex(std::string_view text) const;

    // The strong search's settings within the caps: a limited one gets at
    // most LIMITED_HASH_MB.
    SearchSettings strongSettings() const;

    bool refused = false;
    bool limited_ = false;
    GameResult result_ = GameResult::NONE;
    SearchKind kind_ = SearchKind::CLASSIC;
    Searcher* active_ = nullptr;
    SearchSettings settings_;
};

}  // namespace kestrova

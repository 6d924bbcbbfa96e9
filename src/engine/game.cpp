#include "engine/game.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "board/move_probe.h"

namespace kestrova {

namespace {

// Offsets of the promotions within the four that the generator lists for one
// from/to pair: knight, bishop, rook, queen.
int promotionOffset(char letter) {
    switch (letter) {
        case 'n': return 0;
        case 'b': return 1;
        case 'r': return 2;
        default: return 3;
    }
}

bool looksLikeSquare(char letter, char digit) { return letter >= 'a' && letter <= 'h' && digit >= '1' && digit <= '8'; }

}  // namespace

Game::Game() : Game(nullptr) {}

Game::Game(std::unique_ptr<OpeningBook> openingBook)
    : boardObject(std::make_unique<Board>()),
      classicObject(std::make_unique<ClassicSearcher>()),
      strongObject(std::make_unique<StrongSearcher>()),
      book(openingBook ? std::move(openingBook) : std::make_unique<OpeningBook>()),
      board(*boardObject),
      search(classicObject->search),
      limitedObject(std::make_unique<LimitedSearcher>(*strongObject)),
      active_(classicObject.get()) {
    board.newGame();
    board.generateMoves();
}

void Game::setSearchKind(SearchKind kind) {
    kind_ = kind;
    if (kind == SearchKind::STRONG) {
        strongObject->configure(strongSettings());
        active_ = strongObject.get();
    } else {
        active_ = classicObject.get();
    }
}

void Game::configureSearch(const SearchSettings& settings) {
    settings_ = settings;
    if (active_ == strongObject.get() || limited_) {
        strongObject->configure(strongSettings());
    } else {
        active_->configure(settings);
    }
}

SearchSettings Game::strongSettings() const {
    SearchSettings settings = settings_;
    settings.hashMb = std::min(settings.hashMb, hashCapMb);
    settings.threads = std::min(settings.threads, threadCap);
    if (limited_) settings.hashMb = std::min(settings.hashMb, LIMITED_HASH_MB);
    return settings;
}

void Game::limitStrength(bool on) {
    if (on == limited_) return;
    limited_ = on;
    if (limited_ || active_ == strongObject.get()) strongObject->configure(strongSettings());
}

void Game::newGame() {
    board.newGame();
    board.generateMoves();
    classicObject->newGame();
    limitedObject->newGame();
    clock.newGame();
    computerSide = BLACK;
    useBook = true;
    refused = false;
    result_ = GameResult::NONE;
}

bool Game::setUp(std::string_view fen, std::string_view* complaint) {
    board.newGame();
    classicObject->newGame();
    limitedObject->newGame();
    refused = !setupFromFen(fen, board, complaint);
    useBook = false;
    result_ = GameResult::NONE;
    board.searchPly = 0;
    board.generateMoves();
    return !refused;
}

bool Game::setPosition(std::string_view fen, std::string_view* complaint) {
    board.newGame();
    // A new game keeps the castled flags of the game before (as XBoard play
    // always has); a position described from scratch has none but its own.
    board.whiteCastled = false;
    board.blackCastled = false;
    refused = !fen.empty() && !setupFromFen(fen, board, complaint);
    useBook = fen.empty();
    result_ = GameResult::NONE;
    board.searchPly = 0;
    board.generateMoves();
    return !refused;
}

int Game::rootMoveIndex(std::string_view text) const {
    if (text.size() < 4 || !looksLikeSquare(text[0], text[1]) || !looksLikeSquare(text[2], text[3])) return -1;
    const int from = squareFromChars(text[0], text[1]);
    const int to = squareFromChars(text[2], text[3]);

    // The first root move with these squares; a promotion's letter then
    // picks among the four listed for them.
    const int rootMoves = board.firstMove[1];
    int found = -1;
    for (int i = 0; i < rootMoves; ++i) {
        if (board.moveStack[i].from == from && board.moveStack[i].to == to) {
            found = i;
            break;
        }
    }
    if (found < 0) return -1;
    if (board.moveStack[found].flags & MOVE_PROMOTION) {
        const int chosen = found + promotionOffset(text.size() > 4 ? text[4] : 'q');
        if (chosen < rootMoves && board.moveStack[chosen].from == from && board.moveStack[chosen].to == to) {
            found = chosen;
        }
    }
    return found;
}

Game::MoveInput Game::playMoveText(std::string_view text) {
    if (text.size() < 4 || !looksLikeSquare(text[0], text[1]) || !looksLikeSquare(text[2], text[3])) {
        return MoveInput::UNKNOWN;
    }
    if (refused) return MoveInput::ILLEGAL;
    const int found = rootMoveIndex(text);
    if (found < 0) return MoveInput::UNKNOWN;
    const Move move = board.moveStack[found];
    if (board.undoCount >= MAX_GAME_PLIES || !board.makeMove(move)) return MoveInput::ILLEGAL;
    afterMove();
    return MoveInput::PLAYED;
}

Game::MoveInput Game::legalMoveOf(std::string_view text, Move& move) {
    if (refused) return MoveInput::ILLEGAL;
    const int found = rootMoveIndex(text);
    if (found < 0) return MoveInput::UNKNOWN;
    move = board.moveStack[found];
    return acceptsMove(board, move) ? MoveInput::PLAYED : MoveInput::ILLEGAL;
}

void Game::takeBack(int moves) {
    if (board.undoCount < moves) return;
    for (int i = 0; i < moves; ++i) board.takeBack();
    board.searchPly = 0;
    board.generateMoves();
}

void Game::handMoveTo(int side) {
    // The book reads the game from the moves made since the start position.
    if (board.undoCount > 0) useBook = false;
    board.sideToMove = side;
    board.otherSide = side ^ 1;
    board.searchPly = 0;
    board.undoCount = 0;
    board.refreshKey();
    board.generateMoves();
}

SearchResult Game::chooseMove(SearchReporter& reporter, const BookFaultHandler& onBookFault) {
    SearchLimits limits = clock.limits();
    if (maxDepth >= 1) {
        // The depth, and the clock's hard limit once the front end has said
        // anything about the clock.
        const SearchLimits timed = limits;
        limits = SearchLimits{maxDepth};
        if (clock.isSet()) {
            limits.budgetMs = timed.budgetMs;
            limits.hardLimitMs = timed.hardLimitMs;
            limits.clock = timed.clock;
        }
    }
    return choose(limits, reporter, onBookFault);
}

SearchResult Game::chooseHint(SearchReporter& reporter, const BookFaultHandler& onBookFault) {
    return searchPosition(clock.limits(), reporter, onBookFault);
}

SearchResult Game::searchPosition(const SearchLimits& limits, SearchReporter& reporter, const BookFaultHandler& onBookFault) {
    const SearchResult result = choose(limits, reporter, onBookFault);
    // The search reordered the root moves in place; typed promotions rely on
    // the generator's order.
    board.searchPly = 0;
    board.generateMoves();
    return result;
}

SearchResult Game::choose(const SearchLimits& limits, SearchReporter& reporter, const BookFaultHandler& onBookFault) {
    SearchResult result;
    if (refused) return result;
    // The book first, whatever the limits; a book move is played at once. A
    // search without end (analysis, pondering) is never answered from it.
    std::vector<std::string_view> faults;
    result.bestMove = book->probe(board, useBook && bookAllowed && !limits.infinite && !limits.ponder, &faults);
    if (onBookFault) {
        for (const std::string_view line : faults) onBookFault(line);
    }
    if (!result.bestMove.isNone()) {
        result.fromBook = true;
        return result;
    }
    SearchLimits signalled = limits;
    signalled.signals = &signals;
    if (signalled.multiPv <= 1) signalled.multiPv = settings_.multiPv;
    return searcher().run(board, signalled, post ? &reporter : nullptr);
}

Move Game::firstLegalMove() {
    for (int i = 0; i < board.firstMove[1]; ++i) {
        if (acceptsMove(board, board.moveStack[i])) return board.moveStack[i];
    }
    return NO_MOVE;
}

bool Game::playEngineMove(const Move& move) {
    if (refused || move.isNone() || board.undoCount >= MAX_GAME_PLIES || !board.makeMove(move)) return false;
    clock.countMove();
    afterMove();
    return true;
}

void Game::afterMove() {
    board.searchPly = 0;
    board.generateMoves();
    board.computeRootMaterial();
    // The strong search (at full or limited strength) claims a repetition by
    // the position keys.
    const bool strong = kind_ == SearchKind::STRONG || limited_;
    result_ = gameResult(board, strong ? RepetitionRule::KEYS : RepetitionRule::SQUARES);
}

}  // namespace kestrova

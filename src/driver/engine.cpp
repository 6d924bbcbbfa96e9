#include "driver/engine.h"

#include <cstdint>
#include <iostream>
#include <string_view>
#include <utility>

#include "board/fen.h"
#include "driver/line_reader.h"
#include "driver/result.h"
#include "driver/values.h"

namespace kestrova {

namespace {

enum class Command {
    XBOARD,
    NEW,
    QUIT,
    FORCE,
    WHITE_TO_MOVE,
    BLACK_TO_MOVE,
    LEVEL,
    ST,
    SD,
    TIME,
    OTIM,
    GO,
    HINT,
    UNDO,
    REMOVE,
    POST,
    NOPOST,
    SETBOARD,
    PROTOVER,
};

struct CommandWord {
    std::string_view word;
    bool wholeLine;  // the line must be the word itself, not merely begin with it
    Command command;
};

// Searched in this order; the first word that the line begins with wins, so
// "newgame" is "new" and "stop" is "st".
constexpr CommandWord commandTable[] = {
    {"xboard", false, Command::XBOARD},
    {"new", false, Command::NEW},
    {"quit", false, Command::QUIT},
    {"force", false, Command::FORCE},
    {"white", false, Command::WHITE_TO_MOVE},
    {"black", false, Command::BLACK_TO_MOVE},
    {"level", false, Command::LEVEL},
    {"st", false, Command::ST},
    {"sd", false, Command::SD},
    {"time", false, Command::TIME},
    {"otim", false, Command::OTIM},
    {"go", false, Command::GO},
    {"hint", false, Command::HINT},
    {"undo", false, Command::UNDO},
    {"remove", false, Command::REMOVE},
    {"post", true, Command::POST},
    {"nopost", true, Command::NOPOST},
    {"setboard", false, Command::SETBOARD},
    {"protover", false, Command::PROTOVER},
};

// "setboard" and one separator character come before the FEN text.
constexpr std::size_t FEN_START = 9;

constexpr const char* BANNER[] = {
    "",
    "Kestrova",
    "Version 0.6.1  Build 250809",
    "Copyright (C) 2026 The Kestrova developers",
    "All rights reserved.",
    "",
};

constexpr const char* FEATURES = "feature myname=\"Kestrova 0.6.1\" setboard=1 variants=\"normal\" done=1";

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

}  // namespace

Main::Main(std::istream& input, std::ostream& output)
    : Main(input, output, std::make_unique<OpeningBook>()) {}

// Step 1. The Search first, then the Board (member order).
Main::Main(std::istream& input, std::ostream& output, std::unique_ptr<OpeningBook> openingBook)
    : searchObject(std::make_unique<Search>(output)),
      boardObject(std::make_unique<Board>()),
      book(openingBook ? std::move(openingBook) : std::make_unique<OpeningBook>()),
      board(*boardObject),
      search(*searchObject),
      in_(input),
      out_(output) {
    // Step 2. Move ordering and the search read and raise one history table,
    // and every new game clears the Search's timing flags.
    board.linkSearchTables(search.historyTable, search.depthTimed);
    // Step 3. A new game with its root moves listed.
    board.newGame();
    board.generateMoves();
    search.book = book.get();
}

void Main::run() {
    for (const char* line : BANNER) say(line);

    LineReader reader(in_);
    for (;;) {
        engineTurn();
        const LineReader::Result read = reader.next(inputLine);
        if (read == LineReader::Result::END) return;
        if (read == LineReader::Result::FAILED) {
            std::cerr << "kestrova: cannot read standard input\n";
            return;
        }
        if (read == LineReader::Result::TOO_LONG) {
            replyUnknown(inputLine);
            continue;
        }
        if (!dispatch(inputLine)) return;
    }
}

void Main::engineTurn() {
    while (board.sideToMove == computerSide) {
        if (maxDepth >= 1) {
            // Fixed depth: the book first, then depths 1 .. maxDepth.
            search.pvTable[0][0] = book->probe(board, useBook, out_);
            if (search.pvTable[0][0].isNone()) search.searchToDepth(board, maxDepth, post);
        } else {
            search.think(post, movesInControl, increment, movesPerControl, timeLeft, board, useBook);
        }

        const Move best = search.bestMove();
        // No move, or (never in a sound game) one the Board refuses: stop
        // playing rather than announce it or try it again and again.
        if (best.isNone() || !board.makeMove(best)) {
            computerSide = EMPTY;
            return;
        }
        say("move " + best.moveText());
        movesInControl = wrapToInt32(std::int64_t{movesInControl} + 1);
        if (movesPerControl > 0 && movesInControl >= movesPerControl) movesInControl = 1;
        afterGameMove();
    }
}

bool Main::dispatch(const std::string& line) {
    const std::string_view text = line;
    const CommandWord* found = nullptr;
    for (const CommandWord& entry : commandTable) {
        if (entry.wholeLine ? text == entry.word : text.starts_with(entry.word)) {
            found = &entry;
            break;
        }
    }
    if (found == nullptr) {
        moveInput(line);
        return true;
    }

    switch (found->command) {
        case Command::XBOARD: break;
        case Command::NEW:
            board.newGame();
            board.generateMoves();
            computerSide = BLACK;
            useBook = true;
            break;
        case Command::QUIT: return false;
        case Command::FORCE:
            computerSide = EMPTY;
            useBook = false;
            break;
        case Command::WHITE_TO_MOVE:
            setSideToMove(WHITE);
            computerSide = BLACK;
            break;
        case Command::BLACK_TO_MOVE:
            setSideToMove(BLACK);
            computerSide = WHITE;
            break;
        case Command::LEVEL: setLevel(line); break;
        case Command::ST: setValue(line, timeLeft, 1000); break;
        case Command::SD: setValue(line, maxDepth, 1); break;
        case Command::TIME: setValue(line, timeLeft, 10); break;
        case Command::OTIM: takeOpponentClock(line); break;
        case Command::GO: computerSide = board.sideToMove; break;
        case Command::HINT: hint(); break;
        case Command::UNDO: undo(1); break;
        case Command::REMOVE: undo(2); break;
        case Command::POST: post = true; break;
        case Command::NOPOST: post = false; break;
        case Command::SETBOARD: setupPosition(line); break;
        case Command::PROTOVER: say(FEATURES); break;
    }
    return true;
}

void Main::setLevel(const std::string& line) {
    std::string_view words[4];
    const std::size_t count = splitWords(line, words, 4);
    if (count < 2) return;
    if (count < 4) {
        replyUnknown(line);
        return;
    }
    const auto moves = parseInt32(words[1]);
    const auto base = parseBaseMillis(words[2]);
    const auto inc = parseSecondsMillis(words[3]);
    if (!moves || !base || !inc) {
        replyUnknown(line);
        return;
    }
    movesPerControl = *moves;
    timeLeft = *base;
    increment = *inc;
}

void Main::setValue(const std::string& line, int& target, int scale) {
    std::string_view words[2];
    if (splitWords(line, words, 2) < 2) return;
    const auto value = parseInt32(words[1]);
    if (!value) {
        replyUnknown(line);
        return;
    }
    target = wrapToInt32(std::int64_t{*value} * scale);
}

void Main::takeOpponentClock(const std::string& line) {
    // The opponent's clock is not kept; a malformed value is still answered.
    std::string_view words[2];
    if (splitWords(line, words, 2) < 2) return;
    if (!parseInt32(words[1])) replyUnknown(line);
}

void Main::setupPosition(const std::string& line) {
    if (line.size() <= FEN_START) {
        replyUnknown(line);
        return;
    }
    board.newGame();
    // A refused text leaves the new-game position; the book is off either way.
    setupFromFen(std::string_view(line).substr(FEN_START), board, out_);
    useBook = false;
    board.generateMoves();
}

void Main::hint() {
    search.think(post, movesInControl, increment, movesPerControl, timeLeft, board, useBook);
    const Move best = search.bestMove();
    if (!best.isNone()) say("Hint: " + best.moveText());
    // The search reordered the root moves in place; typed promotions rely on
    // the generator's order.
    board.searchPly = 0;
    board.generateMoves();
}

void Main::undo(int moves) {
    if (board.undoCount < moves) return;
    for (int i = 0; i < moves; ++i) board.takeBack();
    board.searchPly = 0;
    board.generateMoves();
}

void Main::setSideToMove(int side) {
    board.sideToMove = side;
    board.otherSide = side ^ 1;
    board.searchPly = 0;
    board.undoCount = 0;
    board.generateMoves();
}

void Main::moveInput(const std::string& line) {
    if (line.size() < 4) {
        replyUnknown(line);
        return;
    }
    const int from = squareFromChars(line[0], line[1]);
    const int to = squareFromChars(line[2], line[3]);

    const int rootMoves = board.firstMove[1];
    int found = -1;
    for (int i = 0; i < rootMoves; ++i) {
        if (board.moveStack[i].from == from && board.moveStack[i].to == to) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        replyUnknown(line);
        return;
    }
    if (board.moveStack[found].flags & MOVE_PROMOTION) {
        // Four characters promote to a queen, like any letter but n, b and r.
        const int chosen = found + promotionOffset(line.size() > 4 ? line[4] : 'q');
        if (chosen < rootMoves && board.moveStack[chosen].from == from && board.moveStack[chosen].to == to) {
            found = chosen;
        }
    }

    const Move move = board.moveStack[found];
    if (!board.makeMove(move)) {
        say("Illegal move: " + line);
        return;
    }
    afterGameMove();
}

void Main::afterGameMove() {
    board.searchPly = 0;
    board.generateMoves();
    board.computeRootMaterial();
    checkGameResult(board, out_);
}

void Main::replyUnknown(const std::string& line) { say("Unknown command: " + line); }

void Main::say(const std::string& text) {
    out_ << text << '\n';
    out_.flush();
}

}  // namespace kestrova

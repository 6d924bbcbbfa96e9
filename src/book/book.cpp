#include "book/book.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "board/board.h"
#include "board/move_probe.h"

namespace kestrova {

namespace {

// The book is only asked while the game is this short; no line is longer.
constexpr int BOOK_MOVE_LIMIT = 25;
// A game text holds at most five characters and a space per move.
constexpr int GAME_TEXT_CAPACITY = BOOK_MOVE_LIMIT * 6 + 1;
// More than any position of the book offers (eight at most).
constexpr int MAX_BOOK_CANDIDATES = 50;

struct Candidate {
    int rootIndex;
    int weight;
};

int findCandidate(const Candidate* candidates, int count, int rootIndex) {
    for (int c = 0; c < count; ++c)
        if (candidates[c].rootIndex == rootIndex) return c;
    return -1;
}

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The moves of the game so far as one text, "e2e4 e7e5", empty at the start.
int buildGameText(const Board& board, char (&text)[GAME_TEXT_CAPACITY]) {
    int length = 0;
    for (int i = 0; i < board.undoCount; ++i) {
        const std::string move = board.undoStack[i].move.moveText();
        for (char c : move) text[length++] = c;
        text[length++] = ' ';
    }
    // Strip blanks and control characters at both ends (the last space).
    int begin = 0;
    while (begin < length && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
    while (length > begin && static_cast<unsigned char>(text[length - 1]) <= 32) --length;
    if (begin > 0) std::memmove(text, text + begin, static_cast<std::size_t>(length - begin));
    length -= begin;
    text[length] = '\0';
    return length;
}

}  // namespace

OpeningBook::OpeningBook() = default;

OpeningBook::OpeningBook(RandomSource source) : source_(std::move(source)) {}

double OpeningBook::draw() {
    if (source_) return source_();
    if (!seeded_) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        generator_.seed(static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        seeded_ = true;
    }
    return uniform_(generator_);
}

Move OpeningBook::probe(Board& board, bool useBook, std::vector<std::string_view>* faultyLines) {
    // Step 1. Only early in a game that the book may follow.
    if (!useBook || board.undoCount > BOOK_MOVE_LIMIT) return NO_MOVE;

    // Step 2. The game so far as text.
    char gameText[GAME_TEXT_CAPACITY];
    const int textLength = buildGameText(board, gameText);

    // Step 3. Every line that begins with the game text votes for its next move.
    Candidate candidates[MAX_BOOK_CANDIDATES];
    int candidateCount = 0;
    int total = 0;
    const int rootCount = board.firstMove[1];

    for (const char* line : bookLines) {
        const int lineLength = static_cast<int>(std::strlen(line));
        if (lineLength < textLength || std::strncmp(line, gameText, textLength) != 0) continue;

        int start = 0;
        if (textLength > 0) {
            if (lineLength < textLength + 1) continue;  // the line ends where the game stands
            start = textLength + 1;
        }
        if (lineLength < start + 4) {
            if (faultyLines != nullptr) faultyLines->push_back(line);
            continue;
        }
        const char* next = line + start;
        if (!isFileLetter(next[0]) || !isDigit(next[1]) || !isFileLetter(next[2]) ||
            !isDigit(next[3]))
            continue;

        const int from = squareFromChars(next[0], next[1]);
        const int to = squareFromChars(next[2], next[3]);

        // The first root move on these squares that the position allows
        // (makeMove refuses one only after "white" or "black" handed the
        // move over).
        int found = -1;
        for (int i = 0; i < rootCount && found < 0; ++i) {
            const Move& move = board.moveStack[i];
            if (move.from != from || move.to != to) continue;
            if (findCandidate(candidates, candidateCount, i) >= 0 || acceptsMove(board, move))
                found = i;
        }
        if (found < 0) continue;

        int slot = findCandidate(candidates, candidateCount, found);
        if (slot < 0) {
            if (candidateCount == MAX_BOOK_CANDIDATES) continue;
            slot = candidateCount++;
            candidates[slot] = Candidate{found, 0};
        }
        ++candidates[slot].weight;
        ++total;
    }

    // Step 4. Nothing to play from the book.
    if (candidateCount == 0) return NO_MOVE;

    // Step 5. A number in 0 .. total - 1, each as likely as the others. The
    // clamp only guards against a source that strays outside [0, 1).
    const double scaled = std::floor(draw() * total);
    int r = 0;
    if (scaled >= total)
        r = total - 1;
    else if (scaled > 0)
        r = static_cast<int>(scaled);

    // Step 6. The candidate whose share of 0 .. total - 1 holds r.
    for (int c = 0; c < candidateCount; ++c) {
        r -= candidates[c].weight;
        if (r < 0) return board.moveStack[candidates[c].rootIndex];
    }
    return NO_MOVE;
}

}  // namespace kestrova

#include "board/fen.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "board/board.h"

namespace kestrova {

namespace {

constexpr std::string_view BAD_FEN = "Bad FEN!\n";

// Piece type of a placement letter, or -1.
int pieceOfLetter(char c) {
    switch (c) {
        case 'P': case 'p': return PAWN;
        case 'N': case 'n': return KNIGHT;
        case 'B': case 'b': return BISHOP;
        case 'R': case 'r': return ROOK;
        case 'Q': case 'q': return QUEEN;
        case 'K': case 'k': return KING;
        default: return -1;
    }
}

// The FEN text as a sequence that reads '\0' past its end.
struct FenReader {
    std::string_view text;
    std::size_t pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    char at(std::size_t i) const { return i < text.size() ? text[i] : '\0'; }
};

// 2. Placement, row by row. False when the text ends or a man would land
// outside the board.
bool readPlacement(FenReader& r, Board& b, std::ostream& out, bool& reported, std::string_view* complaint) {
    for (int row = 0; row < 8; ++row) {
        int column = 0;
        for (;;) {
            if (r.atEnd()) return false;
            const char c = r.text[r.pos++];
            const int piece = pieceOfLetter(c);
            if (piece >= 0) {
                const int square = row * 8 + column;
                if (column < 0 || square >= 64) return false;
                b.squarePiece[square] = piece;
                b.squareColor[square] = (c >= 'a') ? BLACK : WHITE;
                ++column;
            } else if (static_cast<unsigned char>(c) > 60) {
                ++column;
            } else {
                column += c - '0';
            }
            if (r.atEnd()) return false;
            const char next = r.text[r.pos];
            if (next == '/' || next == ' ') {
                ++r.pos;
                break;
            }
            if (column > 7) {
                if (!reported) out << BAD_FEN << std::flush;
                if (complaint != nullptr && !reported) *complaint = "a row describes more than eight squares";
                reported = true;
                ++r.pos;
                break;
            }
        }
    }
    return true;
}

// Castling rights whose king or rook is not at home are dropped.
int castlingRightsOnBoard(const Board& b, int rights) {
    auto holds = [&](int square, int colour, int piece) {
        return b.squareColor[square] == colour && b.squarePiece[square] == piece;
    };
    if (!holds(60, WHITE, KING)) rights &= ~(CASTLE_WHITE_KINGSIDE | CASTLE_WHITE_QUEENSIDE);
    if (!holds(63, WHITE, ROOK)) rights &= ~CASTLE_WHITE_KINGSIDE;
    if (!holds(56, WHITE, ROOK)) rights &= ~CASTLE_WHITE_QUEENSIDE;
    if (!holds(4, BLACK, KING)) rights &= ~(CASTLE_BLACK_KINGSIDE | CASTLE_BLACK_QUEENSIDE);
    if (!holds(7, BLACK, ROOK)) rights &= ~CASTLE_BLACK_KINGSIDE;
    if (!holds(0, BLACK, ROOK)) rights &= ~CASTLE_BLACK_QUEENSIDE;
    return rights;
}

// An en-passant square counts only where the side not to move has just made
// the double step past it.
bool plausibleEpSquare(const Board& b, int e) {
    if (e < 0 || e >= 64) return false;
    const int mover = b.otherSide;
    const int row = e >> 3;
    const int pawnSquare = mover == BLACK ? e + 8 : e - 8;
    const int startSquare = mover == BLACK ? e - 8 : e + 8;
    if (row != (mover == BLACK ? 2 : 5)) return false;
    return b.squareColor[pawnSquare] == mover && b.squarePiece[pawnSquare] == PAWN &&
           b.squareColor[e] == EMPTY && b.squareColor[startSquare] == EMPTY;
}

// Men that no game can have: more than eight pawns or sixteen men of a
// colour, or more promoted men than pawns gone (a queen beyond the first, a
// rook, bishop or knight beyond the second).
bool materialReachable(const int (&counts)[6]) {
    int men = 0;
    for (int n : counts) men += n;
    const int promoted = std::max(0, counts[QUEEN] - 1) + std::max(0, counts[ROOK] - 2) +
                         std::max(0, counts[BISHOP] - 2) + std::max(0, counts[KNIGHT] - 2);
    return counts[PAWN] <= 8 && men <= 16 && promoted <= 8 - counts[PAWN];
}

// One king per colour, no pawn on a back rank and material a game can reach
// (which leaves room in every list): what the piece lists and the generators
// need before anything else is asked. Returns what is wrong, or nothing.
const char* squaresUnplayable(const Board& b) {
    int counts[2][6] = {};
    for (int s = 0; s < 64; ++s) {
        const int piece = b.squarePiece[s];
        if (piece == EMPTY) continue;
        if (piece == PAWN && (s < 8 || s >= 56)) return "a pawn stands on a back rank";
        ++counts[b.squareColor[s]][piece];
    }
    if (counts[WHITE][KING] != 1 || counts[BLACK][KING] != 1) return "each side needs exactly one king";
    if (!materialReachable(counts[WHITE]) || !materialReachable(counts[BLACK])) {
        return "more men than a game can have";
    }
    return nullptr;
}

}  // namespace

bool setupFromFen(std::string_view fen, Board& b, std::ostream& out, std::string_view* complaint) {
    const char* why = nullptr;
    // 1. Clear the board.
    for (int s = 0; s < 64; ++s) {
        b.squarePiece[s] = EMPTY;
        b.squareColor[s] = EMPTY;
    }
    b.castleRights = 0;
    b.epSquare = -1;

    FenReader r{fen};
    bool reported = false;
    bool ok = readPlacement(r, b, out, reported, complaint) && !r.atEnd();
    if (!ok) why = "the placement of the men is incomplete or leaves the board";
    if (ok) {
        // 3. Side to move.
        const std::size_t sidePos = r.pos;
        const bool white = r.text[sidePos] == 'w' || r.text[sidePos] == 'W';
        b.sideToMove = white ? WHITE : BLACK;
        b.otherSide = white ? BLACK : WHITE;

        // 4-6. Castling and en passant, when the text goes on.
        std::size_t i = sidePos + 2;
        if (i < r.text.size()) {
            for (; i < r.text.size(); ++i) {
                switch (r.text[i]) {
                    case 'K': b.castleRights |= CASTLE_WHITE_KINGSIDE; break;
                    case 'Q': b.castleRights |= CASTLE_WHITE_QUEENSIDE; break;
                    case 'k': b.castleRights |= CASTLE_BLACK_KINGSIDE; break;
                    case 'q': b.castleRights |= CASTLE_BLACK_QUEENSIDE; break;
                    default: break;
                }
                if (r.at(i + 1) == ' ') break;
            }
            const std::size_t ep = i + 2;
            if (ep + 1 < r.text.size() && r.text[ep] != '-') {
                b.epSquare = squareFromChars(r.text[ep], r.text[ep + 1]);
            }
        }
        // The piece lists from the squares; the side not to move must not be in check.
        why = squaresUnplayable(b);
        ok = why == nullptr;
        if (ok) {
            b.rebuildFromSquares();
            ok = !b.inCheck(b.otherSide);
            if (!ok) why = "the side not to move is in check";
        }
    }
    if (!ok) {
        if (!reported) out << BAD_FEN << std::flush;
        if (complaint != nullptr) *complaint = why;
        b.newGame();
        return false;
    }

    b.castleRights = castlingRightsOnBoard(b, b.castleRights);
    if (!plausibleEpSquare(b, b.epSquare)) b.epSquare = -1;

    // 7. A side without castling rights counts as castled.
    b.whiteCastled = !(b.castleRights & (CASTLE_WHITE_KINGSIDE | CASTLE_WHITE_QUEENSIDE));
    b.blackCastled = !(b.castleRights & (CASTLE_BLACK_KINGSIDE | CASTLE_BLACK_QUEENSIDE));

    b.computeRootMaterial();
    b.refreshKey();
    return true;
}

std::string fenOf(const Board& b, int fullmoveNumber) {
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int column = 0; column < 8; ++column) {
            const int square = row * 8 + column;
            const int piece = b.squarePiece[square];
            if (piece == EMPTY) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            const char letter = "pnbrqk"[piece];
            fen += b.squareColor[square] == WHITE ? static_cast<char>(letter - 'a' + 'A') : letter;
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (row < 7) fen += '/';
    }
    fen += b.sideToMove == WHITE ? " w " : " b ";
    const std::size_t rightsAt = fen.size();
    if (b.castleRights & CASTLE_WHITE_KINGSIDE) fen += 'K';
    if (b.castleRights & CASTLE_WHITE_QUEENSIDE) fen += 'Q';
    if (b.castleRights & CASTLE_BLACK_KINGSIDE) fen += 'k';
    if (b.castleRights & CASTLE_BLACK_QUEENSIDE) fen += 'q';
    if (fen.size() == rightsAt) fen += '-';
    fen += ' ';
    fen += b.epSquare >= 0 && b.epSquare < 64 ? squareName(b.epSquare) : "-";
    fen += ' ' + std::to_string(b.halfmoveClock) + ' ' + std::to_string(fullmoveNumber);
    return fen;
}

}  // namespace kestrova

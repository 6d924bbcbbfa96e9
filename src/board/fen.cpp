#include "board/fen.h"

#include <algorithm>
#include <string>

#include "board/board.h"

namespace kestrova {

namespace {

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

// The FEN's fields, split at runs of spaces and tabs.
constexpr std::size_t MAX_FEN_FIELDS = 6;

std::size_t splitFields(std::string_view text, std::string_view (&fields)[MAX_FEN_FIELDS]) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t count = 0;
    std::size_t i = 0;
    while (count < MAX_FEN_FIELDS) {
        while (i < text.size() && blank(text[i])) ++i;
        if (i == text.size()) break;
        const std::size_t start = i;
        while (i < text.size() && !blank(text[i])) ++i;
        fields[count++] = text.substr(start, i - start);
    }
    return count;
}

// The placement, eight ranks of eight squares from a8; what is wrong, or nothing.
const char* readPlacement(std::string_view placement, Board& b) {
    int row = 0;
    int column = 0;
    for (const char c : placement) {
        if (c == '/') {
            if (column < 8) return row < 7 ? "a row describes fewer than eight squares" : "the placement has more than eight rows";
            if (++row == 8) return "the placement has more than eight rows";
            column = 0;
            continue;
        }
        const int piece = pieceOfLetter(c);
        const int squares = piece >= 0 ? 1 : (c >= '1' && c <= '8') ? c - '0' : 0;
        if (squares == 0) return "a row holds a character that is no man and no count of 1 to 8";
        if (column + squares > 8) return "a row describes more than eight squares";
        if (piece >= 0) {
            b.squarePiece[row * 8 + column] = piece;
            b.squareColor[row * 8 + column] = (c >= 'a') ? BLACK : WHITE;
        }
        column += squares;
    }
    if (row < 7) return "the placement of the men is incomplete or leaves the board";
    if (column < 8) return "a row describes fewer than eight squares";
    return nullptr;
}

// Side, castling and en passant; the last two may be missing. What is
// wrong, or nothing.
const char* readSideAndRights(const std::string_view* fields, std::size_t count, Board& b) {
    if (count < 1) return "the side to move is missing";
    const std::string_view side = fields[0];
    if (side.size() != 1 || (side[0] != 'w' && side[0] != 'W' && side[0] != 'b' && side[0] != 'B')) {
        return "the side to move is neither w nor b";
    }
    const bool white = side[0] == 'w' || side[0] == 'W';
    b.sideToMove = white ? WHITE : BLACK;
    b.otherSide = white ? BLACK : WHITE;

    if (count >= 2 && fields[1] != "-") {
        for (const char c : fields[1]) {
            switch (c) {
                case 'K': b.castleRights |= CASTLE_WHITE_KINGSIDE; break;
                case 'Q': b.castleRights |= CASTLE_WHITE_QUEENSIDE; break;
                case 'k': b.castleRights |= CASTLE_BLACK_KINGSIDE; break;
                case 'q': b.castleRights |= CASTLE_BLACK_QUEENSIDE; break;
                default: return "the castling field is neither - nor letters of KQkq";
            }
        }
    }
    if (count >= 3 && fields[2] != "-") {
        const std::string_view ep = fields[2];
        const bool square = ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && ep[1] >= '1' && ep[1] <= '8';
        if (!square) return "the en-passant field is neither - nor a square";
        b.epSquare = squareFromChars(ep[0], ep[1]);
    }
    return nullptr;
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

bool setupFromFen(std::string_view fen, Board& b, std::string_view* complaint) {
    // 1. Clear the board.
    for (int s = 0; s < 64; ++s) {
        b.squarePiece[s] = EMPTY;
        b.squareColor[s] = EMPTY;
    }
    b.castleRights = 0;
    b.epSquare = -1;

    // 2-6. Placement, side, castling, en passant; the counters are not read.
    std::string_view fields[MAX_FEN_FIELDS];
    const std::size_t count = splitFields(fen, fields);
    const char* why = count == 0 ? "the placement of the men is incomplete or leaves the board" : readPlacement(fields[0], b);
    if (why == nullptr) why = readSideAndRights(fields + 1, count - 1, b);
    // The piece lists from the squares; the side not to move must not be in check.
    if (why == nullptr) why = squaresUnplayable(b);
    if (why == nullptr) {
        b.rebuildFromSquares();
        if (b.inCheck(b.otherSide)) why = "the side not to move is in check";
    }
    if (why != nullptr) {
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

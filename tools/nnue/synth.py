"""Random positions with a made-up score, for tests and speed measurements.

Each position has both kings, kings not touching, no pawn on the first or
last rank and neither side in check. Its score is material plus a small
pull of the men towards the centre and of the pawns forwards, with noise;
the result is drawn from that score. It is data a network can learn
something from, not chess knowledge.
"""

import random

VALUE = {"p": 100, "n": 300, "b": 320, "r": 500, "q": 900, "k": 0}
KNIGHT = [(1, 2), (2, 1), (-1, 2), (-2, 1), (1, -2), (2, -1), (-1, -2), (-2, -1)]
KING = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]
ROOK = [(1, 0), (-1, 0), (0, 1), (0, -1)]
BISHOP = [(1, 1), (1, -1), (-1, 1), (-1, -1)]


def attacked(board, square, by_white):
    """Whether a man of the side `by_white` attacks square (file, rank)."""
    f, r = square
    own = str.isupper if by_white else str.islower

    def at(ff, rr):
        return board.get((ff, rr)) if 0 <= ff < 8 and 0 <= rr < 8 else None

    pawn_rank = r - 1 if by_white else r + 1
    for df in (-1, 1):
        m = at(f + df, pawn_rank)
        if m and own(m) and m.lower() == "p":
            return True
    for steps, kinds, slide in ((KNIGHT, "n", False), (KING, "k", False),
                                (ROOK, "rq", True), (BISHOP, "bq", True)):
        for df, dr in steps:
            ff, rr = f + df, r + dr
            while 0 <= ff < 8 and 0 <= rr < 8:
                m = board.get((ff, rr))
                if m:
                    if own(m) and m.lower() in kinds:
                        return True
                    break
                if not slide:
                    break
                ff, rr = ff + df, rr + dr
    return False


def fen_of(board, white_to_move):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            m = board.get((f, r))
            if m is None:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += m
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows) + (" w" if white_to_move else " b") + " - - 0 1"


def score_of(board):
    """The made-up score, centipawns from White's side, before noise."""
    score = 0
    for (f, r), m in board.items():
        kind = m.lower()
        centre = 7 - (abs(2 * f - 7) + abs(2 * r - 7)) // 2
        value = VALUE[kind] + (4 * centre if kind in "nbq" else 0)
        if kind == "p":
            value += 6 * (r - 1 if m.isupper() else 6 - r)
        score += value if m.isupper() else -value
    return score


def random_position(rng):
    while True:
        board = {}
        squares = [(f, r) for f in range(8) for r in range(8)]
        rng.shuffle(squares)
        wk, bk = squares.pop(), squares.pop()
        if max(abs(wk[0] - bk[0]), abs(wk[1] - bk[1])) <= 1:
            continue
        board[wk], board[bk] = "K", "k"
        men = rng.randint(0, 15)
        for white in (True, False):
            for _ in range(max(0, min(15, men + rng.randint(-2, 2)))):
                kind = rng.choice("ppppppppnnbbrrq")
                square = squares.pop()
                if kind == "p" and square[1] in (0, 7):
                    continue
                board[square] = kind.upper() if white else kind
        if attacked(board, bk, True) or attacked(board, wk, False):
            continue
        return board, rng.random() < 0.5


def lines(count, seed):
    """`count` data lines 'FEN | score | result'."""
    rng = random.Random(seed)
    out = []
    for _ in range(count):
        board, white_to_move = random_position(rng)
        score = score_of(board) + rng.randint(-30, 30)
        p_white = 1 / (1 + 10 ** (-score / 400))
        u = rng.random()
        result = "1.0" if u < p_white * 0.8 else "0.0" if u > 1 - (1 - p_white) * 0.8 else "0.5"
        out.append(f"{fen_of(board, white_to_move)} | {score} | {result}\n")
    return out

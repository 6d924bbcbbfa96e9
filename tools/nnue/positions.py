"""Positions as the network sees them, and the training data file.

A man of colour c (white 0, black 1), kind k (pawn 0 ... king 5) on square s
(a1 = 0 ... h8 = 63) is White's input c * 384 + k * 64 + s; Black sees the
same man as (1 - c) * 384 + k * 64 + (s ^ 56). The data file keeps only
White's inputs; Black's follow from them through BLACK_VIEW.

Training data arrives as text, one position a line:

    FEN | score | result

with the score in centipawns and the result (1.0, 0.5, 0.0) both from
White's side. `convert` turns it into a file of fixed-size records that
training loads in one read:

    offset 0   8 bytes  magic "KESTDATA"
           8   4        version, 1
          12   4        record size, 68
          16   8        number of records
          24   ...      the records, each:
                        32 int16  White's inputs, ascending, padded with -1
                        int16     score, centipawns from White's side
                        uint8     side to move, 0 White, 1 Black
                        uint8     result from White's side times 2 (0, 1, 2)

Everything is little-endian.
"""

import multiprocessing
import os
import sys
import time

import numpy as np

INPUTS = 768
MAX_MEN = 32

DATA_MAGIC = b"KESTDATA"
DATA_VERSION = 1
HEADER_BYTES = 24
RECORD = np.dtype([("feat", "<i2", (MAX_MEN,)), ("score", "<i2"),
                   ("stm", "u1"), ("result", "u1")])
assert RECORD.itemsize == 68

# White's input -> Black's input, with the padding -1 kept at index 768.
BLACK_VIEW = np.array([((f // 384) ^ 1) * 384 + (f % 384 // 64) * 64 + ((f % 64) ^ 56)
                       for f in range(INPUTS)] + [-1], dtype=np.int64)

_KIND_OF_LETTER = {letter: kind for kind, letter in enumerate("pnbrqk")}
# FEN letter -> White's input of that man on a1; add the square.
_BASE = {}
for _letter, _kind in _KIND_OF_LETTER.items():
    _BASE[_letter.upper()] = _kind * 64
    _BASE[_letter] = 384 + _kind * 64
_DIGITS = {str(n): n for n in range(1, 9)}
_PAD = [-1] * MAX_MEN


class BadLine(ValueError):
    pass


def fen_inputs(fen):
    """White's inputs of a FEN's men, ascending, and the side to move (0, 1)."""
    fields = fen.split()
    if len(fields) < 2:
        raise BadLine("a FEN needs at least the board and the side to move")
    rows = fields[0].split("/")
    if len(rows) != 8:
        raise BadLine(f"the board has {len(rows)} rows, not 8")
    inputs = []
    for r, row in enumerate(rows):
        square = (7 - r) * 8
        end = square + 8
        for ch in row:
            skip = _DIGITS.get(ch)
            if skip is not None:
                square += skip
                continue
            base = _BASE.get(ch)
            if base is None:
                raise BadLine(f"unknown letter {ch!r} on the board")
            if square >= end:
                raise BadLine(f"row {8 - r} holds more than 8 squares")
            inputs.append(base + square)
            square += 1
        if square != end:
            raise BadLine(f"row {8 - r} does not hold 8 squares")
    if len(inputs) > MAX_MEN:
        raise BadLine(f"{len(inputs)} men, more than {MAX_MEN}")
    side = fields[1]
    if side not in ("w", "b"):
        raise BadLine(f"side to move {side!r}")
    inputs.sort()
    return inputs, 0 if side == "w" else 1


def parse_line(line):
    """(White's inputs, side to move, score, result * 2) of one data line."""
    parts = line.split("|")
    if len(parts) != 3:
        raise BadLine("a line is 'FEN | score | result'")
    inputs, stm = fen_inputs(parts[0])
    try:
        score = int(parts[1])
    except ValueError:
        raise BadLine(f"score {parts[1].strip()!r}") from None
    try:
        twice = float(parts[2]) * 2
    except ValueError:
        twice = -1
    if twice not in (0.0, 1.0, 2.0):
        raise BadLine(f"result {parts[2].strip()!r} is not 1.0, 0.5 or 0.0")
    return inputs, stm, max(-32767, min(32767, score)), int(twice)


def parse_lines(lines, first_line_number=1):
    """Records of a list of data lines; blank lines are skipped."""
    flat = []
    scores = []
    stms = []
    results = []
    for n, line in enumerate(lines, first_line_number):
        if not line.strip():
            continue
        try:
            inputs, stm, score, result = parse_line(line)
        except BadLine as e:
            raise BadLine(f"line {n}: {e}: {line.strip()[:120]}") from None
        flat.extend(inputs)
        flat.extend(_PAD[len(inputs):])
        scores.append(score)
        stms.append(stm)
        results.append(result)
    records = np.empty(len(scores), dtype=RECORD)
    records["feat"] = np.array(flat, dtype=np.int16).reshape(-1, MAX_MEN)
    records["score"] = scores
    records["stm"] = stms
    records["result"] = results
    return records


def _parse_chunk(job):
    first, lines = job
    return parse_lines(lines, first)


def _chunks(path, lines_per_chunk):
    with open(path, "r", encoding="ascii", errors="replace") as f:
        first = 1
        while True:
            lines = f.readlines(lines_per_chunk * 72)
            if not lines:
                return
            yield first, lines
            first += len(lines)


def write_header(f, count):
    f.write(DATA_MAGIC)
    f.write(np.array([DATA_VERSION, RECORD.itemsize], dtype="<u4").tobytes())
    f.write(np.array([count], dtype="<u8").tobytes())


def convert(text_paths, out_path, workers=None, lines_per_chunk=100_000, log=sys.stderr):
    """Converts data text files into one data file; returns the record count."""
    workers = workers or os.cpu_count()
    start = time.time()
    count = 0
    tmp = out_path + ".part"
    with open(tmp, "wb") as out:
        write_header(out, 0)
        with multiprocessing.Pool(workers) as pool:
            for path in text_paths:
                for records in pool.imap(_parse_chunk, _chunks(path, lines_per_chunk)):
                    records.tofile(out)
                    count += len(records)
        out.seek(0)
        write_header(out, count)
    os.replace(tmp, out_path)
    seconds = time.time() - start
    print(f"{count} positions in {seconds:.1f} s ({count / max(seconds, 1e-9):.0f} a second) -> {out_path}",
          file=log)
    return count


def load(path):
    """The records of a data file, memory-mapped."""
    with open(path, "rb") as f:
        header = f.read(HEADER_BYTES)
    if len(header) < HEADER_BYTES or header[:8] != DATA_MAGIC:
        raise ValueError(f"{path}: not a data file (convert the text first)")
    version, size = np.frombuffer(header[8:16], dtype="<u4")
    count = int(np.frombuffer(header[16:24], dtype="<u8")[0])
    if version != DATA_VERSION or size != RECORD.itemsize:
        raise ValueError(f"{path}: data version {version}, record size {size}")
    expected = HEADER_BYTES + count * RECORD.itemsize
    if os.path.getsize(path) != expected:
        raise ValueError(f"{path}: {os.path.getsize(path)} bytes, the header says {expected}")
    if count == 0:
        return np.empty(0, dtype=RECORD)
    return np.memmap(path, dtype=RECORD, mode="r", offset=HEADER_BYTES, shape=(count,))


def record_fen_board(feat):
    """The board field of a FEN from White's inputs (for checks and tests)."""
    board = ["."] * 64
    for f in feat:
        if f < 0:
            continue
        colour, kind, square = f // 384, f % 384 // 64, f % 64
        letter = "pnbrqk"[kind]
        board[square] = letter if colour else letter.upper()
    rows = []
    for rank in range(7, -1, -1):
        row, empty = "", 0
        for file in range(8):
            ch = board[rank * 8 + file]
            if ch == ".":
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += ch
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows)

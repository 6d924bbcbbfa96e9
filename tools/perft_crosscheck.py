#!/usr/bin/env python3
"""Cross-checks kestrova-perft against stockfish on positions reached by random play.

usage: tools/perft_crosscheck.py PATH/TO/kestrova-perft [GAMES] [DEPTH] [SEED]

For each game it plays random legal moves from the initial position (asking
stockfish for the legal moves), and at every few plies compares the leaf
count of both programs for that position. Exits 1 on the first mismatch and
prints the position and the per-move breakdown of both. Stockfish is looked
for on the PATH and in /usr/games, where Debian installs it.
"""

import os
import random
import shutil
import subprocess
import sys


def find_stockfish():
    path = shutil.which("stockfish", path=os.environ.get("PATH", os.defpath) + os.pathsep + "/usr/games")
    if path is None:
        sys.exit("stockfish not found on the PATH or in /usr/games (Debian package stockfish)")
    return path


class Stockfish:
    def __init__(self):
        self.proc = subprocess.Popen([find_stockfish()], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        self.send("uci")
        self.read_until("uciok")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def read_until(self, prefix):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("stockfish closed its output")
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def perft(self, fen, depth):
        self.send("position fen " + fen)
        self.send(f"go perft {depth}")
        lines = self.read_until("Nodes searched")
        moves = {}
        for line in lines:
            if ": " in line and not line.startswith("Nodes"):
                move, count = line.split(": ")
                moves[move.strip()] = int(count)
        return int(lines[-1].split(":")[1]), moves

    def fen_after(self, moves):
        self.send("position startpos moves " + " ".join(moves))
        self.send("d")
        for line in self.read_until("Checkers"):
            if line.startswith("Fen: "):
                return line[5:]
        raise RuntimeError("no Fen line")


def kestrova_divide(tool, fen, depth):
    out = subprocess.run([tool, "divide", str(depth), fen], capture_output=True, text=True, check=True).stdout
    moves = {}
    total = None
    for line in out.splitlines():
        key, _, value = line.partition(": ")
        if key == "total":
            total = int(value)
        elif key != "nps":
            moves[key] = int(value)
    return total, moves


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    tool = sys.argv[1]
    games = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    depth = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
    sf = Stockfish()
    checked = 0
    for _ in range(games):
        moves = []
        for ply in range(rng.randint(20, 120)):
            fen = sf.fen_after(moves)
            total, legal = sf.perft(fen, 1)
            if total == 0:
                break
            if ply % 5 == 0:
                expected, expected_moves = sf.perft(fen, depth)
                got, got_moves = kestrova_divide(tool, fen, depth)
                checked += 1
                if got != expected:
                    print(f"MISMATCH {fen} depth {depth}: stockfish {expected}, kestrova {got}")
                    for move in sorted(set(expected_moves) | set(got_moves)):
                        if expected_moves.get(move) != got_moves.get(move):
                            print(f"  {move}: stockfish {expected_moves.get(move)}, kestrova {got_moves.get(move)}")
                    return 1
            moves.append(rng.choice(sorted(legal)))
    print(f"{checked} positions agree at depth {depth}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

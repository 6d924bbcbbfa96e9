#!/usr/bin/env python3
"""A UCI client as Python front ends write them (a chess library's engine
module, a lichess bot): it starts the engine, sends "uci" at once without
waiting for anything, and reads line by line, passing over (with a warning)
every line it does not expect. It then plays a few searches and quits.
Fails when the engine gets in the way of that: no uciok, a reply missing, a
malformed bestmove, an unclean exit.

usage: python_client.py KESTROVA
"""

import re
import subprocess
import sys
import time

BESTMOVE = re.compile(r"^bestmove (?:[a-h][1-8][a-h][1-8][qrbn]?|0000)(?: ponder [a-h][1-8][a-h][1-8][qrbn]?)?$")


class Engine:
    def __init__(self, command):
        self.process = subprocess.Popen([command], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        self.warnings = []

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def expect(self, wanted, known=()):
        """Reads up to the line whose first token is wanted; lines whose
        first token is in known are returned too, others only warned about."""
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                raise RuntimeError("the engine closed its output while waiting for " + wanted)
            line = line.rstrip("\r\n")
            parts = line.split(maxsplit=1)
            token = parts[0] if parts else ""
            if token == wanted:
                lines.append(line)
                return lines
            if token in known:
                lines.append(line)
            else:
                self.warnings.append(line)


def main():
    engine = Engine(sys.argv[1])
    engine.send("uci")
    hello = engine.expect("uciok", known=("id", "option"))
    names = [line for line in hello if line.startswith("id name ")]
    if names != ["id name Kestrova 0.6.1"]:
        raise RuntimeError("id lines: %r" % hello)
    options = [line for line in hello if line.startswith("option ")]
    wanted = ("OwnBook", "Move Overhead", "Ponder", "Search", "Hash", "Threads", "Clear Hash", "MultiPV",
              "UCI_LimitStrength", "UCI_Elo", "EvalFile")
    if [line.split(" type ")[0][len("option name "):] for line in options] != list(wanted):
        raise RuntimeError("options: %r" % options)
    print("passed over before uciok: %r" % engine.warnings)

    engine.send("setoption name Move Overhead value 50")
    engine.send("isready")
    engine.expect("readyok")
    engine.send("ucinewgame")
    engine.send("position startpos moves e2e4 e7e5")
    engine.send("go wtime 10000 btime 10000 winc 100 binc 100")
    reply = engine.expect("bestmove", known=("info",))
    if not BESTMOVE.match(reply[-1]):
        raise RuntimeError("bestmove line: %r" % reply[-1])

    engine.send("go infinite")
    time.sleep(0.2)
    engine.send("stop")
    reply = engine.expect("bestmove", known=("info",))
    if not BESTMOVE.match(reply[-1]) or not any(line.startswith("info depth") for line in reply):
        raise RuntimeError("infinite search: %r" % reply[-3:])

    engine.send("quit")
    status = engine.process.wait(timeout=10)
    if status != 0:
        raise RuntimeError("exit status %d" % status)
    unexpected = [line for line in engine.warnings[6:] if line]
    if unexpected:
        raise RuntimeError("lines no UCI client expects: %r" % unexpected)
    print("python-style client: ok")


if __name__ == "__main__":
    try:
        main()
    except Exception as error:  # reported as the test's failure
        print("FAIL: %s" % error)
        sys.exit(1)

#!/usr/bin/env python3
"""Times the engine's answer to a search as a front end sees it: from the
line that starts the search to the line that answers it, in a fresh engine
process each run, and prints the median and the range in milliseconds, with
the last thinking line before the answer and the answer of the last run.

usage: tools/go_timing.py KESTROVA RUNS SCRIPT [ENGINE-ARGUMENTS...]

SCRIPT is one string of commands parted by "|". Every command is sent and
its answer awaited when it is followed by "=> PREFIX" (the line the engine
answers with begins with PREFIX). The first command marked with "*" is the
timed one; "sleep MS" waits between commands. A UCI example, the first
search of a process with a clock and a 4 GB hash:

  tools/go_timing.py build/kestrova 5 'uci => uciok | setoption name Search value strong |
      setoption name Hash value 4096 | isready => readyok | position startpos |
      *go nodes 100000 wtime 50 btime 50 => bestmove'

An XBoard one: 'xboard | protover 2 => feature myname | new | sd 30 |
time 5 | *go => move'. More than one "*" times each of them, and the
figures are printed for each in turn.
"""

import statistics
import subprocess
import sys
import time


def parse(script):
    steps = []
    for part in script.split("|"):
        part = part.strip()
        if not part:
            continue
        timed = part.startswith("*")
        if timed:
            part = part[1:].strip()
        command, _, awaited = part.partition("=>")
        steps.append((command.strip(), awaited.strip() or None, timed))
    return steps


def run_once(engine, arguments, steps):
    process = subprocess.Popen([engine] + arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               text=True, bufsize=1)
    times, answers, last_lines = [], [], []
    last_thinking = ""
    try:
        for command, awaited, timed in steps:
            if command.startswith("sleep "):
                time.sleep(int(command.split()[1]) / 1000)
                continue
            start = time.perf_counter()
            process.stdin.write(command + "\n")
            process.stdin.flush()
            if awaited is None:
                continue
            while True:
                line = process.stdout.readline()
                if not line:
                    raise RuntimeError("the engine's output ended before " + awaited)
                line = line.rstrip("\n")
                if line.startswith(awaited):
                    break
                if line.startswith("info depth") or (line[:1].isdigit() and " " in line):
                    last_thinking = line
            if timed:
                times.append((time.perf_counter() - start) * 1000)
                answers.append(line)
                last_lines.append(last_thinking)
            last_thinking = ""
    finally:
        process.stdin.close()
        process.wait(timeout=30)
    return times, answers, last_lines


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    engine, runs, script = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    steps = parse(script)
    samples = [[] for step in steps if step[2]]
    answers = lines = []
    for _ in range(runs):
        times, answers, lines = run_once(engine, sys.argv[4:], steps)
        for i, ms in enumerate(times):
            samples[i].append(ms)
    for i, values in enumerate(samples):
        print("search %d: median %.1f ms (%.1f to %.1f) over %d runs" %
              (i + 1, statistics.median(values), min(values), max(values), len(values)))
        print("  last line: %s" % (lines[i] if i < len(lines) else ""))
        print("  answer:    %s" % (answers[i] if i < len(answers) else ""))


if __name__ == "__main__":
    main()

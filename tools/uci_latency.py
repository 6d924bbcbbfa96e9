#!/usr/bin/env python3
"""Times Kestrova's answers in UCI mode while it searches: isready during
"go infinite", stop (to its bestmove) and quit (to the process's exit), over
several runs, and prints the median and the largest of each in milliseconds.

usage: tools/uci_latency.py KESTROVA [RUNS]
"""

import statistics
import subprocess
import sys
import time


def read_until(process, prefix):
    while True:
        line = process.stdout.readline()
        if not line:
            raise RuntimeError("engine output ended before " + prefix)
        if line.startswith(prefix):
            return line


def timed(process, command, prefix):
    start = time.perf_counter()
    process.stdin.write(command + "\n")
    process.stdin.flush()
    read_until(process, prefix)
    return (time.perf_counter() - start) * 1000


def main():
    engine = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    results = {"isready": [], "stop": [], "quit": []}
    for _ in range(runs):
        process = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        process.stdin.write("uci\nposition startpos moves e2e4 e7e5\ngo infinite\n")
        process.stdin.flush()
        read_until(process, "uciok")
        time.sleep(0.3)
        results["isready"].append(timed(process, "isready", "readyok"))
        results["stop"].append(timed(process, "stop", "bestmove"))
        process.stdin.write("go infinite\n")
        process.stdin.flush()
        time.sleep(0.3)
        start = time.perf_counter()
        process.stdin.write("quit\n")
        process.stdin.flush()
        process.wait(timeout=10)
        results["quit"].append((time.perf_counter() - start) * 1000)
    for name, values in results.items():
        print("%-8s median %.2f ms, max %.2f ms over %d runs" % (name, statistics.median(values), max(values), runs))


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Installs, from the Debian archive, what building ("build"), testing
# ("test") or training the strong search's network ("train") Kestrova
# needs, and only what is missing.
set -euo pipefail

packages=(g++ cmake make)
if [ "${1:-build}" = "test" ]; then
    # GoogleTest for the unit tests; XBoard, a virtual display, an opponent
    # and PolyGlot (XBoard's bridge to UCI engines) for the real-game tests;
    # stockfish and Python for the perft cross-check; man for the man page
    # test; clang with its libFuzzer and sanitizer runtimes for the fuzz
    # targets; Debian's torch for the network trainer's tests.
    packages+=(libgtest-dev xboard xvfb fairymax polyglot stockfish python3 man-db clang libclang-rt-dev
               python3-numpy python3-torch)
elif [ "${1:-build}" = "train" ]; then
    # The network's trainer (tools/nnue) and its tests: Debian's torch and
    # numpy, for the system's /usr/bin/python3.
    packages+=(python3 python3-numpy python3-torch)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"

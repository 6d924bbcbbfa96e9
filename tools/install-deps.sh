#!/usr/bin/env bash
# Installs, from the Debian archive, what building ("build"), testing
# ("test"), training the strong search's network ("train") or building and
# testing the browser page ("web") Kestrova needs, and only what is missing.
set -euo pipefail

mode="${1:-build}"
packages=(g++ cmake make)
web=(emscripten chromium nodejs)
if [ "$mode" = "test" ]; then
    # GoogleTest for the unit tests; XBoard, a virtual display, an opponent
    # and PolyGlot (XBoard's bridge to UCI engines) for the real-game tests;
    # stockfish and Python for the perft cross-check; man for the man page
    # test; clang with its libFuzzer and sanitizer runtimes for the fuzz
    # targets; Debian's torch for the network trainer's tests; the page's
    # tools (below) for its test in a browser.
    packages+=(libgtest-dev xboard xvfb fairymax polyglot stockfish python3 man-db clang libclang-rt-dev
               python3-numpy python3-torch "${web[@]}")
elif [ "$mode" = "train" ]; then
    # The network's trainer (tools/nnue) and its tests: Debian's torch and
    # numpy, for the system's /usr/bin/python3.
    packages+=(python3 python3-numpy python3-torch)
elif [ "$mode" = "web" ]; then
    # emscripten compiles the engine to WebAssembly, node and npm build the
    # page, headless Chromium runs its test.
    packages+=("${web[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi
# Debian's nodejs comes without npm, which is a package of its own; a nodejs
# that brings its own npm conflicts with that package.
if { [ "$mode" = "test" ] || [ "$mode" = "web" ]; } && ! command -v npm >/dev/null; then
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q npm
fi

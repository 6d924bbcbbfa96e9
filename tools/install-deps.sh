#!/usr/bin/env bash
# Installs, from the Debian archive, what building ("build") or testing
# ("test") Kestrova needs, or what building and testing the browser page
# needs ("web"), and only what is missing.
set -euo pipefail

mode="${1:-build}"
packages=(g++ cmake make)
web=(emscripten chromium nodejs)
if [ "$mode" = "test" ]; then
    # GoogleTest for the unit tests; XBoard, a virtual display, an opponent
    # and PolyGlot (XBoard's bridge to UCI engines) for the real-game tests;
    # stockfish and Python for the perft cross-check; man for the man page
    # test; clang with its libFuzzer and sanitizer runtimes for the fuzz
    # targets; the page's tools (below) for its test in a browser.
    packages+=(libgtest-dev xboard xvfb fairymax polyglot stockfish python3 man-db clang libclang-rt-dev "${web[@]}")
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
if [ "$mode" != "build" ] && ! command -v npm >/dev/null; then
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q npm
fi

#!/usr/bin/env bash
# The root Makefile as OpenBench runs it: `make -j EXE=...` builds the engine
# from nothing into a fresh folder, and that engine's plain `bench` is the
# strong search's, ending "N nodes X nps" with the count the normal build
# gives for `bench --search strong`, while `--search classic` still gives
# the classic count. EVALFILE reaches CMake as an absolute path.
#
# usage: make_test.sh SOURCE_DIR KESTROVA
set -euo pipefail

source=$1
normal=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-make.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

exe="$work/kestrova-ob"
# A make started by ctest may inherit another make's job server flags.
if ! env -u MAKEFLAGS -u MFLAGS make -C "$source" -j4 EXE="$exe" BUILD_DIR="$work/build" >"$work/make.log" 2>&1; then
    cat "$work/make.log"
    fail "make failed"
fi
if [[ -x "$exe" ]]; then
    last=$("$exe" bench | tail -n 1)
    [[ "$last" =~ ^[0-9]+\ nodes\ [0-9]+\ nps$ ]] || fail "the bench's last line is \"$last\""
    expected=$("$normal" bench --search strong | tail -n 1)
    [[ "${last%% *}" == "${expected%% *}" ]] || fail "bench: ${last%% *} nodes, the strong search's bench: ${expected%% *}"
    classic=$("$exe" bench --search classic short | tail -n 1)
    expected=$("$normal" bench short | tail -n 1)
    [[ "${classic%% *}" == "${expected%% *}" ]] || fail "bench --search classic short: ${classic%% *}, not ${expected%% *}"
else
    fail "no engine at EXE"
fi

touch "$work/net file.nnue"
planned=$(cd "$work" && env -u MAKEFLAGS -u MFLAGS make -n -f "$source/Makefile" EXE="$work/x" EVALFILE="net file.nnue" 2>&1 || true)
[[ "$planned" == *"-DKESTROVA_EVALFILE=\"$work/net file.nnue\""* ]] || fail "EVALFILE is not passed on: $planned"

[[ $failures -eq 0 ]] && echo "make builds the OpenBench engine"
exit $((failures > 0))

#!/usr/bin/env bash
# Compares the speed of two builds of kestrova-bench.
#
#   tools/bench-compare.sh A B [RUNS] [BENCH-ARGUMENT]
#
# A and B are build folders (holding kestrova-bench) or commits; a commit is
# built in Release in a temporary worktree that is removed afterwards. The
# two benches run alternately, RUNS times each (default 5), so that a change
# in the machine's load falls on both. Prints the median nodes/s of each and
# the ratio B / A, and fails if the two disagree on the total node count.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 4 ]; then
    echo "usage: tools/bench-compare.sh A B [RUNS] [short | DEPTH]" >&2
    exit 2
fi
runs=${3:-5}
benchArg=${4:-}
repo=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
worktrees=()
cleanup() {
    for w in "${worktrees[@]}"; do git -C "$repo" worktree remove --force "$w" >/dev/null 2>&1 || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# Sets bench to the bench of a build folder as is, or of a commit built from
# scratch. (Not run in a subshell: the worktree must be known to cleanup.)
bench=
benchOf() {
    local what=$1 name=$2
    if [ -x "$what/kestrova-bench" ]; then
        bench="$(cd "$what" && pwd)/kestrova-bench"
        return
    fi
    local commit
    commit=$(git -C "$repo" rev-parse --verify --quiet "$what^{commit}") || {
        echo "bench-compare: $what is neither a build folder nor a commit" >&2
        exit 2
    }
    local tree="$scratch/$name"
    git -C "$repo" worktree add --detach "$tree" "$commit" >/dev/null 2>&1
    worktrees+=("$tree")
    echo "bench-compare: building $what ($commit) in $tree" >&2
    cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=Release -DKESTROVA_TESTS=OFF >/dev/null
    cmake --build "$tree/build" -j"$(nproc)" --target kestrova-bench >/dev/null
    bench="$tree/build/kestrova-bench"
}

benchOf "$1" a
benchA=$bench
benchOf "$2" b
benchB=$bench

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# One run: "total-nodes nodes-per-second".
runOnce() {
    "$1" $benchArg | awk '/^Total nodes:/ { n = $3 } /^Nodes per second:/ { s = $4 } END { print n, s }'
}

: >"$scratch/a.nps"
: >"$scratch/b.nps"
for ((i = 1; i <= runs; ++i)); do
    read -r nodesA npsA < <(runOnce "$benchA")
    read -r nodesB npsB < <(runOnce "$benchB")
    if [ "$nodesA" != "$nodesB" ]; then
        echo "bench-compare: total nodes differ: A $nodesA, B $nodesB" >&2
        exit 1
    fi
    echo "$npsA" >>"$scratch/a.nps"
    echo "$npsB" >>"$scratch/b.nps"
    echo "run $i: A $npsA  B $npsB nodes/s" >&2
done

medianA=$(median <"$scratch/a.nps")
medianB=$(median <"$scratch/b.nps")
echo "total nodes: $nodesA"
echo "A: median $medianA nodes/s ($1)"
echo "B: median $medianB nodes/s ($2)"
awk -v a="$medianA" -v b="$medianB" 'BEGIN { printf "ratio B/A: %.3f\n", b / a }'

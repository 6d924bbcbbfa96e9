#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each for a
# bounded time, one after the other unless asked otherwise. Fails on any finding: a crash, a failed
# check, a leak, undefined behaviour or an input that runs too long.
#
# usage: tools/fuzz.sh [SECONDS [TARGET...]]
#   SECONDS  how long each target runs (default 60)
#   TARGET   fen_walk, xboard_loop, uci_loop or parsers (default all four)
# FUZZ_PARALLEL=1 runs the targets side by side, one core each.
#
# Each target's working corpus is kept in build-fuzz/corpus/TARGET, so a
# later run goes on from what the last one found; the seeds in
# tests/fuzz/corpus/TARGET are read every time. Findings land in
# build-fuzz/findings/, and replay with build-fuzz/fuzz_TARGET FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fen_walk xboard_loop uci_loop parsers)

CXX=${FUZZ_CXX:-clang++} cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_TESTS=OFF \
    -DKESTROVA_WERROR=ON -DKESTROVA_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

mkdir -p build-fuzz/findings

# Runs one target; prints its last status line and executions, and the end
# of its log on a finding. Fails on a finding.
run_target() {
    local target=$1 log="build-fuzz/fuzz-$1.log" status=0
    mkdir -p "build-fuzz/corpus/$target"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "build-fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$target-" \
        "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
    {
        echo "== fuzz_$target, ${seconds}s"
        grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|REDUCE|NEW|INITED)' "$log" | tail -n 1 || true
        grep -E '^stat::number_of_executed_units' "$log" || true
        if [[ $status -ne 0 ]]; then
            echo "FINDING in fuzz_$target (exit $status); the end of $log:"
            tail -n 25 "$log"
        fi
    }
    return $status
}

failed=()
if [[ -n "${FUZZ_PARALLEL:-}" ]]; then
    pids=()
    for target in "${targets[@]}"; do
        run_target "$target" >"build-fuzz/fuzz-$target.summary" &
        pids+=($!)
    done
    for i in "${!targets[@]}"; do
        wait "${pids[$i]}" || failed+=("${targets[$i]}")
        cat "build-fuzz/fuzz-${targets[$i]}.summary"
    done
else
    for target in "${targets[@]}"; do
        run_target "$target" || failed+=("$target")
    done
fi

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzzing found problems in: ${failed[*]}"
    exit 1
fi
echo "fuzzing found nothing"

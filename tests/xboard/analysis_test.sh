#!/usr/bin/env bash
# XBoard's Analysis mode with kestrova: XBoard starts it in analysis of the
# start position, kestrova posts its thinking lines and plays no move. The
# debug log is read back after a few seconds.
#
# usage: analysis_test.sh KESTROVA [OUTDIR]

set -u
[[ $# -ge 1 && $# -le 2 ]] || { echo "usage: $0 KESTROVA [OUTDIR]" >&2; exit 2; }
engine=$(realpath -e "$1") || { echo "no engine at $1" >&2; exit 2; }
outdir=${2:-$(mktemp -d "${TMPDIR:-/tmp}/kestrova-analysis.XXXXXX")}
mkdir -p "$outdir"
outdir=$(realpath -e "$outdir")
export PATH="$PATH:/usr/games"
for tool in xboard xvfb-run timeout; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
log="$outdir/analysis.debug"
rm -f "$log"

# XBoard analyses until it is stopped: the timeout ends it.
HOME="$outdir" timeout -k 5 12 xvfb-run -a \
    xboard -noGUI -popupExitMessage false -saveSettingsOnExit false \
    -debug -nameOfDebugFile "$log" -engineDebugOutput 1 \
    -fcp "$engine" -fd "$outdir" -firstProtocolVersion 2 -mode Analysis \
    >"$outdir/xboard.out" 2>&1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
[[ -s "$log" ]] || { echo "FAIL: no debug log"; exit 1; }
grep -qE '>first *: *analyze' "$log" || fail "XBoard never sent analyze"
# Thinking lines: depth, score, time, nodes and a line of moves.
thinking=$(grep -cE '<first *: *[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ [a-h][1-8][a-h][1-8]' "$log")
echo "thinking lines seen: $thinking"
[[ $thinking -ge 3 ]] || fail "fewer than three thinking lines"
# No move played, no analysis command unknown ("accepted ..." is unknown by design).
bad=$(grep -E '<first *: *(move |Illegal move|Unknown command: (analyze|exit|\.|[a-h][1-8]))' "$log")
[[ -n "$bad" ]] && fail "unexpected replies: $(head -3 <<<"$bad" | tr '\n' ' ')"
# XBoard asks for the statistics with "." while its analysis window is up.
if grep -qE '>first *: *\.$' "$log"; then
    grep -qE '<first *: *stat01: [0-9]+ [0-9]+ [0-9]+ [0-9]+ [0-9]+' "$log" || fail "\".\" got no stat01 line"
fi
if [[ $failures -gt 0 ]]; then
    echo "see $outdir"
    exit 1
fi
echo "analysis shown"

#!/usr/bin/env bash
# A game that XBoard ends while kestrova is thinking: the opponent (claimer.py)
# claims a draw straight after its move, XBoard ends the game with "result"
# and "force" and starts the next one. The test fails unless kestrova drops
# the search at once and sends no move for the finished game, and the next
# game is played and claimed normally: no forfeit, no illegal move, kestrova
# ending cleanly.
#
# usage: stale_move_test.sh KESTROVA [OUTDIR [SEARCH]]
#   SEARCH  the search kestrova plays with, classic (the default) or strong

set -u
[[ $# -ge 1 && $# -le 3 ]] || { echo "usage: $0 KESTROVA [OUTDIR [SEARCH]]" >&2; exit 2; }
search=${3:-classic}
engine=$(realpath -e "$1") || { echo "no engine at $1" >&2; exit 2; }
outdir=${2:-$(mktemp -d "${TMPDIR:-/tmp}/kestrova-stale.XXXXXX")}
mkdir -p "$outdir"
outdir=$(realpath -e "$outdir")
claimer=$(realpath -e "$(dirname "$0")/claimer.py")
export PATH="$PATH:/usr/games"
for tool in xboard xvfb-run timeout python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
rm -f "$outdir"/stale.pgn "$outdir"/stale.debug "$outdir"/kestrova-exit.txt

wrapper="$outdir/kestrova-wrapper"
cat >"$wrapper" <<WRAP
#!/usr/bin/env bash
trap '' TERM
"$engine"
echo \$? >>"$outdir/kestrova-exit.txt"
WRAP
chmod +x "$wrapper"

# Two minutes for the game: kestrova thinks about four seconds a move and is
# still thinking when the claim comes; a move it sent for that game would
# arrive when the next game, half a second later, is under way. Its book is
# switched off: a reply from the book comes before the claim, and then the
# game never ends while it thinks.
HOME="$outdir" timeout -k 10 120 xvfb-run -a \
    xboard -noGUI -popupExitMessage false -saveSettingsOnExit false \
    -debug -nameOfDebugFile "$outdir/stale.debug" -engineDebugOutput 1 \
    -fcp "$wrapper" -fd "$outdir" -scp "$claimer" -sd "$outdir" \
    -firstProtocolVersion 2 -secondProtocolVersion 2 -firstOptions "Book=0,Search=$search" -secondComputerString "" \
    -mg 2 -reuse -reuse2 -xponder -tc 2:00 -inc 0 -matchPause 500 -testClaims false -delayAfterQuit -1 \
    -saveGameFile "$outdir/stale.pgn" -soundProgram true -soundMove "" \
    >"$outdir/stale.xboard.out" 2>&1

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

log="$outdir/stale.debug"
[[ -s "$log" ]] || fail "no debug log"
# Between a result and the pong that answers the ping after it (lines come
# in order): the thinking lines of the search under way when the game ended
# (the scenario happened), and no move.
awk '/>first *: *result / { over = 1 } over && /<first *: *pong/ { over = 0 }
     over && /<first *: *[0-9]+ -?[0-9]+ [0-9]+ [0-9]+/ { found = 1 } END { exit !found }' "$log" ||
    fail "no game ended while kestrova was thinking"
awk '/>first *: *result / { over = 1 } over && /<first *: *pong/ { over = 0 } over && /<first *: *move / { late = 1 }
     END { exit late }' "$log" ||
    fail "kestrova sent a move after its game had ended: $(grep -m2 -E '<first *: *move ' "$log" | tr '\n' ' ')"
grep -qE 'Illegal move|[Ff]orfeit' "$log" && fail "a move was refused: $(grep -m2 -E 'Illegal move|[Ff]orfeit' "$log" | tr '\n' ' ')"

results=$(grep -c '^\[Result "1/2-1/2"\]' "$outdir/stale.pgn" 2>/dev/null)
[[ "$results" == 2 ]] || fail "expected two claimed draws in the PGN, found ${results:-none}"
grep -q 'Draw claimed' "$outdir/stale.pgn" 2>/dev/null || fail "the games did not end by the claim"

status=$(cat "$outdir/kestrova-exit.txt" 2>/dev/null)
[[ "$status" == 0 ]] || fail "kestrova ended with status ${status:-unknown}"

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed; see $outdir"
    exit 1
fi
echo "no move came for the finished game and the next game went on normally"

#!/usr/bin/env bash
# Real games under XBoard: kestrova against fairymax, headless, at two fast
# clocks (moves per session, then increment). Fails unless every game ends
# normally: no engine crash or exit, no illegal or rejected move, no time
# forfeit, no result claim by kestrova that the game's result contradicts.
#
# usage: xboard_match.sh KESTROVA [OUTDIR [GAMES_PER_CLOCK [MAX_MOVES]]]
#   OUTDIR           where the PGN, the debug logs and the engine exit records
#                    go (default: a new temporary directory, printed)
#   GAMES_PER_CLOCK  games at each clock, colours alternating (default 2)
#   MAX_MOVES        XBoard calls a draw after this many moves (default 80,
#                    0 plays every game out)
# Clocks can be changed through LEVEL_TC, LEVEL_MPS, INC_TC and INC_SECONDS;
# CLOCKS="level" or CLOCKS="increment" plays only one of the two matches.

set -u

if [[ $# -lt 1 || $# -gt 4 ]]; then
    echo "usage: $0 KESTROVA [OUTDIR [GAMES_PER_CLOCK [MAX_MOVES]]]" >&2
    exit 2
fi

engine=$(realpath -e "$1") || { echo "no engine at $1" >&2; exit 2; }
outdir=${2:-}
games=${3:-2}
maxMoves=${4:-80}
levelTc=${LEVEL_TC:-0:06}
levelMps=${LEVEL_MPS:-10}
incTc=${INC_TC:-0:04}
incSeconds=${INC_SECONDS:-0.1}
clocks=${CLOCKS:-level increment}

if [[ -z "$outdir" ]]; then
    outdir=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-match.XXXXXX")
fi
mkdir -p "$outdir"
outdir=$(realpath -e "$outdir")
echo "match output in $outdir"
rm -f "$outdir/kestrova-stderr.txt"

export PATH="$PATH:/usr/games"
for tool in xboard fairymax xvfb-run timeout; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
fairymax=$(command -v fairymax)

# The wrapper records how each kestrova process ends. SIGINT is passed on (the
# engine must ignore it). SIGTERM, which XBoard sends straight after "quit",
# is held back: the engine reads "quit" only when the search it may still be
# running has ended, so a clean exit shows as 0, and an engine still running
# 30 seconds later is killed and shows as 137.
wrapper="$outdir/kestrova-wrapper"
cat >"$wrapper" <<EOF
#!/usr/bin/env bash
exits="$outdir/kestrova-exits.txt"
# The subshell gives the engine the default SIGINT action that a background
# job would otherwise lose, and the wrapper's standard input.
( trap - INT QUIT; exec "$engine" 2>>"$outdir/kestrova-stderr.txt" ) <&0 &
pid=\$!
echo "start \$pid" >>"\$exits"
trap 'kill -INT \$pid 2>/dev/null' INT
killer=
trap '(sleep 30; kill -KILL \$pid 2>/dev/null) >/dev/null 2>&1 & killer=\$!' TERM
while :; do
    wait \$pid
    status=\$?
    kill -0 \$pid 2>/dev/null || break
done
[[ -n "\$killer" ]] && kill \$killer 2>/dev/null
echo "exit \$pid \$status" >>"\$exits"
exit \$status
EOF
chmod +x "$wrapper"

failures=0
running=
pgns=()
# timeout runs XBoard in a process group of its own: stop it with the script.
trap '[[ -n "$running" ]] && kill "$running" 2>/dev/null; exit 130' INT TERM
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# One match at one clock; $1 names it, the rest are XBoard's clock options.
run_match() {
    local name=$1
    shift
    local pgn="$outdir/$name.pgn"
    local log="$outdir/$name.debug"
    rm -f "$pgn" "$log" "$outdir/kestrova-exits.txt"
    local limit=$((games * 240 + 60))

    echo "== $name: $games games, clock $*"
    # HOME points at the output directory so no settings file is read or written.
    # fairymax is not told "computer": the packaged build can crash on it.
    HOME="$outdir" timeout -k 10 "$limit" xvfb-run -a \
        xboard -noGUI -popupExitMessage false -saveSettingsOnExit false \
        -debug -nameOfDebugFile "$log" -engineDebugOutput 1 \
        -fcp "$wrapper" -fd "$outdir" -scp "$fairymax" -sd "$outdir" \
        -firstProtocolVersion 2 -secondProtocolVersion 2 \
        -secondComputerString "" \
        -mg "$games" -reuse -reuse2 -xponder "$@" \
        -autoCallFlag true -testClaims true -checkMates true -materialDraws true \
        -adjudicateDrawMoves "$maxMoves" -delayAfterQuit -1 \
        -saveGameFile "$pgn" -pgnExtendedInfo true -soundProgram true -soundMove "" \
        >"$outdir/$name.xboard.out" 2>&1 &
    running=$!
    wait "$running"
    local rc=$?
    running=
    [[ $rc -eq 124 || $rc -eq 137 ]] && fail "$name: XBoard did not finish within ${limit}s"
    [[ -s "$pgn" ]] && pgns+=("$pgn")
    check_match "$name" "$pgn" "$log"
    [[ -f "$outdir/kestrova-exits.txt" ]] && mv "$outdir/kestrova-exits.txt" "$outdir/$name.exits"
    check_exits "$name" "$outdir/$name.exits"
}

check_match() {
    local name=$1 pgn=$2 log=$3
    if [[ ! -s "$pgn" ]]; then
        fail "$name: no PGN written"
        return
    fi

    # One result per game: "{comment} 1-0" at the end of its move text.
    local results
    results=$(grep -E '^\[Result ' "$pgn" | sed -E 's/^\[Result "(.*)"\]$/\1/')
    local played
    played=$(grep -c . <<<"$results")
    [[ $played -eq $games ]] || fail "$name: $played games in the PGN, $games expected"
    if grep -qx '\*' <<<"$results"; then fail "$name: a game has no result"; fi

    local endings
    endings=$(grep -oE '\{[^{}]*\} +(1-0|0-1|1/2-1/2|\*)' "$pgn")
    echo "$endings" | sed 's/^/   /'
    local bad
    bad=$(grep -iE 'time|forfeit|illegal|false|exit|crash|unexpected|disconnect|abort|error' <<<"$endings")
    [[ -n "$bad" ]] && fail "$name: abnormal endings: $(tr '\n' ' ' <<<"$bad")"

    if [[ ! -s "$log" ]]; then
        fail "$name: no debug log"
        return
    fi
    # Moves either engine refused, and typed moves kestrova did not know.
    bad=$(grep -E '<(first|second) *: *Illegal move' "$log")
    [[ -n "$bad" ]] && fail "$name: refused moves: $(head -3 <<<"$bad" | tr '\n' ' ')"
    bad=$(grep -E '<first *: *Unknown command: [a-h][1-8][a-h][1-8]' "$log")
    [[ -n "$bad" ]] && fail "$name: moves kestrova did not know: $(head -3 <<<"$bad" | tr '\n' ' ')"

    # Every result kestrova claims must be the result of the game it is in.
    local claims
    claims=$(awk '
        /^New game \(/ { game = substr($3, 2) + 0 }
        /<first *: *(1-0|0-1|1\/2-1\/2) \{/ {
            sub(/.*<first *: */, ""); print game, $0
        }' "$log")
    local game claim result
    while read -r game claim; do
        [[ -z "$game" ]] && continue
        result=$(sed -n "${game}p" <<<"$results")
        [[ "${claim%% *}" == "$result" ]] ||
            fail "$name: game $game: kestrova claimed \"$claim\", the game ended $result"
    done <<<"$claims"
}

check_exits() {
    local name=$1 exits=$2
    if [[ ! -f "$exits" ]]; then
        fail "$name: kestrova never started"
        return
    fi
    local starts ends
    starts=$(grep -c '^start ' "$exits")
    ends=$(grep -c '^exit ' "$exits")
    [[ $starts -eq $ends ]] || fail "$name: $starts kestrova starts but $ends exits recorded"
    local bad
    bad=$(grep -E '^exit [0-9]+ [1-9]' "$exits")
    [[ -n "$bad" ]] && fail "$name: kestrova ended abnormally: $(tr '\n' ' ' <<<"$bad")"
}

for clock in $clocks; do
    case $clock in
        level) run_match level -tc "$levelTc" -mps "$levelMps" ;;
        increment) run_match increment -tc "$incTc" -inc "$incSeconds" ;;
        *) fail "unknown clock $clock" ;;
    esac
done

if [[ -s "$outdir/kestrova-stderr.txt" ]]; then
    echo "kestrova wrote to standard error:"
    head -20 "$outdir/kestrova-stderr.txt"
fi

# Score from kestrova's side, over the matches played.
awk '
    /^\[White / { white = $0 }
    /^\[Result / {
        k = (white ~ /Kestrova/) ? "w" : "b"
        if ($0 ~ /"1-0"/) { if (k == "w") win++; else loss++ }
        else if ($0 ~ /"0-1"/) { if (k == "b") win++; else loss++ }
        else if ($0 ~ /1\/2/) draw++
    }
    END { printf "kestrova: +%d -%d =%d\n", win, loss, draw }
' "${pgns[@]}" /dev/null

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed; see $outdir"
    exit 1
fi
echo "all games ended normally"

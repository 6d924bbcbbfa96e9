#!/usr/bin/env bash
# Real games under XBoard: kestrova against an opponent (fairymax unless
# OPPONENT names another XBoard engine: hoichess, phalanx), headless, at four fast
# clocks (moves per session, increment, a fixed time per move, one move per
# session). Fails unless every game ends
# normally: no engine crash or early exit, no illegal or rejected move, no
# loss on time by kestrova, no result claim by kestrova that the game's result
# contradicts. (A loss on time by the opponent is reported, not failed: its exit
# record tells a crash from a slow clock.)
#
# usage: xboard_match.sh KESTROVA [OUTDIR [GAMES_PER_CLOCK [MAX_MOVES]]]
#   OUTDIR           where the PGN, the debug logs and the engine exit records
#                    go (default: a new temporary directory, printed)
#   GAMES_PER_CLOCK  games at each clock, colours alternating (default 2)
#   MAX_MOVES        XBoard calls a draw after this many moves (default 60,
#                    0 plays every game out); the two clocks that give every
#                    move its own time stop at half as many (they are slow)
# Clocks can be changed through LEVEL_TC, LEVEL_MPS, INC_TC, INC_SECONDS,
# ST_TIME (XBoard's -st, minutes:seconds) and MPS1_TC; CLOCKS names the
# matches to play, out of "level increment st mps1". KESTROVA_UCI=1 plays
# kestrova's UCI mode, through PolyGlot as XBoard runs a UCI engine (-fUCI).

set -u

if [[ $# -lt 1 || $# -gt 4 ]]; then
    echo "usage: $0 KESTROVA [OUTDIR [GAMES_PER_CLOCK [MAX_MOVES]]]" >&2
    exit 2
fi

engine=$(realpath -e "$1") || { echo "no engine at $1" >&2; exit 2; }
outdir=${2:-}
games=${3:-2}
maxMoves=${4:-60}
levelTc=${LEVEL_TC:-0:05}
levelMps=${LEVEL_MPS:-10}
incTc=${INC_TC:-0:04}
incSeconds=${INC_SECONDS:-0.1}
stTime=${ST_TIME:-0:01}
mps1Tc=${MPS1_TC:-0:02}
clocks=${CLOCKS:-level increment st mps1}

if [[ -z "$outdir" ]]; then
    outdir=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-match.XXXXXX")
fi
mkdir -p "$outdir"
outdir=$(realpath -e "$outdir")
echo "match output in $outdir"
opponentName=${OPPONENT:-fairymax}
rm -f "$outdir"/kestrova-stderr.txt "$outdir/$opponentName-stderr.txt"

export PATH="$PATH:/usr/games"
uciOptions=()
required=(xboard "$opponentName" xvfb-run timeout)
if [[ -n "${KESTROVA_UCI:-}" ]]; then
    uciOptions=(-fUCI)
    required+=(polyglot)
fi
for tool in "${required[@]}"; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done
opponent=$(command -v "$opponentName")

# Each engine runs under a wrapper that records how every process of it ends.
# SIGINT is passed on (both engines ignore it). SIGTERM, which XBoard sends
# straight after "quit", is held back: kestrova reads "quit" only when the
# search it may still be running has ended, so a clean exit shows as 0, and
# an engine still running 30 seconds later is killed and shows as 137.
make_wrapper() {
    local name=$1 program=$2
    local wrapper="$outdir/$name-wrapper"
    cat >"$wrapper" <<EOF
#!/usr/bin/env bash
exits="$outdir/$name-exits.txt"
# The subshell gives the engine the default SIGINT action that a background
# job would otherwise lose, and the wrapper's standard input.
( trap - INT QUIT; exec "$program" 2>>"$outdir/$name-stderr.txt" ) <&0 &
pid=\$!
echo "start \$pid" >>"\$exits"
trap 'kill -INT \$pid 2>/dev/null' INT
killer=
trap '(sleep 30; kill -KILL \$pid 2>/dev/null) >/dev/null 2>&1 & killer=\$!' TERM
# wait also returns when a trap runs; the engine's own status comes from
# waiting once more after it has gone.
while kill -0 \$pid 2>/dev/null; do
    wait \$pid
done
wait \$pid
status=\$?
[[ -n "\$killer" ]] && kill \$killer 2>/dev/null
echo "exit \$pid \$status" >>"\$exits"
exit \$status
EOF
    chmod +x "$wrapper"
    echo "$wrapper"
}
kestrovaWrapper=$(make_wrapper kestrova "$engine")
opponentWrapper=$(make_wrapper "$opponentName" "$opponent")

failures=0
running=
pgns=()
# timeout runs XBoard in a process group of its own: stop it with the script.
trap '[[ -n "$running" ]] && kill "$running" 2>/dev/null; exit 130' INT TERM
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# One match at one clock; $1 names it, $2 is the move cap, the rest are
# XBoard's clock options.
run_match() {
    local name=$1 cap=$2
    shift 2
    local pgn="$outdir/$name.pgn"
    local log="$outdir/$name.debug"
    rm -f "$pgn" "$log" "$outdir"/kestrova-exits.txt "$outdir/$opponentName-exits.txt"
    local limit=$((games * 400 + 60))

    echo "== $name: $games games, clock $*"
    # HOME points at the output directory so no settings file is read or written.
    # The opponent is not told "computer": the packaged fairymax can crash on it.
    HOME="$outdir" timeout -k 10 "$limit" xvfb-run -a \
        xboard -noGUI -popupExitMessage false -saveSettingsOnExit false \
        -debug -nameOfDebugFile "$log" -engineDebugOutput 1 \
        -fcp "$kestrovaWrapper" -fd "$outdir" "${uciOptions[@]}" -scp "$opponentWrapper" -sd "$outdir" \
        -firstProtocolVersion 2 -secondProtocolVersion 2 \
        -secondComputerString "" \
        -mg "$games" -reuse -reuse2 -xponder "$@" \
        -autoCallFlag true -testClaims true -checkMates true -materialDraws true \
        -adjudicateDrawMoves "$cap" -delayAfterQuit -1 \
        -saveGameFile "$pgn" -pgnExtendedInfo true -soundProgram true -soundMove "" \
        >"$outdir/$name.xboard.out" 2>&1 &
    running=$!
    report_games "$pgn" "$running" &
    local reporter=$!
    wait "$running"
    local rc=$?
    wait "$reporter"
    running=
    [[ $rc -eq 124 || $rc -eq 137 ]] && fail "$name: XBoard did not finish within ${limit}s"
    [[ -s "$pgn" ]] && pgns+=("$pgn")
    check_match "$name" "$pgn" "$log"
    local program
    for program in kestrova "$opponentName"; do
        [[ -f "$outdir/$program-exits.txt" ]] &&
            mv "$outdir/$program-exits.txt" "$outdir/$name.$program.exits"
        check_exits "$name" "$program" "$outdir/$name.$program.exits"
    done
}

# Per game of a PGN file: kestrova's colour, the result, the comment before
# the result at the end of the move text (XBoard may wrap it over two lines),
# and whether the move text is complete (ends with the result), one line each.
games_in() {
    awk '
        function finish() {
            if (result == "") return
            ending = moves
            gsub(/[ \t\r]+/, " ", ending)
            sub(/ +$/, "", ending)
            complete = substr(ending, length(ending) - length(result) + 1) == result
            if (match(ending, /\{[^{}]*\} *(1-0|0-1|1\/2-1\/2|\*) *$/))
                ending = substr(ending, RSTART, RLENGTH)
            else
                ending = "(no comment) " result
            print colour "\t" result "\t" ending "\t" complete
            result = ""; moves = ""
        }
        /^\[Event / { finish() }
        /^\[White / { colour = ($0 ~ /Kestrova/) ? "white" : "black" }
        /^\[Result / { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result) }
        !/^\[/ { moves = moves " " $0 }
        END { finish() }' "$1"
}

# While the process $2 runs, prints each game of the PGN file $1 as soon as
# XBoard has written it whole; once more after the process has ended.
report_games() {
    local pgn=$1 pid=$2 shown=0 running=1 colour result ending complete index
    while [[ $running -eq 1 ]]; do
        kill -0 "$pid" 2>/dev/null || running=0
        [[ $running -eq 1 ]] && sleep 1
        [[ -s "$pgn" ]] || continue
        index=0
        while IFS=$'\t' read -r colour result ending complete; do
            index=$((index + 1))
            [[ $index -le $shown ]] && continue
            [[ $complete -eq 1 || $running -eq 0 ]] || break
            echo "   game $index, kestrova $colour: $ending"
            shown=$index
        done < <(games_in "$pgn")
    done
}

check_match() {
    local name=$1 pgn=$2 log=$3
    local -a results=()
    if [[ ! -s "$pgn" ]]; then
        fail "$name: no PGN written"
        return
    fi

    local games_found
    games_found=$(games_in "$pgn" | cut -f1-3)
    local played
    played=$(grep -c . <<<"$games_found")
    [[ $played -eq $games ]] || fail "$name: $played games in the PGN, $games expected"

    local index=0 colour result ending loser
    while IFS=$'\t' read -r colour result ending; do
        [[ -z "$colour" ]] && continue
        index=$((index + 1))
        results[$index]=$result
        [[ "$result" == "*" ]] && fail "$name: game $index has no result"
        if [[ "$ending" =~ (White|Black)\ wins\ on\ time ]]; then
            loser=$([[ ${BASH_REMATCH[1]} == White ]] && echo black || echo white)
            if [[ $loser == "$colour" ]]; then
                fail "$name: game $index: kestrova lost on time"
            else
                echo "   ($opponentName lost on time; its exit record shows whether it crashed)"
            fi
        elif grep -qiE 'forfeit|illegal|false|exit|crash|unexpected|disconnect|abort|error' <<<"$ending"; then
            fail "$name: game $index ended abnormally: $ending"
        fi
    done <<<"$games_found"

    if [[ ! -s "$log" ]]; then
        fail "$name: no debug log"
        return
    fi
    # Moves either engine refused, and typed moves kestrova did not know.
    local bad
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
    local game claim
    while read -r game claim; do
        [[ -z "$game" ]] && continue
        result=${results[$game]:-none}
        [[ "${claim%% *}" == "$result" ]] ||
            fail "$name: game $game: kestrova claimed \"$claim\", the game ended $result"
    done <<<"$claims"
}

check_exits() {
    local name=$1 program=$2 exits=$3
    if [[ ! -f "$exits" ]]; then
        fail "$name: $program never started"
        return
    fi
    local starts ends
    starts=$(grep -c '^start ' "$exits")
    ends=$(grep -c '^exit ' "$exits")
    [[ $starts -eq $ends ]] || fail "$name: $starts $program starts but $ends exits recorded"
    local bad
    bad=$(grep -E '^exit [0-9]+ [1-9]' "$exits")
    [[ -n "$bad" ]] && fail "$name: $program ended abnormally: $(tr '\n' ' ' <<<"$bad")"
}

for clock in $clocks; do
    case $clock in
        level) run_match level "$maxMoves" -tc "$levelTc" -mps "$levelMps" ;;
        increment) run_match increment "$maxMoves" -tc "$incTc" -inc "$incSeconds" ;;
        st) run_match st $((maxMoves / 2)) -st "$stTime" ;;
        mps1) run_match mps1 $((maxMoves / 2)) -tc "$mps1Tc" -mps 1 ;;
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

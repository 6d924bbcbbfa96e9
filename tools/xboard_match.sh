#!/usr/bin/env bash
# A match between two engines under the real XBoard, headless under Xvfb,
# from the project's openings, each opening played twice with the colours
# swapped, at a clock of seconds plus an increment. XBoard referees the games
# (legality, mates, draws by rule, flags); the PGN and XBoard's debug log stay
# in the output folder. Prints engine 1's score at the end.
#
# usage: xboard_match.sh ENGINE1 ENGINE2 GAMES SECONDS INCREMENT [OUTDIR]
#   ENGINE1, ENGINE2  commands, with arguments if need be
#                     ('build/kestrova --search strong', /usr/games/fairymax)
#   GAMES             games in all (an even number plays every opening twice)
#   SECONDS, INCREMENT  the clock of each side, e.g. 8 0.08
# Environment: UCI1=1 / UCI2=1 runs that engine through PolyGlot as a UCI
# engine; OPTIONS1 / OPTIONS2 are XBoard's -firstOptions / -secondOptions
# ('UCI_LimitStrength=1,UCI_Elo=1600'); OPENINGS another FEN file.

set -u

if [[ $# -lt 5 || $# -gt 6 ]]; then
    echo "usage: $0 ENGINE1 ENGINE2 GAMES SECONDS INCREMENT [OUTDIR]" >&2
    exit 2
fi
engine1=$1 engine2=$2 games=$3 seconds=$4 increment=$5
outdir=${6:-$(mktemp -d "${TMPDIR:-/tmp}/kestrova-xboard.XXXXXX")}
here=$(cd "$(dirname "$0")" && pwd)
openings=$(realpath -e "${OPENINGS:-$here/openings/openings.fen}") || exit 2
mkdir -p "$outdir" && outdir=$(realpath -e "$outdir")
export PATH="$PATH:/usr/games"
for tool in xboard xvfb-run timeout; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

# XBoard starts an engine by its command line in the folder given with it:
# a relative program path is made absolute here.
absolute() {
    local program=${1%% *} rest=
    [[ "$1" == *" "* ]] && rest=" ${1#* }"
    if [[ "$program" == */* ]]; then program=$(realpath -e "$program") || exit 2; fi
    echo "$program$rest"
}
engine1=$(absolute "$engine1") engine2=$(absolute "$engine2")

options=()
[[ -n "${UCI1:-}" ]] && options+=(-fUCI)
[[ -n "${UCI2:-}" ]] && options+=(-sUCI)
[[ -n "${OPTIONS1:-}" ]] && options+=(-firstOptions "$OPTIONS1")
[[ -n "${OPTIONS2:-}" ]] && options+=(-secondOptions "$OPTIONS2")

pgn="$outdir/games.pgn"
rm -f "$pgn"
echo "XBoard match in $outdir: $games games at $seconds s + $increment s"
started=$(date +%s)
# HOME points at the output folder so that no settings file is read or written.
HOME="$outdir" timeout -k 10 $((games * (2 * ${seconds%.*} + 200) + 60)) xvfb-run -a \
    xboard -noGUI -popupExitMessage false -saveSettingsOnExit false \
    -debug -nameOfDebugFile "$outdir/xboard.debug" \
    -fcp "$engine1" -fd "$outdir" -scp "$engine2" -sd "$outdir" "${options[@]}" \
    -firstProtocolVersion 2 -secondProtocolVersion 2 -secondComputerString "" \
    -mg "$games" -reuse -reuse2 -xponder -tc "0:$seconds" -inc "$increment" \
    -lpf "$openings" -lpi -2 \
    -autoCallFlag true -testClaims true -checkMates true -materialDraws true \
    -delayAfterQuit -1 -saveGameFile "$pgn" -soundProgram true -soundMove "" \
    >"$outdir/xboard.out" 2>&1
elapsed=$(($(date +%s) - started))

# Engine 1 plays White in the odd games and Black in the even ones.
awk -v elapsed="$elapsed" '
    /^\[Result / {
        result = $2; gsub(/"|\]/, "", result); ++n
        first = (n % 2 == 1) ? "1-0" : "0-1"
        if (result == "1/2-1/2") ++d; else if (result == first) ++w; else if (result != "*") ++l
    }
    END {
        printf "engine 1: +%d =%d -%d of %d games in %d s (%.0f games per hour)\n", w, d, l, n, elapsed,
               (elapsed > 0 ? n * 3600 / elapsed : 0)
    }' "$pgn"

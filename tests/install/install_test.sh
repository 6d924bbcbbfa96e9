#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what lands there: the
# engine and the tools, which run from it, and the man page, which renders
# without warnings.
#
# usage: install_test.sh CMAKE BUILD_DIR
set -euo pipefail

cmake=$1
build=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kestrova-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for program in kestrova kestrova-bench kestrova-perft; do
    [[ -x "$prefix/bin/$program" ]] || fail "bin/$program not installed"
done
version=$("$prefix/bin/kestrova" --version) || fail "the installed kestrova --version failed"
[[ "$version" == "Kestrova 0.6.1" ]] || fail "the installed kestrova --version printed \"$version\""
nodes=$("$prefix/bin/kestrova-perft" perft 3) || fail "the installed kestrova-perft failed"
[[ "$nodes" == "nodes: 8902"* ]] || fail "the installed kestrova-perft printed \"$nodes\""

page="$prefix/share/man/man6/kestrova.6"
if [[ ! -f "$page" ]]; then
    fail "share/man/man6/kestrova.6 not installed"
else
    warnings=$(man --warnings -l "$page" 2>&1 >/dev/null) || fail "man could not render the page"
    [[ -z "$warnings" ]] || fail "man warns: $warnings"
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "XBOARD PROTOCOL" "TIME CONTROLS" "OPENING BOOK" \
        TOOLS "EXIT STATUS" EXAMPLES; do
        grep -qx "$section" <<<"$text" || fail "the page has no section $section"
    done
    grep -q "KESTROVA(6)" <<<"$text" || fail "the page is not in section 6"
    grep -q "Kestrova 0.6.1" <<<"$text" || fail "the page does not carry the version"
fi

if [[ $failures -gt 0 ]]; then
    exit 1
fi
echo "installed and rendered"

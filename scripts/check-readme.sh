#!/bin/sh
# Runs the console examples of README.md against the built programs and compares what
# they print with what the README shows.
#
# An example is a fenced block marked `console`. Each line "$ COMMAND" in it is run by
# sh in an empty scratch folder, with the build's programs (quadint-cli, quadint) first
# on PATH and LC_ALL=C.UTF-8; the lines after it, up to the next "$ " line or the end of
# the block, are what it prints: standard output and standard error together, as a
# terminal shows them. Spaces at the ends of lines do not count. Other blocks (```sh
# and the rest) are not run.
#
# Usage: sh scripts/check-readme.sh [BUILD-FOLDER]   (default build/, built already)
set -eu
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
readme=$(pwd)/README.md
for program in cli/quadint-cli window/quadint; do
    if [ ! -x "$build/$program" ]; then
        echo "check-readme: $build/$program is not built" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each example into work/N.cmd and work/N.out, its README line into work/N.line.
awk -v dir="$work" '
    /^```/ {
        if (!inside && $0 == "```console") { inside = 1; next }
        if (inside) { inside = 0; next }
    }
    inside && /^\$ / {
        n++
        print substr($0, 3) > (dir "/" n ".cmd"); close(dir "/" n ".cmd")
        print NR > (dir "/" n ".line"); close(dir "/" n ".line")
        printf "" > (dir "/" n ".out")
        next
    }
    inside && n { print >> (dir "/" n ".out"); close(dir "/" n ".out") }
' "$readme"

passed=0
failed=0
n=1
while [ -f "$work/$n.cmd" ]; do
    scratch="$work/run$n"
    mkdir "$scratch"
    (cd "$scratch" && PATH="$build/cli:$build/window:$PATH" LC_ALL=C.UTF-8 \
        timeout 120 sh -c "$(cat "$work/$n.cmd")") >"$work/$n.got" 2>&1 </dev/null || true
    sed 's/[[:space:]]*$//' "$work/$n.out" >"$work/$n.want"
    sed 's/[[:space:]]*$//' "$work/$n.got" >"$work/$n.have"
    if cmp -s "$work/$n.want" "$work/$n.have"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: README.md line $(cat "$work/$n.line"): \$ $(cat "$work/$n.cmd")" >&2
        diff -u "$work/$n.want" "$work/$n.have" | tail -n +3 | sed 's/^/    /' >&2 || true
    fi
    n=$((n + 1))
done
if [ "$passed" -eq 0 ] && [ "$failed" -eq 0 ]; then
    echo "check-readme: no console examples in README.md" >&2
    exit 1
fi
echo "check-readme: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

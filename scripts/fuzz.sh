#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   sh scripts/fuzz.sh [SECONDS_PER_TARGET]      (default 30)
# New inputs found go to build-fuzz/corpus-*; a crash leaves its input in build-fuzz/.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
seconds="${1:-30}"

CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQUADINT_FUZZ=ON -DQUADINT_GUI=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -- --quiet

status=0
for target in build-fuzz/tests/fuzz/*_fuzz; do
    name=$(basename "$target" _fuzz)
    work="build-fuzz/corpus-$name"
    mkdir -p "$work"
    echo "fuzz: $name for ${seconds}s" >&2
    if ! (cd build-fuzz && "../$target" -max_total_time="$seconds" -max_len=4096 \
            -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            "../$work" "../tests/fuzz/corpus/$name" 2>"../$work.log"); then
        tail -40 "$work.log" >&2
        status=1
    fi
    grep -E '^(stat::number_of_executed_units|Done)' "$work.log" >&2 || true
done
exit $status

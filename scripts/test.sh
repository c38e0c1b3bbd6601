#!/bin/sh
# Builds quadint and runs every test. With --sanitize, the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer (leak checking on) in build-asan/.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh

dir=build
flags="-DQUADINT_SANITIZE=OFF -DQUADINT_GUI=ON -DQUADINT_BENCH=ON"
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-asan
    flags="-DQUADINT_SANITIZE=ON -DQUADINT_GUI=ON -DCMAKE_BUILD_TYPE=Debug"
fi

# shellcheck disable=SC2086
cmake -S . -B "$dir" -G Ninja $flags >/dev/null
cmake --build "$dir"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"

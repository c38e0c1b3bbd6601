#!/bin/sh
# Builds quadint and runs every test. With --sanitize, the same tests built with
# AddressSanitizer and UndefinedBehaviorSanitizer (leak checking on) in build-asan/.
# A green run prints the summary; a failing test prints its name and its output.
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
cmake --build "$dir" -- --quiet

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
if [ -t 1 ]; then
    # One line that counts the tests up.
    ctest --test-dir "$dir" --output-on-failure --progress -j "$(nproc)" -LE python || status=$?
else
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" -LE python >"$dir/ctest.log" 2>&1 || status=$?
    grep -v -E '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' \
        "$dir/ctest.log" || true
fi
# The Python module's tests (pytest), where the build has the module; 5: none collected.
if [ -f "$dir/python/run-pytest.sh" ] && ls "$dir"/python/quadint/_quadint*.so >/dev/null 2>&1; then
    sh "$dir/python/run-pytest.sh" -q || { s=$?; [ "$s" -eq 5 ] || status=$s; }
fi
exit "$status"

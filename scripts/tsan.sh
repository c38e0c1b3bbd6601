#!/bin/sh
# Builds the tests of the threaded integration (tests/integration/fast,
# tests/integration and tests/integration/adaptive) with ThreadSanitizer in build-tsan/
# and runs them: a data race anywhere in them fails the run with both stacks.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh

cmake -S . -B build-tsan -G Ninja -DQUADINT_SANITIZE=OFF -DQUADINT_GUI=OFF -DQUADINT_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan --target fast_tests integration_tests adaptive_tests -- --quiet

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
status=0
for tests in build-tsan/tests/integration/fast/fast_tests build-tsan/tests/integration/integration_tests \
    build-tsan/tests/integration/adaptive/adaptive_tests; do
    echo "tsan: $(basename "$tests")" >&2
    "$tests" --gtest_brief=1 || status=1
done
exit "$status"

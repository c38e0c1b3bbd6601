#!/bin/sh
# Builds quadint (RelWithDebInfo: -O2) and runs the integration benchmark: ns per grid
# node for each formula, hand-coded C++ against quadint (one thread, every core),
# muparser and the plain algorithm, with the ratios in a table at the end.
# Arguments go to the benchmark, e.g. --grid=1000 or --benchmark_filter=X.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake -S . -B build -G Ninja -DQUADINT_SANITIZE=OFF -DQUADINT_GUI=ON -DQUADINT_BENCH=ON >/dev/null
cmake --build build --target quadint_bench
exec ./build/bench/quadint_bench "$@"

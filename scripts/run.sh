#!/bin/sh
# Builds quadint and starts it.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh
cmake -S . -B build -G Ninja -DQUADINT_SANITIZE=OFF -DQUADINT_GUI=ON -DQUADINT_BENCH=ON >/dev/null
cmake --build build
exec ./build/window/quadint "$@"

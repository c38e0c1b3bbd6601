#!/bin/sh
# The consumer project configured, built and run from scratch in ./consumer against the
# quadint source tree $2, with cmake $1. The build's output goes to consumer.log and is
# shown when the build fails, so that the test says why.
set -u
cmake=$1
source=$2
unset CXXFLAGS

rm -rf consumer
if ! { "$cmake" -S "$source/tests/consumer" -B consumer -G Ninja \
        -DQUADINT_SOURCE_DIR="$source" -DCMAKE_BUILD_TYPE=Release &&
        "$cmake" --build consumer --target consumer -j 2; } >consumer.log 2>&1; then
    cat consumer.log
    echo "consumer: the build failed (its output above)"
    exit 1
fi
if ! ./consumer/consumer; then
    echo "consumer: the program failed"
    exit 1
fi

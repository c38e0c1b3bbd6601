#!/bin/sh
# Installs what building, running and testing quadint needs on Debian 12, and the
# packages named as arguments (a check's own tools: scripts/check-install.sh asks for
# lintian). Idempotent: when every package is present it only asks dpkg and returns.
set -eu

PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libmuparser-dev libflint-arb-dev \
clang libclang-rt-14-dev \
fonts-liberation xvfb x11-apps xdotool openbox imagemagick locales \
python3-mpmath python3-scipy python3-matplotlib \
pybind11-dev python3-dev python3-pytest python3-numpy \
help2man dpkg-dev desktop-file-utils librsvg2-bin $*"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    echo "setup: installing$missing" >&2
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -q --no-install-recommends $missing
fi

# A locale whose decimal separator is a comma, for the tests that prove the number
# conversions ignore the process locale.
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf-\?8$'; then
    echo "setup: generating the pl_PL.UTF-8 locale" >&2
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO localedef -i pl_PL -f UTF-8 pl_PL.UTF-8
fi

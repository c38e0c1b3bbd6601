#!/bin/sh
# A build without the window (-DQUADINT_GUI=OFF, for a machine without Qt): it configures,
# builds, installs into a staging folder, and the installed console integrates and says
# that --plot is not available. Nothing of Qt may be installed.
set -eu
cd "$(dirname "$0")/.."

dir=build-gui-off
stage="$(pwd)/$dir/stage"
launcher=""
if command -v ccache >/dev/null; then launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr $launcher \
    -DQUADINT_GUI=OFF -DQUADINT_SANITIZE=OFF -DQUADINT_TESTS=OFF -DQUADINT_BENCH=OFF \
    -DQUADINT_INSTALL=ON >/dev/null
cmake --build "$dir"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$dir" >/dev/null

cli="$stage/usr/bin/quadint-cli"
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
[ -x "$cli" ] || fail "no quadint-cli installed"
[ ! -e "$stage/usr/bin/quadint" ] || fail "the window was installed"
[ "$("$cli" x*x)" = "1.36" ] || fail "quadint-cli x*x does not print 1.36"
if find "$stage" -name '*quadint-plot*' | grep -q .; then fail "the --plot module was installed"; fi
if "$cli" --plot "$dir/b.svg" 1 >/dev/null 2>"$dir/plot.err"; then fail "--plot worked without Qt"; fi
grep -q "plot" "$dir/plot.err" || fail "--plot's refusal does not name it: $(cat "$dir/plot.err")"
if ldd "$cli" | grep -q Qt; then fail "quadint-cli links Qt"; fi
echo "ok: GUI-off build, install and run"

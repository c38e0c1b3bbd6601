#!/bin/sh
# Installs quadint the two ways a user gets it and checks what lands where: a release
# build installed into a staging folder (DESTDIR) and run from there, its desktop entry,
# icons and man pages, then the .deb, its control fields and its contents.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh

dir=build-package
stage="$(pwd)/$dir/stage"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DQUADINT_GUI=ON -DQUADINT_SANITIZE=OFF -DQUADINT_TESTS=OFF -DQUADINT_BENCH=OFF \
    -DQUADINT_INSTALL=ON -DQUADINT_MAN_PAGES=ON >/dev/null
cmake --build "$dir"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$dir" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
deb="$dir/quadint_${version}_amd64.deb"
rm -f "$dir"/quadint_*.deb
cpack -G DEB --config "$dir/CPackConfig.cmake" -B "$dir" >/dev/null

passed=0
failed=0
# check WHAT COMMAND...: one check; its output is shown only when it fails.
check() {
    what=$1
    shift
    if out=$("$@" 2>&1); then
        passed=$((passed + 1))
        echo "ok: $what"
    else
        failed=$((failed + 1))
        echo "FAILED: $what" >&2
        if [ -n "$out" ]; then printf '%s\n' "$out" | sed 's/^/    /' >&2; fi
    fi
}
# prints COMMAND...: the command's standard output is exactly TEXT.
prints() {
    text=$1
    shift
    got=$("$@") || { echo "exit status $?"; return 1; }
    [ "$got" = "$text" ] || { echo "printed '$got', not '$text'"; return 1; }
}
# The programs as a user's shell runs them: no display, a plain locale.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 timeout 60 "$@"; }
size_is() { [ "$(identify -format '%wx%h' "$2")" = "$1" ] || identify "$2"; }
man_page() { gzip -dc "$stage/usr/share/man/man1/$1.1.gz" | grep -q "^\.TH \"\?$2\"\? \"\?1\"\?"; }
desktop_key() { [ "$(sed -n "s/^$1=//p" "$stage/usr/share/applications/quadint.desktop")" = "$2" ]; }
field_is() { [ "$(dpkg-deb -f "$deb" "$1")" = "$2" ] || dpkg-deb -f "$deb" "$1"; }
depends_on() { dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -q "^ *$1\( \|$\)"; }
plot_draws() {
    rm -f "$dir/plot.png"
    run "$bin/quadint-cli" --plot "$dir/plot.png" x >/dev/null && size_is 800x600 "$dir/plot.png"
}
no_qt() { ! ldd "$bin/quadint-cli" | grep Qt; }
# The package holds exactly what the staged install holds.
same_files() {
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$dir/deb.files"
    (cd "$stage" && find . -type f -o -type l) | sed 's|^\./||' | sort >"$dir/stage.files"
    diff "$dir/stage.files" "$dir/deb.files"
}

bin="$stage/usr/bin"
check "quadint-cli prints 1.36 for x*x" prints 1.36 run "$bin/quadint-cli" 'x*x'
check "quadint-cli --version" prints "quadint-cli $version" run "$bin/quadint-cli" --version
check "quadint-cli --plot draws through its installed module" plot_draws
check "quadint-cli integrates without loading Qt" no_qt
check "quadint --version, without a display" prints "quadint $version" run "$bin/quadint" --version
check "desktop entry is valid" desktop-file-validate "$stage/usr/share/applications/quadint.desktop"
check "desktop entry starts the installed program" desktop_key Exec quadint
check "desktop entry's program is installed" test -x "$bin/quadint"
check "desktop entry names the icon" desktop_key Icon quadint
check "scalable icon" test -s "$stage/usr/share/icons/hicolor/scalable/apps/quadint.svg"
check "48 px icon" size_is 48x48 "$stage/usr/share/icons/hicolor/48x48/apps/quadint.png"
check "256 px icon" size_is 256x256 "$stage/usr/share/icons/hicolor/256x256/apps/quadint.png"
check "the PNG icons are renderings of the SVG" sh data/icons/render.sh --check
if [ -d "$stage/usr/lib/python3/dist-packages/quadint" ]; then
    check "python3 imports the installed module quadint" prints 1.36 run \
        env PYTHONPATH="$stage/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
        "import quadint; print(quadint.integrate('x*x', [(1,1),(1,-1),(-1,-1),(-1,1)]).value)"
fi
check "man page quadint-cli(1)" man_page quadint-cli QUADINT-CLI
check "man page quadint(1)" man_page quadint QUADINT

echo "$deb:"
dpkg-deb --field "$deb"
dpkg-deb --contents "$deb"
check "package file name" test -f "$deb"
check "package version" field_is Version "$version"
check "package architecture" field_is Architecture amd64
check "package section" field_is Section math
check "package maintainer" test -n "$(dpkg-deb -f "$deb" Maintainer)"
check "package description" test -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)"
check "package depends on the C++ runtime (from the binaries)" depends_on libstdc++6
check "package depends on Qt Widgets (from the binaries)" depends_on libqt6widgets6
check "package depends on the icon theme" depends_on hicolor-icon-theme
check "package depends on Qt's platform plugins" depends_on qt6-qpa-plugins
check "package depends on the window's font" depends_on fonts-liberation
if [ -d "$stage/usr/lib/python3/dist-packages/quadint" ]; then
    check "package depends on the Python of its module" depends_on python3
fi
check "package holds exactly the staged install" same_files

echo "check-install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

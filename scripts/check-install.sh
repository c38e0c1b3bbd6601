#!/bin/sh
# Installs quadint the two ways a user gets it and checks what lands where: a release
# build installed into a staging folder (DESTDIR) and run from there, its desktop entry,
# icons, man pages and documents, then the .deb: its control fields, its contents,
# lintian, and an install and removal by dpkg in a scratch database.
set -eu
cd "$(dirname "$0")/.."
sh scripts/setup.sh lintian

dir=build-package
stage="$(pwd)/$dir/stage"
launcher=""
if command -v ccache >/dev/null; then launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr $launcher \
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
# man_section PROGRAM SECTION TEXT: TEXT (as groff writes it: "\-" for "-") stands in
# the page's section SECTION.
man_section() {
    gzip -dc "$stage/usr/share/man/man1/$1.1.gz" |
        S="$2" T="$3" awk '/^\.SH / { gsub(/"/, ""); inside = ($0 == ".SH " ENVIRON["S"]); next }
            inside && index($0, ENVIRON["T"]) { found = 1 } END { exit !found }'
}
# man_term PROGRAM TERM: TERM is an entry of a list (a tagged paragraph) of the page.
man_term() {
    gzip -dc "$stage/usr/share/man/man1/$1.1.gz" |
        T="$2" awk 'tagged && $0 == ENVIRON["T"] { found = 1 } { tagged = ($0 == ".TP") }
            END { exit !found }'
}
desktop_key() { [ "$(sed -n "s/^$1=//p" "$stage/usr/share/applications/quadint.desktop")" = "$2" ]; }
field_is() { [ "$(dpkg-deb -f "$deb" "$1")" = "$2" ] || dpkg-deb -f "$deb" "$1"; }
depends_on() { dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -q "^ *$1\( \|$\)"; }
plot_draws() {
    rm -f "$dir/plot.png"
    run "$bin/quadint-cli" --plot "$dir/plot.png" x >/dev/null && size_is 800x600 "$dir/plot.png"
}
no_qt() { ! ldd "$bin/quadint-cli" | grep Qt; }
# lintian finds no error and no warning (its notes go to the log).
lintian_clean() {
    status=0
    out=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
    printf '%s\n' "$out" | grep -v '^running with root privileges' || true
    return "$status"
}
# Only the control file and the checksums: no install scripts, no configuration files.
no_scripts() { [ "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')" = "control md5sums " ] || dpkg-deb --ctrl-tarfile "$deb" | tar -t; }
# Installed and removed by dpkg in a database of its own: nothing of it stays (no "rc").
removal_leaves_nothing() {
    root="$(pwd)/$dir/dpkg-root"
    rm -rf "$root"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : >"$root/var/lib/dpkg/status"
    dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless \
        --no-triggers -i "$deb" >/dev/null
    [ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' quadint)" = "ii " ]
    dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless \
        --no-triggers -r quadint >/dev/null
    left=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${db:Status-Abbrev}' quadint 2>/dev/null) || true
    files=$(find "$root" -path "$root/var" -prune -o -type f -print)
    rm -rf "$root"
    [ -z "$left" ] || { echo "dpkg keeps quadint as '$left'"; return 1; }
    [ -z "$files" ] || { echo "left behind: $files"; return 1; }
}
# A build for the default prefix (/usr/local, as the README's) has the package's library
# folder, so that a package made from it is the same.
libdir_any_prefix() {
    rm -rf "$dir/prefix-check"
    cmake -S . -B "$dir/prefix-check" -G Ninja -DQUADINT_TESTS=OFF -DQUADINT_BENCH=OFF \
        -DQUADINT_MAN_PAGES=OFF >/dev/null
    got=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$dir/prefix-check/CMakeCache.txt")
    rm -rf "$dir/prefix-check"
    [ "$got" = "lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)" ] || { echo "library folder '$got'"; return 1; }
}
docs() { test -s "$stage/usr/share/doc/quadint/copyright" && gzip -t "$stage/usr/share/doc/quadint/changelog.gz"; }
changelog_is_news() {
    gzip -dc "$stage/usr/share/doc/quadint/changelog.gz" | head -n 1 | grep -qx "quadint ($version) unstable; urgency=medium"
}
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
    check "python3 proves with the installed module's proof extension" prints True run \
        env PYTHONPATH="$stage/usr/lib/python3/dist-packages" /usr/bin/python3 -c \
        "import quadint; print(not quadint.proof_available() or quadint.integrate('x*x', [(1,1),(1,-1),(-1,-1),(-1,1)], prove=True).proven)"
fi
check "man page quadint-cli(1)" man_page quadint-cli QUADINT-CLI
check "man page quadint(1)" man_page quadint QUADINT
check "man page quadint-cli(1) lists the options in OPTIONS" man_section quadint-cli OPTIONS 'abs\-tol'
check "man page quadint-cli(1) has EXIT STATUS" man_section quadint-cli "EXIT STATUS" 130
check "man page quadint(1) lists the counts as the corners" man_term quadint "X, Y count"
check "man page quadint(1) has ENVIRONMENT" man_section quadint ENVIRONMENT QT_SCALE_FACTOR
check "man page quadint(1) has EXIT STATUS" man_section quadint "EXIT STATUS" "no display"
check "copyright file and changelog" docs
check "the changelog's first entry is this version" changelog_is_news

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
check "package has no install scripts" no_scripts
check "lintian: no errors or warnings" lintian_clean
check "dpkg removes it without a trace" removal_leaves_nothing
check "a /usr/local build puts the module where the package does" libdir_any_prefix

echo "check-install: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

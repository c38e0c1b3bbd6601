#!/bin/sh
# Renders the PNG icons from the SVG (rsvg-convert, Debian's librsvg2-bin). Run it after
# changing the SVG and commit the PNGs: the window takes the 256 px one into its
# resources, and a build should not need an SVG renderer. With --check it renders into a
# temporary folder and fails if a committed PNG no longer looks like the SVG.
set -eu
cd "$(dirname "$0")/hicolor"
svg=scalable/apps/quadint.svg
out=.
if [ "${1:-}" = "--check" ]; then
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
fi
status=0
for size in 48 256; do
    mkdir -p "$out/${size}x$size/apps"
    png="${size}x$size/apps/quadint.png"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$out/$png"
    if [ "$out" != . ]; then
        # Another librsvg may round an edge differently: allow a few pixels, no more.
        differing=$(compare -metric AE -fuzz 10% "$png" "$out/$png" null: 2>&1) || true
        if [ "$differing" -gt $((size * size / 200)) ] 2>/dev/null; then
            echo "render: $png differs from $svg in $differing pixels" >&2
            status=1
        elif ! [ "$differing" -ge 0 ] 2>/dev/null; then
            echo "render: cannot compare $png: $differing" >&2
            status=1
        fi
    fi
done
exit $status

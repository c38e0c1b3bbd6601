#!/bin/sh
# Builds quadint, starts it on a virtual X display, types a formula and the counts,
# presses Enter (Calculate) and saves a picture of the window to docs/screenshot.png.
set -eu
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--on-display" ]; then
    sh scripts/setup.sh
    cmake -S . -B build -G Ninja >/dev/null
    cmake --build build --target quadint
    mkdir -p docs
    exec xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" sh scripts/screenshot.sh --on-display
fi

./build/window/quadint &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Main$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "screenshot: the window did not appear" >&2
    exit 1
fi

xdotool windowfocus --sync "$window"
sleep 0.5
# The formula field has the focus with its text selected: typing replaces it. Then both
# counts 16, whose levels show the estimate's order and an extrapolated value.
xdotool type --delay 20 'x*x+y*y'
for count in 623 775; do  # the middle of XCount, of YCount
    xdotool mousemove --window "$window" "$count" 135 click 1 key ctrl+a type --delay 20 16
done
xdotool key Return
sleep 1
import -window "$window" -strip docs/screenshot.png
xdotool key Escape
wait "$pid"
trap - EXIT
echo "screenshot: wrote docs/screenshot.png"

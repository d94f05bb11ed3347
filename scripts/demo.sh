#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the demo host opening the pallet
# screen on the embedded demo plant (built on first run in ~/.local/share/floorline).
# Extra arguments go to floorline-host (--help lists them; --sample-labels prints barcodes to try).
# Without a desktop (no DISPLAY / WAYLAND_DISPLAY) the screens run on a virtual display served
# over VNC on 127.0.0.1:5900 only: connect a VNC viewer there (through an SSH tunnel from
# another machine).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
if [ -n "${QT_QPA_PLATFORM:-}" ] || [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/demo/floorline-host "$@"
fi

display=":${FLOORLINE_DEMO_DISPLAY:-57}"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
x11vnc_pid=""
cleanup() {
  [ -n "$x11vnc_pid" ] && kill "$x11vnc_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1
x11vnc -display "$display" -localhost -rfbport "${FLOORLINE_VNC_PORT:-5900}" -forever -shared -nopw -quiet >/dev/null 2>&1 &
x11vnc_pid=$!
echo "floorline: no desktop here; the screens are on VNC at 127.0.0.1:${FLOORLINE_VNC_PORT:-5900}"
DISPLAY="$display" build/demo/floorline-host "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the demo host opening the pallet
# screen on the embedded demo plant (built on first run in ~/.local/share/floorline).
# Extra arguments go to floorline-host (--help lists them; --sample-labels prints barcodes to try).
# Without a desktop (no DISPLAY / WAYLAND_DISPLAY) the screens are served over VNC on
# localhost:5900: connect any VNC viewer to see and use them.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "floorline: no desktop here; the screens are served over VNC at localhost:5900"
  export QT_QPA_PLATFORM="vnc:size=1280x800:port=5900"
fi
exec build/demo/floorline-host "$@"

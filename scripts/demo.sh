#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the demo host opening the pallet
# screen on the embedded demo plant (built on first run in ~/.local/share/floorline).
# Extra arguments go to floorline-host (--help lists them; --sample-labels prints barcodes to try).
# The virtual label printer (floorline-printer, 127.0.0.1:9100) runs beside the host with its
# preview window, and the demo workstation prints to it; FLOORLINE_DEMO_PRINTER=0 leaves it out.
# --station opens the production output station instead: the virtual scale (floorline-scale,
# mode $FLOORLINE_DEMO_SCALE_MODE or continuo, on 127.0.0.1:$FLOORLINE_DEMO_SCALE_PORT or 4001)
# runs in this terminal, where its commands set the weight ("w 12.5", "motion", "stable",
# "help"), and the demo workstation's scale points at it; log in with the password of TARVO
# printed when the demo plant was built. Quitting the scale ("quit") leaves the station open.
# Without a desktop (no DISPLAY / WAYLAND_DISPLAY) the screens run on a virtual display served
# over VNC on 127.0.0.1:5900 only: connect a VNC viewer there (through an SSH tunnel from
# another machine).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
printer_pid=""
printer_listen="${FLOORLINE_DEMO_PRINTER_LISTEN:-127.0.0.1:9100}"
scale_mode="${FLOORLINE_DEMO_SCALE_MODE:-continuo}"
scale_port="${FLOORLINE_DEMO_SCALE_PORT:-4001}"
with_station=0
for arg in "$@"; do
  [ "$arg" = "--station" ] && with_station=1
done
run_host() {
  if [ "$with_station" = "1" ]; then
    # The host in the background, the scale in the foreground for its commands.
    build/demo/floorline-host --scale-address "127.0.0.1:$scale_port" --scale-mode "$scale_mode" "$@" &
    local host_pid=$!
    build/tools/scale/floorline-scale "$scale_mode" --tcp "$scale_port" --rate 10 || true
    wait "$host_pid"
  else
    build/demo/floorline-host "$@"
  fi
}
run_demo() {
  local with_printer="${FLOORLINE_DEMO_PRINTER:-1}"
  for arg in "$@"; do
    case "$arg" in --help|-h|--sample-labels|--new-demo) with_printer=0 ;; esac
  done
  if [ "$with_printer" != "0" ]; then
    build/tools/printer/floorline-printer --listen "$printer_listen" &
    printer_pid=$!
    run_host --printer-port "$printer_listen" "$@"
  else
    run_host "$@"
  fi
}
stop_printer() {
  [ -n "$printer_pid" ] && kill "$printer_pid" 2>/dev/null || true
}

if [ -n "${QT_QPA_PLATFORM:-}" ] || [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  trap stop_printer EXIT
  run_demo "$@"
  exit $?
fi

display=":${FLOORLINE_DEMO_DISPLAY:-57}"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
x11vnc_pid=""
cleanup() {
  stop_printer
  [ -n "$x11vnc_pid" ] && kill "$x11vnc_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1
x11vnc -display "$display" -localhost -rfbport "${FLOORLINE_VNC_PORT:-5900}" -forever -shared -nopw -quiet >/dev/null 2>&1 &
x11vnc_pid=$!
echo "floorline: no desktop here; the screens are on VNC at 127.0.0.1:${FLOORLINE_VNC_PORT:-5900}"
export DISPLAY="$display"
run_demo "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the demo host opening the pallet
# screen on the embedded demo plant. Extra arguments go to floorline-host.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
if [ -x build/demo/floorline-host ]; then
  exec build/demo/floorline-host "$@"
fi
echo "floorline: the library is built (build/libfloorline.so); the demo host is not part of this build yet."

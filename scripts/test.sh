#!/usr/bin/env bash
# Installs what is missing, builds once, and runs every test (headless) twice: in the plant's
# time zone (America/Sao_Paulo, whose UTC offset changed since 1899 and which had summer time)
# and in UTC, so date faults that UTC hides show up.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
status=0
for zone in ${FLOORLINE_TEST_ZONES:-America/Sao_Paulo UTC}; do
  if [ ! -e "/usr/share/zoneinfo/$zone" ]; then
    echo "test.sh: time zone $zone is not installed (tzdata)" >&2
    exit 1
  fi
  echo "== tests with TZ=$zone"
  TZ=$zone ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j"$(nproc)" --timeout 300 || status=1
done
exit $status

#!/usr/bin/env bash
# Regenerates the screenshots of docs/screenshots that the screen tests take (headless): builds
# the screen test programs and runs the tests that save a picture when FLOORLINE_SCREENSHOT_DIR
# is set.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target test_pallet test_pallet_telas test_zpl test_vprinter test_warehouse test_labels_grf test_station_tela -j"$(nproc)"
out="$PWD/docs/screenshots"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen FLOORLINE_SCREENSHOT_DIR="$out"
"$build/tests/pallet/test_pallet" --gtest_filter='TelaTest.MountingAProductPalletAndReadingBoxesWithAKeyboardReader'
# The demo plant's pallet label as the virtual printer draws it (203 dpi).
"$build/tests/zpl/test_zpl" --gtest_filter='Resolutions/DemoLayouts.PalletLabelBarcodeCarriesThePalletCode/0'
# The virtual printer's preview window with a label that fails the GS1 check.
"$build/tests/vprinter/test_vprinter" --gtest_filter='PreviewTest.*'
"$build/tests/pallet/test_pallet_telas" \
  --gtest_filter='DetalheTest.F11OnTheSecondRowShowsTheSecondPalletAndQ_PalletFollowsTheSelection:DetalheTest.TheProductAndMixedReportsPrintWhatTheyMust:DetalheTest.TheSearchGroupsByOpeningDayNewestFirstAndReturnsTheChosenPallet'
"$build/tests/warehouse/test_warehouse" \
  --gtest_filter='TelasTest.AddressingWithAKeyboardReader:TelasTest.TransferringAChambersBoxesToAnAddress:TelasTest.LookingUpLiveReversedAndUnknownLabels'
# The graphics upload's file screen after a run with one failed file.
"$build/tests/labels_grf/test_labels_grf" --gtest_filter='EnvioTest.TheSecondOfThreeFailingLeavesTheOthersSentAndRecordedAndOnlyItChecked'
# The production output station weighing a box on the virtual scale.
"$build/tests/station/test_station_tela" --gtest_filter='PesagemTest.StationWeighingABox'
# The station's reversal dialog and its stop screen.
cmake --build "$build" --target test_station_reversal -j"$(nproc)"
"$build/tests/station/test_station_reversal" \
  --gtest_filter='Acoes.AChosenLabelIsReversedOnlyWithTheReversalRight:Paradas.AnIdleStopOfFiveMinutesStartsWhenTheIdlePeriodBegan'
# The serial port settings of a reader or scale.
cmake --build "$build" --target test_platform_devices -j"$(nproc)"
"$build/tests/platform_devices/test_platform_devices" --gtest_filter='SerialSettingsDialog.ShowsAndAppliesThePortSettings'
# The pallet screen's second copy (label-number dialog) and a whole pallet at the station.
cmake --build "$build" --target test_station_pallet test_station_ciclo_pallet -j"$(nproc)"
"$build/tests/station/test_station_pallet" --gtest_filter='SegundaViaPalletJobTest.BelowTheLimitTheCopyReachesTheTcpPrinterThroughAStationNeverShown'
"$build/tests/station/test_station_ciclo_pallet"
echo "screenshots written to $out"

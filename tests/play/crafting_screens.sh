#!/usr/bin/env bash
# The crafting stages in a window on a virtual X server, with a screenshot of each: the card
# landing on the table as the grinder flies in, the card half ground, the chip sliding in at the
# camera with its blinking guide line and the hint's finger, the card half painted. Each must be
# a drawn picture.
set -euo pipefail
binary=$1
command -v xvfb-run >/dev/null || { echo "crafting_screens: xvfb-run is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/screens.play" <<PLAY
set ClientBehaviour.chanceOfShowingFakeID = 0
tap StartUI.startButton
until IDCheckUI.isUIEnabled == true
tap IDCheckUI.allowButton
until GrindingStage.grinder != null
wait 0.5
screenshot $work/landing.png
until CompleteGrindingUI.isUIEnabled == true
joystick -1 0 0.3
joystick 0 -1 0.4
joystick -1 0 0.35
screenshot $work/grinding.png
tap CompleteGrindingUI.nextStageButton
until ChipStageUI.isUIEnabled == true
wait 0.4
screenshot $work/chip.png
until ChipStage.chip.canMove == true
joystick -1 0 0.8
tap ChipStageUI.nextStageButton
until PaintStageUI.isUIEnabled == true
drag 120 900 960 900 0.6
drag 960 1000 120 1000 0.6
screenshot $work/painting.png
PLAY
mkdir "$work/data"
xvfb-run -a -s "-screen 0 1080x1920x24" "$binary" --data-dir "$work/data" --play "$work/screens.play"
for shot in landing grinding chip painting; do
  size=$(stat -c %s "$work/$shot.png" 2>/dev/null || echo 0)
  if [ "$size" -lt 20000 ]; then
    echo "crafting_screens: $shot.png is missing or blank ($size bytes)" >&2
    exit 1
  fi
done

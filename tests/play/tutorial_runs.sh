#!/usr/bin/env bash
# The chip hint across runs on one data directory: abandoned by pushes left and down it is not
# stored and shows again in the next run; passed by a push up it is stored and never shows again.
set -euo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
to_chip='set ClientBehaviour.chanceOfShowingFakeID = 0
tap StartUI.startButton
until IDCheckUI.isUIEnabled == true
tap IDCheckUI.allowButton
tap CompleteGrindingUI.nextStageButton
until ChipStageUI.isUIEnabled == true
until ChipStage.chip.canMove == true'
cat >"$work/abandon.play" <<PLAY
$to_chip
expect ChipStageTutorial.tutorialStarted == true
expect ChipStageTutorial.finger != null
joystick -1 0 0.5
joystick 0 -1 0.5
expect ChipStageTutorial.tutorialStarted == true
tap ChipStageUI.nextStageButton
until PaintStageUI.isUIEnabled == true
expect ChipStageTutorial.tutorialStarted == false
expect ChipStageTutorial.finger == null
PLAY
cat >"$work/pass.play" <<PLAY
$to_chip
expect ChipStageTutorial.tutorialStarted == true
joystick 0 1 0.3
expect ChipStageTutorial.tutorialStarted == false
expect ChipStageTutorial.finger == null
PLAY
cat >"$work/passed.play" <<PLAY
$to_chip
wait 0.5
expect ChipStageTutorial.tutorialPassed == 1
expect ChipStageTutorial.tutorialStarted == false
expect ChipStageTutorial.finger == null
PLAY
"$binary" --headless --data-dir "$work/data" --play "$work/abandon.play"
"$binary" --headless --data-dir "$work/data" --play "$work/pass.play"
"$binary" --headless --data-dir "$work/data" --play "$work/passed.play"

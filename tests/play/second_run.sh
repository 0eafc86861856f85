#!/usr/bin/env bash
# The wallet's money survives the end of the application: a second run on the same data
# directory starts with what the first one earned.
set -euo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
cat >"$work/first.play" <<'PLAY'
set ClientBehaviour.chanceOfShowingFakeID = 1
tap StartUI.startButton
until IDCheckUI.isUIEnabled == true
tap IDCheckUI.denyButton
until CopsGrabCriminalUI.isUIEnabled == true
expect Wallet.Money == 40
PLAY
cat >"$work/second.play" <<'PLAY'
set ClientBehaviour.chanceOfShowingFakeID = 0
until scene == "Game"
expect Wallet.Money == 40
tap StartUI.startButton
until IDCheckUI.isUIEnabled == true
expect IDCheckStage.Client.IsIDCorrect == true
tap IDCheckUI.denyButton
until RefusedClientUI.isUIEnabled == true
expect RefusedClientUI.textLabel.text == "-30"
expect Wallet.Money == 10
expect LevelCounter.CompletedLevels == 0
PLAY
"$binary" --headless --data-dir "$work/data" --play "$work/first.play"
"$binary" --headless --data-dir "$work/data" --play "$work/second.play"

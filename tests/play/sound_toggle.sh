#!/usr/bin/env bash
# The speaker button on the start panel: a tap mutes the game, the choice is saved and the next
# run starts muted; a second tap brings the sound back. --mute silences one run and stores
# nothing.
set -euo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data" "$work/other"
cat >"$work/first.play" <<'PLAY'
until StartUI.isUIEnabled == true within 20
expect Audio.muted == false
expect SoundToggle.label.text == "♪ ON"
tap SoundToggle.button
expect Audio.muted == true
expect SoundToggle.label.text == "♪ OFF"
tap StartUI.startButton
until IDCheckUI.isUIEnabled == true
PLAY
cat >"$work/second.play" <<'PLAY'
until StartUI.isUIEnabled == true within 20
expect Audio.muted == true
expect SoundToggle.label.text == "♪ OFF"
# Muted, everything still runs and is listed as played.
expect Audio.played[0] == "sounds/BankMusic.wav"
tap SoundToggle.button
expect Audio.muted == false
PLAY
cat >"$work/third.play" <<'PLAY'
until StartUI.isUIEnabled == true within 20
expect Audio.muted == false
PLAY
cat >"$work/silenced.play" <<'PLAY'
until StartUI.isUIEnabled == true within 20
expect Audio.silenced == true
expect Audio.muted == false
expect SoundToggle.label.text == "♪ ON"
PLAY
"$binary" --headless --data-dir "$work/data" --play "$work/first.play"
"$binary" --headless --data-dir "$work/data" --play "$work/second.play"
"$binary" --headless --data-dir "$work/data" --play "$work/third.play"
"$binary" --headless --mute --data-dir "$work/other" --play "$work/silenced.play"
"$binary" --headless --data-dir "$work/other" --play "$work/third.play"

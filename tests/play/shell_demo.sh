#!/usr/bin/env bash
# The level shell's demo, played headless: a level's outcomes with their delays and frozen time;
# two runs on one data directory for the stored level, coins and once-only hints; the
# frame-rate overlay over the game.
set -euo pipefail
binary=$1
here=$(cd "$(dirname "$0")/shell" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/outcomes" "$work/runs" "$work/fps"
"$binary" --headless --data-dir "$work/outcomes" --scene ShellStart --play "$here/outcomes.play"
"$binary" --headless --data-dir "$work/runs" --scene ShellStart --play "$here/first_run.play"
"$binary" --headless --data-dir "$work/runs" --scene ShellStart --play "$here/second_run.play"
"$binary" --headless --data-dir "$work/fps" --fps --play "$here/fps_overlay.play"

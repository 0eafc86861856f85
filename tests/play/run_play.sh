#!/usr/bin/env bash
# Runs one play script on a fresh data directory: headless, or in a window on a virtual X server
# when the script takes screenshots.
set -euo pipefail
binary=$1
script=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
if grep -qE '^[[:space:]]*screenshot[[:space:]]' "$script"; then
  command -v xvfb-run >/dev/null || { echo "run_play: xvfb-run is needed for screenshots" >&2; exit 1; }
  # Shots go to SHOTS_DIR when it is given (docs), else into the throw-away folder.
  shots=${SHOTS_DIR:-$data}
  script=$(cd "$(dirname "$script")" && pwd)/$(basename "$script")
  binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
  cd "$shots"
  xvfb-run -a -s "-screen 0 1080x1920x24" "$binary" --data-dir "$data" --play "$script"
  exit
fi
"$binary" --headless --data-dir "$data" --play "$script"

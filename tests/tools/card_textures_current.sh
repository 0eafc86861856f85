#!/usr/bin/env bash
# The committed card designs, card finish and chip contacts are what scripts/card-textures draws
# today: a change to a design without running the script fails here.
set -euo pipefail
root=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$root/scripts/card-textures" "$out"
status=0
for drawn in "$out"/*.png; do
  name=textures/$(basename "$drawn")
  if ! cmp -s "$drawn" "$root/assets/$name"; then
    echo "out of date: assets/$name (run scripts/card-textures)" >&2
    status=1
  fi
done
exit $status

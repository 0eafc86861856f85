#!/usr/bin/env bash
# The committed ID card faces are what the generator draws from tools/idcards.json today: a
# change to a client's colours or to the generator without scripts/idcards fails here.
set -euo pipefail
generator=$1
root=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$generator" "$root/assets" "$root/tools/idcards.json" "$out"
status=0
for drawn in "$out"/*.png; do
  committed="$root/assets/textures/id/$(basename "$drawn")"
  if ! cmp -s "$drawn" "$committed"; then
    echo "out of date: assets/textures/id/$(basename "$drawn") (run scripts/idcards)" >&2
    status=1
  fi
done
exit $status

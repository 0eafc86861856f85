#!/usr/bin/env bash
# The committed generated textures are what the generator draws from tools/textures.json today:
# a change to a client's colours or to the generator without scripts/textures fails here.
set -euo pipefail
generator=$1
root=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$generator" "$root/assets" "$root/tools/textures.json" "$out"
status=0
while IFS= read -r drawn; do
  name=${drawn#"$out"/}
  if ! cmp -s "$drawn" "$root/assets/$name"; then
    echo "out of date: assets/$name (run scripts/textures)" >&2
    status=1
  fi
done < <(find "$out" -name '*.png')
exit $status

#!/usr/bin/env bash
# An installed game stands on its own: `cmake --install` into a throw-away prefix, moved
# elsewhere as a whole, plays a level from its own share/teller, passes its content check and
# carries its desktop files.
set -euo pipefail
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/moved"
prefix=$work/moved
for file in bin/teller share/teller/scenes/Game.scene.json share/applications/teller.desktop \
            share/icons/hicolor/scalable/apps/teller.svg share/metainfo/teller.metainfo.xml; do
  [ -f "$prefix/$file" ] || { echo "installed_game: no $file" >&2; exit 1; }
done
"$prefix/bin/teller" --version
"$prefix/bin/teller" --check
log=$("$prefix/bin/teller" --headless --data-dir "$work/data" --autoplay --levels 1 --seed 2 \
        --log-level debug 2>&1)
echo "$log" | grep -E '^autoplay: 1 levels' || { echo "$log" >&2; exit 1; }
# The assets it read are the installed ones, not the source tree's it was built from.
echo "$log" | grep -qx "debug: assets: $prefix/share/teller" ||
  { echo "installed_game: assets not read from $prefix/share/teller" >&2; echo "$log" | grep assets >&2; exit 1; }

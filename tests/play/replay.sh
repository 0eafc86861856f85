#!/usr/bin/env bash
# A recorded run replays frame for frame: a whole level played by a script, then the bot with
# money saved from a run before, each replayed twice to the same end; a changed tuning value and
# a damaged file are reported, not replayed as if nothing happened.
set -euo pipefail
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

end_line() { grep '^replay: frame' "$1"; }

# A whole level by play script, with its tuning override.
mkdir "$work/level"
"$binary" --headless --data-dir "$work/level" --play "$here/level_good.play" \
  --record "$work/level.rec" >/dev/null
for i in 1 2; do
  "$binary" --headless --replay "$work/level.rec" >"$work/level.$i" 2>&1 ||
    { cat "$work/level.$i"; exit 1; }
  grep -q '^replay: same as the recording$' "$work/level.$i"
done
[ "$(end_line "$work/level.1")" = "$(end_line "$work/level.2")" ]
grep -q '; money 100; levels 1;' "$work/level.1"
# The replay kept its own save folder: the recording's is untouched by it.
[ ! -e "$work/level.rec.db" ]

# The bot, starting from saved money: the replay starts from the same save data.
mkdir "$work/bot"
"$binary" --headless --data-dir "$work/bot" --autoplay --levels 1 --seed 7 >/dev/null
"$binary" --headless --data-dir "$work/bot" --autoplay --levels 2 --seed 8 \
  --record "$work/bot.rec" >"$work/bot.out"
for i in 1 2; do
  "$binary" --headless --replay "$work/bot.rec" >"$work/bot.$i" 2>&1 ||
    { cat "$work/bot.$i"; exit 1; }
done
[ "$(end_line "$work/bot.1")" = "$(end_line "$work/bot.2")" ]
money=$(sed -n 's/.*; money \([0-9]*\) (expected.*/\1/p' "$work/bot.out")
grep -q "; money $money; levels " "$work/bot.1"

# A changed tuning value: the first differing frame and object are named, exit 1.
cp -r "$here/../../assets" "$work/assets"
# Wherever the value lives: the scene, or a template it places.
grep -rlE '"toTableTime": [0-9.]+,' "$work/assets" |
  xargs sed -i -E 's/"toTableTime": [0-9.]+,/"toTableTime": 0.95,/'
grep -rq '"toTableTime": 0.95,' "$work/assets"
if "$binary" --headless --replay "$work/level.rec" --assets "$work/assets" >"$work/changed" 2>&1; then
  echo "a replay with changed tuning passed"; cat "$work/changed"; exit 1
fi
grep -q '^replay: differs at frame [0-9]*: .* differs$' "$work/changed"
grep -q 'assets differ from the recording' "$work/changed"

# A damaged or foreign file is refused with its name and line.
head -c 300 "$work/level.rec" >"$work/cut.rec"
printf 'not json\n' >>"$work/cut.rec"
if "$binary" --headless --replay "$work/cut.rec" >"$work/cut" 2>&1; then
  echo "a damaged recording was replayed"; exit 1
fi
grep -q 'cut.rec: line' "$work/cut"
if "$binary" --headless --replay "$work" >"$work/dir" 2>&1; then
  echo "a folder was replayed"; exit 1
fi
grep -q 'not a regular file' "$work/dir"
echo "replay: ok"

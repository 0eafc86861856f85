#!/usr/bin/env bash
# level_good.play in a window on a virtual X server, with a screenshot of each screen of the
# level's end: the name half typed beside the ID card, the PIN at the cash machine, the notes in
# flight, the happy client, the level-completed panel. Each must be a drawn picture.
set -euo pipefail
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
command -v xvfb-run >/dev/null || { echo "level_screens: xvfb-run is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Half the name first (the first client of a fresh run is ANNA), then the whole name anew.
sed -e "s|^type TypingStage.id.ClientName|type \"AN\"\nwait 0.5\nscreenshot $work/typing.png\nkey Backspace\nkey Backspace\ntype TypingStage.id.ClientName|" \
    -e "s|^type PinCheck.pinCode|type PinCheck.pinCode\nwait 0.6\nscreenshot $work/pin.png|" \
    -e "s|^until RewardUI.isUIEnabled == true within 20|&\nwait 0.35\nscreenshot $work/notes.png|" \
    -e "s|^until RewardStage.client.ClientReacted == true within 20|until CameraMover.lookingAtClientAtEnd == true within 20\nwait 1.6\nscreenshot $work/client.png\n&|" \
    -e "s|^until LevelCompletedUI.isUIEnabled == true within 20|&\nscreenshot $work/done.png|" \
    "$here/level_good.play" >"$work/screens.play"
mkdir "$work/data"
xvfb-run -a -s "-screen 0 1080x1920x24" "$binary" --data-dir "$work/data" --play "$work/screens.play"
for shot in typing pin notes client done; do
  size=$(stat -c %s "$work/$shot.png" 2>/dev/null || echo 0)
  if [ "$size" -lt 20000 ]; then
    echo "level_screens: $shot.png is missing or blank ($size bytes)" >&2
    exit 1
  fi
done

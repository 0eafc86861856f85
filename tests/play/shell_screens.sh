#!/usr/bin/env bash
# The level shell's demo in a window (a virtual X server): the menu, in-game, win and lost
# panels and the frame-rate overlay over the game are drawn and written as PNGs to a temporary
# folder. Open them with SHELL_SCREENS_KEEP=DIR to look at them.
set -euo pipefail
binary=$1
command -v xvfb-run >/dev/null || { echo "shell_screens: xvfb-run is needed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${SHELL_SCREENS_KEEP:-$work/shots}
mkdir -p "$work/data" "$work/fps" "$out"
cat >"$work/panels.play" <<PLAY
until scene == "ShellLevel1"
screenshot $out/shell-menu.png
tap CanvasControl._buttonPlay
wait 2.6
screenshot $out/shell-ingame.png
tap Cart/WinCube
until CanvasControl._panelWin.active == true
screenshot $out/shell-win.png
tap CanvasControl._buttonNext
until scene == "ShellLevel2"
tap CanvasControl._buttonPlay
wait 2
screenshot $out/shell-ingame2.png
tap Stand/LoseCube
until CanvasControl._panelLost.active == true
screenshot $out/shell-lost.png
PLAY
cat >"$work/fps.play" <<PLAY
until StartUI.startButton.active == true
wait 1.2
screenshot $out/fps-overlay.png
PLAY
run() { xvfb-run -a -s "-screen 0 1080x1920x24" "$binary" "$@"; }
run --data-dir "$work/data" --scene ShellStart --play "$work/panels.play"
run --data-dir "$work/fps" --fps --play "$work/fps.play"
for shot in shell-menu shell-ingame shell-win shell-ingame2 shell-lost fps-overlay; do
    size=$(stat -c %s "$out/$shot.png")
    ((size > 20000)) || { echo "shell_screens: $shot.png is nearly empty ($size bytes)" >&2; exit 1; }
done

#!/usr/bin/env bash
# Five paid levels in a row over two runs of the game on one data directory: the money and the
# completed-level count grow with each level and the second run starts where the first ended.
set -euo pipefail
binary=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/data"
# One level as level_good.play plays it, up to its panel's button; $1 is the level's number.
level() {
  sed -n '/^tap StartUI.startButton/d; /^set /,/^until LevelCompletedUI.isUIEnabled/p' \
    "$here/level_good.play" | sed '/^set /d; /^expect Wallet/d; /^expect WalletDisplayerUI.moneyLabel/d; /^until LevelCounter.CompletedLevels/d'
  echo "expect LevelCounter.CompletedLevels == $1"
  echo "expect Wallet.Money == $(($1 * 100))"
  echo "tap LevelCompletedUI.button"
}
{
  echo "set ClientBehaviour.chanceOfShowingFakeID = 0"
  echo "tap StartUI.startButton"
  for n in 1 2 3; do level $n; done
} >"$work/first.play"
{
  echo "until scene == \"Game\""
  echo "expect Wallet.Money == 300"
  echo "expect LevelCounter.CompletedLevels == 3"
  echo "until WalletDisplayerUI.moneyLabel.text == \"300\" within 2"
  echo "set ClientBehaviour.chanceOfShowingFakeID = 0"
  echo "tap StartUI.startButton"
  for n in 4 5; do level $n; done
  echo "until IDCheckUI.isUIEnabled == true within 30"
} >"$work/second.play"
"$binary" --headless --data-dir "$work/data" --play "$work/first.play"
"$binary" --headless --data-dir "$work/data" --play "$work/second.play"

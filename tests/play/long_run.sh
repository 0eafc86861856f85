#!/usr/bin/env bash
# Plays many visits in one run with a mix of decisions on fake IDs, and checks after each that the
# wallet holds what the panels' amounts add up to (never below zero). Amounts as in the scene.
set -euo pipefail
binary=$1
visits=${2:-200}
caught=40
missed=50
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script=$work/long_run.play
money=0
{
    echo "set ClientBehaviour.chanceOfShowingFakeID = 1"
    echo "tap StartUI.startButton"
    for ((i = 0; i < visits; ++i)); do
        echo "until IDCheckUI.isUIEnabled == true"
        # Allow on a mixed pattern (about two visits in five), deny otherwise.
        if (((i * 7 + i / 3) % 5 < 2)); then
            money=$((money - missed))
            ((money < 0)) && money=0
            echo "tap IDCheckUI.allowButton"
            echo "until MissedCriminalUI.isUIEnabled == true"
            echo "expect Wallet.Money == $money"
            echo "tap MissedCriminalUI.tryAgainButton"
            echo "until MissedCriminalUI.isUIEnabled == false"
        else
            money=$((money + caught))
            echo "tap IDCheckUI.denyButton"
            echo "until CopsGrabCriminalUI.isUIEnabled == true"
            echo "expect Wallet.Money == $money"
            echo "tap CopsGrabCriminalUI.nextLevelButton"
            echo "until CopsGrabCriminalUI.isUIEnabled == false"
        fi
    done
    echo "until IDCheckUI.isUIEnabled == true"
    echo "expect Wallet.Money == $money"
    echo "expect LevelCounter.CompletedLevels == 0"
} >"$script"
mkdir "$work/data"
"$binary" --headless --data-dir "$work/data" --play "$script"

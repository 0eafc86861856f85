#!/usr/bin/env bash
# Runs scripts/check-layers on a small tree: every edge it must refuse is reported with its file
# and line, and the edges it must allow are not; so is game code that asks the engine for a
# service.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

put() {  # put FILE INCLUDE...
    mkdir -p "$tree/$(dirname "$1")"
    local file=$1
    shift
    : >"$tree/$file"
    for include in "$@"; do echo "#include \"$include\"" >>"$tree/$file"; done
}

# Allowed: down the stack, within a folder, game on engine, along the game's edges, app on all.
put src/platform/base/Math.h
put src/platform/scene/Scene.h platform/base/Math.h
put src/platform/di/Container.h platform/scene/Scene.h
put src/platform/world/Camera.h platform/di/Container.h
put src/core/Wallet.h platform/world/Camera.h
put src/idcheck/IDCard.h core/Wallet.h
put src/crafting/Card.h idcheck/IDCard.h core/Wallet.h
put src/typing_reward/Typer.h crafting/Card.h
put src/shell/Hud.h platform/scene/Scene.h
put app/main.cpp typing_reward/Typer.h shell/Hud.h
put src/core/BuildSettings.h.in
put src/core/Use.cpp core/BuildSettings.h
put tests/platform/scene/SceneTest.cpp platform/world/Camera.h
put tests/core/Helper.h core/Wallet.h
put tests/idcheck/IDCardTest.cpp core/Helper.h idcheck/IDCard.h
# The engine and the composition root may reach the engine's services, and a comment may name them.
echo 'Haptics* h = engine().FindService<Haptics>();' >>"$tree/src/platform/world/Camera.h"
echo 'engine.ProvideService<Haptics>(haptics);' >>"$tree/app/main.cpp"
echo '// not engine().RequireService<Haptics>(), it comes through Construct' >>"$tree/src/core/Wallet.h"

if ! "$check" "$tree"; then
    echo "FAIL: a tree with only allowed edges was refused"
    exit 1
fi

# Refused, each on its own line.
put src/platform/scene/Bad.cpp platform/di/Container.h
put src/platform/base/Bad.cpp core/Wallet.h
put src/core/Bad.cpp idcheck/IDCard.h
put src/crafting/Bad.cpp typing_reward/Typer.h
put src/shell/Bad.cpp core/Wallet.h
put src/core/Shell.cpp shell/Hud.h
put tests/platform/scene/BadTest.cpp core/Wallet.h
put tests/core/BadTest.cpp crafting/Card.h
put src/idcheck/Gone.cpp idcheck/Missing.h
put src/newfolder/Thing.cpp
put src/shell/Asks.cpp
printf 'void A() {\n    engine().RequireService<KeyValueStore>().DeleteAll();\n}\n' >>"$tree/src/shell/Asks.cpp"
put src/typing_reward/Finds.cpp typing_reward/Typer.h
echo 'auto* h = engine().FindService <Haptics>();' >>"$tree/src/typing_reward/Finds.cpp"

status=0
out=$("$check" "$tree" 2>&1) || status=$?
expected=(
    "src/platform/scene/Bad.cpp:1: platform/scene -> platform/di runs up the stack"
    "src/platform/base/Bad.cpp:1: platform/base -> core runs up the stack"
    "src/core/Bad.cpp:1: core -> idcheck runs up the stack"
    "src/crafting/Bad.cpp:1: crafting -> typing_reward runs up the stack"
    "src/shell/Bad.cpp:1: shell -> core joins folders that do not build on each other"
    "src/core/Shell.cpp:1: core -> shell joins folders that do not build on each other"
    "tests/platform/scene/BadTest.cpp:1: platform/scene -> core runs up the stack"
    "tests/core/BadTest.cpp:1: core -> crafting runs up the stack"
    'src/idcheck/Gone.cpp:1: "idcheck/Missing.h" names no file in the tree'
    "src/newfolder/Thing.cpp: in no layer"
    "src/shell/Asks.cpp:2: shell asks the engine for a service (RequireService)"
    "src/typing_reward/Finds.cpp:2: typing_reward asks the engine for a service (FindService)"
)
failed=0
[ "$status" -ne 0 ] || { echo "FAIL: bad edges passed"; failed=1; }
for line in "${expected[@]}"; do
    grep -qF "$line" <<<"$out" || { echo "FAIL: missing report: $line"; failed=1; }
done
[ "$(grep -c ':' <<<"$out")" -eq $((${#expected[@]} + 1)) ] || { echo "FAIL: unexpected reports"; failed=1; }
[ "$failed" -eq 0 ] || { echo "$out"; exit 1; }
echo "check-layers: every bad edge reported"

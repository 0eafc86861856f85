#!/usr/bin/env bash
# Builds a small tree of the repository's shape and runs scripts/check-layers on it: every edge
# it must refuse is reported with its file and line, however the include is written, and the
# edges it must allow are not. A module that calls into a module it does not sit on fails to
# link. Run once per build tool at hand (Ninja keeps the compiler's dependencies in its own log,
# make beside the objects), and once as a unity build (one dependency file for several sources).
#   tests/layers/check_layers_test.sh [C++ COMPILER]
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
check="$repo/scripts/check-layers"
compiler=${1:-c++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

tree=$work/tree
put() {  # put FILE INCLUDE...: a file including each header in turn
    mkdir -p "$tree/$(dirname "$1")"
    local file=$1
    shift
    : >"$tree/$file"
    for include in "$@"; do echo "#include \"$include\"" >>"$tree/$file"; done
}
write() {  # write FILE TEXT
    mkdir -p "$tree/$(dirname "$1")"
    printf '%s\n' "$2" >"$tree/$1"
}

# Allowed: down the stack, within a folder, game on engine, along the game's edges, app on all.
put src/platform/base/Math.h
put src/platform/base/Math.cpp platform/base/Math.h
put src/platform/reflect/Fields.h platform/base/Math.h
put src/platform/scene/Scene.h platform/reflect/Fields.h
put src/platform/scene/Scene.cpp platform/scene/Scene.h
put src/platform/runtime/Engine.h platform/scene/Scene.h
put src/platform/di/Container.h platform/scene/Scene.h
put src/platform/di/Container.cpp platform/di/Container.h
put src/platform/world/Camera.h platform/di/Container.h platform/runtime/Engine.h
put src/platform/store/Store.h platform/base/Math.h
put src/platform/store/Store.cpp platform/store/Store.h
put src/core/Wallet.h platform/world/Camera.h
put src/idcheck/IDCard.h core/Wallet.h
put src/crafting/Card.h core/Wallet.h
put src/typing_reward/Typer.h idcheck/IDCard.h core/Wallet.h
put src/shell/Hud.h platform/scene/Scene.h
put app/main.cpp typing_reward/Typer.h shell/Hud.h crafting/Card.h
write src/core/BuildSettings.h.in '#define KEY "@KEY@"'
put src/core/Use.cpp core/BuildSettings.h
write src/core/Angle.cpp '#include <platform/world/Camera.h>'
put tests/platform/scene/SceneTest.cpp platform/world/Camera.h
put tests/core/Helper.h core/Wallet.h
put tests/idcheck/IDCardTest.cpp core/Helper.h idcheck/IDCard.h
# Calls across modules, declared without a header: only the linker sees them.
write src/platform/reflect/Reflect.cpp 'int ReflectOnly() { return 1; }'
write src/platform/di/Calls.cpp 'int ReflectOnly(); int UseReflect() { return ReflectOnly(); }'

cat >"$tree/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(LayerTree CXX)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(KEY tree)
configure_file(src/core/BuildSettings.h.in generated/core/BuildSettings.h @ONLY)
set(TELLER_LINK_CHECKS ON)
include($repo/cmake/TellerModule.cmake)
teller_module(base src/platform/base INCLUDES \${CMAKE_SOURCE_DIR}/src)
teller_module(reflect src/platform/reflect ON base)
teller_module(store src/platform/store ON base)
teller_module(scene src/platform/scene ON reflect)
teller_module(di src/platform/di ON scene)
teller_write_modules()
file(GLOB_RECURSE rest CONFIGURE_DEPENDS src/*.cpp app/*.cpp tests/*.cpp)
list(FILTER rest EXCLUDE REGEX "/src/platform/(base|reflect|store|scene|di)/")
add_library(rest OBJECT \${rest})
target_include_directories(rest PRIVATE src tests \${CMAKE_BINARY_DIR}/generated)
CMAKE

# A build: its generator, and "unity" for a unity build.
builds=("Unix Makefiles" "Unix Makefiles unity")
command -v ninja >/dev/null && builds+=(Ninja)

build() {  # build DIR BUILD: configure and compile everything but the link checks
    local generator=${2% unity} unity=OFF
    [ "$generator" = "$2" ] || unity=ON
    cmake -S "$tree" -B "$1" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
        -DCMAKE_UNITY_BUILD=$unity >/dev/null
    cmake --build "$1" --target rest teller_base_library teller_reflect_library \
        teller_store_library teller_scene_library teller_di_library >/dev/null
}

failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

for generator in "${builds[@]}"; do
    b="$work/build-${generator// /}"
    build "$b" "$generator"
    out=$("$check" "$b" 2>&1) || fail "$generator: a tree with only allowed edges was refused: $out"
    cmake --build "$b" --target teller_reflect_links teller_scene_links >/dev/null ||
        fail "$generator: a module that calls only below it does not link"
done

# Refused, each on its own line, one case for each way of writing an include.
put src/platform/scene/Bad.cpp platform/di/Container.h
write src/core/Bracket.cpp '#include <crafting/Card.h>'
write src/idcheck/Macro.cpp '#define HEADER "typing_reward/Typer.h"
#include HEADER'
write src/shell/Split.cpp '#include \
"core/Wallet.h"'
write src/crafting/Comment.cpp '/* grinds the card */ #include "typing_reward/Typer.h"'
put src/platform/base/Deep.hpp core/Wallet.h
put src/platform/reflect/Fields.inl platform/scene/Scene.h
put src/platform/reflect/Inline.cpp platform/reflect/Fields.inl
put src/platform/scene/Upward.h platform/world/Camera.h
put src/core/UsesUpward.cpp platform/scene/Upward.h
put src/core/Shell.cpp shell/Hud.h
put tests/platform/scene/BadTest.cpp core/Wallet.h
put tests/core/BadTest.cpp crafting/Card.h
put src/newfolder/Thing.cpp
# The store calls into reflect, which it does not sit on: its module cannot link on its own.
write src/platform/store/Save.cpp 'int ReflectOnly(); int Save() { return ReflectOnly(); }'
# The build links di on a module the table does not give it.
sed -i 's/^teller_module(di src\/platform\/di ON scene)/teller_module(di src\/platform\/di ON scene store)/' \
    "$tree/CMakeLists.txt"

expected=(
    "src/platform/scene/Bad.cpp:1: platform/scene -> platform/di runs up the stack"
    "src/core/Bracket.cpp:1: core -> crafting runs up the stack"
    "src/idcheck/Macro.cpp:2: idcheck -> typing_reward runs up the stack"
    "src/shell/Split.cpp:2: shell -> core joins folders that do not build on each other"
    "src/crafting/Comment.cpp:1: crafting -> typing_reward joins folders that do not build on each other"
    "src/platform/base/Deep.hpp:1: platform/base -> core runs up the stack"
    "src/platform/reflect/Fields.inl:1: platform/reflect -> platform/scene runs up the stack"
    "src/platform/scene/Upward.h:1: platform/scene -> platform/world runs up the stack"
    "src/core/Shell.cpp:1: core -> shell joins folders that do not build on each other"
    "tests/platform/scene/BadTest.cpp:1: platform/scene -> core runs up the stack"
    "tests/core/BadTest.cpp:1: core -> crafting runs up the stack"
    "src/newfolder/Thing.cpp: in no layer"
    "cmake: module di links platform/store, which platform/di does not sit on"
)
for generator in "${builds[@]}"; do
    b="$work/build-${generator// /}"
    build "$b" "$generator"
    status=0
    out=$("$check" "$b" 2>&1) || status=$?
    [ "$status" -ne 0 ] || fail "$generator: bad edges passed"
    for line in "${expected[@]}"; do
        grep -qF "$line" <<<"$out" || fail "$generator: missing report: $line"
    done
    reports=$(grep -vc '^check-layers: ' <<<"$out" || true)
    [ "$reports" -eq ${#expected[@]} ] || fail "$generator: $reports reports for ${#expected[@]} bad edges"
    links=$(cmake --build "$b" --target teller_store_links 2>&1) &&
        fail "$generator: a module calling into one it does not sit on linked"
    grep -q "ReflectOnly" <<<"$links" || fail "$generator: the link failed, but not on the call: $links"
    [ "$failed" -eq 0 ] || { echo "$out"; exit 1; }
done
echo "check-layers: every bad edge reported, and a wrong call between modules fails to link"

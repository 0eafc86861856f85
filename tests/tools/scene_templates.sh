#!/usr/bin/env bash
# scripts/scene-templates on a small tree: two panels alike but for their values become one
# template and two instances that load as before, a second run changes nothing, and a text that
# reads like a path inside its panel (so would be rewritten as a reference) is caught by the
# load check with nothing written.
#   scene_templates.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixture=$root/tests/data/scene-templates
tool=$root/scripts/scene-templates

cp -r "$fixture" "$work/good"
sed -i 's/"LABEL"/"left"/' "$work/good/scenes/Pairs.scene.json"
"$tool" --assets "$work/good" --build "$build" "$fixture/plan.json"
grep -q '"instance": "Pair"' "$work/good/scenes/Pairs.scene.json"
test -f "$work/good/templates/Pair.template.json"
# The allow button is the panel's own, the deny button lies outside it.
grep -q '"allowButton": "Pair/Window"' "$work/good/templates/Pair.template.json"
! grep -q '"denyButton"' "$work/good/templates/Pair.template.json"
"$tool" --assets "$work/good" --build "$build" "$fixture/plan.json" | grep -q "nothing to do"

cp -r "$fixture" "$work/bad"
sed -i 's/"LABEL"/"Left\/Window"/' "$work/bad/scenes/Pairs.scene.json"
cp "$work/bad/scenes/Pairs.scene.json" "$work/before.json"
if "$tool" --assets "$work/bad" --build "$build" "$fixture/plan.json" 2>"$work/err"; then
  echo "a text that reads like a path went through" >&2
  exit 1
fi
grep -q "load differently" "$work/err"
cmp "$work/before.json" "$work/bad/scenes/Pairs.scene.json"
test ! -e "$work/bad/templates/Pair.template.json"
echo "scene-templates: ok"

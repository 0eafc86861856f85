#!/usr/bin/env bash
# Runs one play script headless on a fresh data directory.
set -euo pipefail
binary=$1
script=$2
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$binary" --headless --data-dir "$data" --play "$script"

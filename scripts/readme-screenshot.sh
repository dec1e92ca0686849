#!/usr/bin/env bash
# Makes the README's picture: runs scripts/run.sh without a display, in a
# throw-away HOME whose data file is the example board docs/demo-board.json,
# and copies the screenshot it takes to docs/ombrelune.png. The user's own
# data is never read or written.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${OMBRELUNE_BUILD_DIR:-$ROOT/build}"
HOME_DIR="$(mktemp -d)"
trap 'rm -rf "$HOME_DIR"' EXIT
DATA="$HOME_DIR/.config/fr.ostrel-qen.ombrelune"
mkdir -p "$DATA"
cp "$ROOT/docs/demo-board.json" "$DATA/nusk-data.json"
env -u DISPLAY -u APPDATA HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" \
  XDG_DATA_HOME="$HOME_DIR/.local/share" XDG_STATE_HOME="$HOME_DIR/.local/state" \
  XDG_CACHE_HOME="$HOME_DIR/.cache" OMBRELUNE_SCREENSHOT_DELAY="${OMBRELUNE_SCREENSHOT_DELAY:-3}" \
  bash "$ROOT/scripts/run.sh"
cp "$BUILD/screenshot.png" "$ROOT/docs/ombrelune.png"
echo "readme-screenshot: docs/ombrelune.png"

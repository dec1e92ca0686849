#!/usr/bin/env bash
# Identify benchmark of the real executable in a two-monitor desktop session:
# builds if needed, then runs bench/identify/run.mjs, which starts its own
# X server (dummy video driver, two outputs), window manager, compositor and
# session bus.
#   bench/identify/run.sh [--rounds N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BENCH_TARGETS="window_pixels tray_watcher desktop_panel ${BENCH_TARGETS:-}" bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/identify/run.mjs" "$@"

#!/usr/bin/env bash
# Bounds of crowded or hostile input, timed in the real executable: builds if
# needed, then runs bench/hostile/run.mjs, which starts its own virtual X
# server, window manager and session bus.
#   bench/hostile/run.sh [--rounds N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/hostile/run.mjs" "$@"

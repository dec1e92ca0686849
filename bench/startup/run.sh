#!/usr/bin/env bash
# Start-up benchmark of the real executable: builds if needed, then runs
# bench/startup/run.mjs inside a virtual X server and a session bus.
#   bench/startup/run.sh [--runs N] [--warmup N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec bash "$ROOT/bench/in-session.sh" "$ROOT/bench/startup/run.mjs" "$@"

#!/usr/bin/env bash
# Board benchmark of the real executable on a big generated document
# (300 compartments, 3000 tiles): builds if needed, then runs
# bench/board/run.mjs, which starts its own virtual X server and session bus.
#   bench/board/run.sh [--frames N] [--rounds N] [--tiles N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/board/run.mjs" "$@"

#!/usr/bin/env bash
# System compartment benchmark of the real executable: builds if needed, then
# runs bench/stats/run.mjs, which starts its own virtual X server and session bus.
#   bench/stats/run.sh [--seconds N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/stats/run.mjs" "$@"

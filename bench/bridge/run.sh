#!/usr/bin/env bash
# Bridge benchmark of the real executable beside the bare engine: builds if
# needed, then runs bench/bridge/run.mjs,
# which starts its own virtual X server and session bus.
#   bench/bridge/run.sh [--rounds N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/bridge/run.mjs" "$@"

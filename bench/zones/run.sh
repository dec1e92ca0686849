#!/usr/bin/env bash
# Zone arrangement benchmark of the real executable on a desktop of 500 icons
# and 8 zones: builds if needed, then runs bench/zones/run.mjs, which starts
# its own virtual X server, window manager, compositor and session bus.
#   bench/zones/run.sh [--rounds N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/zones/run.mjs" "$@"

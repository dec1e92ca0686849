#!/usr/bin/env bash
# Generated-wallpaper benchmark in the real executable's page: builds if
# needed, then runs bench/looks/run.mjs, which starts its own virtual X server.
#   bench/looks/run.sh [--rounds N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/looks/run.mjs" "$@"

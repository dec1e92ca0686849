#!/usr/bin/env bash
# Search benchmark of search_dir beside find: builds if needed, then runs
# bench/search/run.mjs, which starts its own virtual X server and session bus.
#   bench/search/run.sh [--rounds N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BENCH_TARGETS=bench_search bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/search/run.mjs" "$@"

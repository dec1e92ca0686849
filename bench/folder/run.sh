#!/usr/bin/env bash
# Folder benchmark of the real executable on a generated folder of 20 000
# entries: builds if needed, then runs bench/folder/run.mjs, which starts its
# own virtual X server and session bus.
#   bench/folder/run.sh [--entries N] [--rounds N] [--polls N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/folder/run.mjs" "$@"

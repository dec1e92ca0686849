#!/usr/bin/env bash
# Agenda benchmark of the real executable on a generated iCalendar file of
# 5 000 events served over loopback HTTPS: builds if needed, then runs
# bench/agenda/run.mjs, which starts its own virtual X server and session bus.
#   bench/agenda/run.sh [--rounds N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/agenda/run.mjs" "$@"

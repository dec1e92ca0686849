#!/usr/bin/env bash
# Idle benchmark of the real executable beside the bare page: builds if needed, then runs
# bench/idle/run.mjs inside a virtual X server and a session bus.
#   bench/idle/run.sh [--rounds N] [--from S] [--seconds S] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec bash "$ROOT/bench/in-session.sh" "$ROOT/bench/idle/run.mjs" "$@"

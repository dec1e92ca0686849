#!/usr/bin/env bash
# Memory soak of the real executable: builds if needed, then runs
# bench/soak/run.mjs inside a virtual X server and a session bus.
#   bench/soak/run.sh [--minutes N] [--every S] [--copy S] [--idle] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec bash "$ROOT/bench/in-session.sh" "$ROOT/bench/soak/run.mjs" "$@"

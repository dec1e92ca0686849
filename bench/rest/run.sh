#!/usr/bin/env bash
# Rest benchmark of the real executable beside the bare page and its anchors:
# builds if needed, then runs bench/rest/run.mjs inside a virtual X server and
# a session bus.
#   bench/rest/run.sh [--seconds S] [--settle S] [--rounds N] [--boards a,b,…] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec bash "$ROOT/bench/in-session.sh" "$ROOT/bench/rest/run.mjs" "$@"

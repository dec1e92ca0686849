#!/usr/bin/env bash
# Start-up benchmark of the real executable: builds if needed, then runs
# bench/startup/run.mjs inside a virtual X server and a session bus.
#   bench/startup/run.sh [--runs N] [--warmup N] [--exe PATH]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if [[ " $* " != *" --exe "* ]]; then
  bash "$ROOT/scripts/deps.sh"
  bash "$ROOT/scripts/build.sh" --target ombrelune >/dev/null
fi
# The session bus logs every service it starts (the accessibility bus that
# the web process asks for): keep that out of the report.
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  dbus-run-session -- node "$ROOT/bench/startup/run.mjs" "$@" \
  2> >(grep --line-buffered -v -e '^dbus-daemon\[' -e '^SpiRegistry daemon' >&2)

#!/usr/bin/env bash
# Runs a benchmark's script inside a virtual X server and a session bus.
#   bash bench/in-session.sh SCRIPT.mjs [ARGS...]
set -euo pipefail
script="$1"
shift
# The session bus logs every service it starts (the accessibility bus that
# the web process asks for): keep that out of the report.
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  dbus-run-session -- node "$script" "$@" \
  2> >(grep --line-buffered -v -e '^dbus-daemon\[' -e '^SpiRegistry daemon' >&2)

#!/usr/bin/env bash
# The build step of every benchmark: unless its arguments name an executable
# (--exe PATH), installs what the project needs and builds the program, plus
# the extra CMake targets named in BENCH_TARGETS.
#   bash bench/build.sh "$@"
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ " $* " != *" --exe "* ]]; then
  bash "$ROOT/scripts/deps.sh"
  # shellcheck disable=SC2086  # the extra targets are words
  bash "$ROOT/scripts/build.sh" --target ombrelune ${BENCH_TARGETS:-} >/dev/null
fi

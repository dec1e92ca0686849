#!/usr/bin/env bash
# The build step of every benchmark: installs what the project needs, then
# builds the program (unless its arguments name an executable, --exe PATH)
# and the helper targets the benchmark names in BENCH_TARGETS, which it needs
# whichever executable it measures.
#   bash bench/build.sh "$@"
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$ROOT/scripts/deps.sh"
# shellcheck disable=SC2206  # the extra targets are words
TARGETS=(${BENCH_TARGETS:-})
[[ " $* " == *" --exe "* ]] || TARGETS=(ombrelune "${TARGETS[@]}")
if ((${#TARGETS[@]})); then
  bash "$ROOT/scripts/build.sh" --target "${TARGETS[@]}" >/dev/null
fi

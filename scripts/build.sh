#!/usr/bin/env bash
# Configures and builds the host, the embedded interface and the host tests
# into build/ (or $OMBRELUNE_BUILD_DIR). Extra arguments go to `cmake --build`,
# e.g. scripts/build.sh --target host_tests.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${OMBRELUNE_BUILD_DIR:-$ROOT/build}"

if [[ ! -f "$BUILD/CMakeCache.txt" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" -j"$(nproc)" "$@"

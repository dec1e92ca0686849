#!/usr/bin/env bash
# Configures and builds the host with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (and libFuzzer's coverage) in build-sanitize/,
# without the web interface. Arguments go to cmake --build (e.g. --target host_tests).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${OMBRELUNE_SANITIZE_DIR:-$ROOT/build-sanitize}"
if [[ ! -f "$BUILD/CMakeCache.txt" ]]; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
    -DOMBRELUNE_BUILD_UI=OFF -DOMBRELUNE_SANITIZE=ON -DOMBRELUNE_FUZZ=ON >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)" "$@"

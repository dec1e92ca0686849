#!/usr/bin/env bash
# Arrangements of the real desktop icons per desktop-icon manager (xfdesktop,
# caja, nemo-desktop), beside each manager's own restart: builds if needed,
# then runs bench/zones/managers.mjs, which starts its own virtual X server,
# window manager, compositor, session bus and manager for each.
#   bench/zones/managers.sh [--managers xfdesktop,caja,nemo] [--rounds N] [--exe PATH] [--trace DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$ROOT/bench/build.sh" "$@"
exec node "$ROOT/bench/zones/managers.mjs" "$@"

#!/usr/bin/env bash
# Cross-compiles the real Windows implementation of the platform layer and its
# tests with mingw-w64 (static, -Wall -Wextra -Werror) and runs them under Wine
# with the null display driver, in a fresh Wine prefix that is thrown away
# afterwards. Prints the runner's counts ("N passed, N failed") and exits
# non-zero on any failure.
#
#   scripts/test-wine.sh [--filter TEXT]
#
# Environment: OMBRELUNE_WINE_BUILD (build folder, default build/wine),
# JOBS (parallel compile jobs, default 4).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${OMBRELUNE_WINE_BUILD:-$root/build/wine}
jobs=${JOBS:-4}

for tool in x86_64-w64-mingw32-g++-posix wine wineserver cmake; do
  command -v "$tool" >/dev/null || { echo "test-wine: $tool is missing (scripts/deps.sh installs it)" >&2; exit 2; }
done

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root/tests/win" -B "$build" "${generator[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/tests/win/mingw-w64.cmake" >/dev/null
fi
t0=$SECONDS
cmake --build "$build" -j "$jobs"
t_build=$((SECONDS - t0))

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ombrelune-wine.XXXXXX")
export WINEPREFIX="$tmp/prefix"
# Wine links the prefix's user folders to the home folder's: keep them here.
export HOME="$tmp/home"
export WINEDEBUG=-all
export WINEARCH=win64
# No installer dialogs for the .NET and HTML engines the tests never use.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$WINEPREFIX"

cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The first call creates the prefix (its set-up notes go to the log). The
# display driver is chosen when the prefix's desktop process starts, which
# the creation has already done: that first server is ended, and the run's
# own server, kept until the end, starts everything again with the null driver.
log="$tmp/prefix.log"
if ! wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
t_prefix=$((SECONDS - t0 - t_build))

status=0
wine "$build/layer_tests_wine.exe" "$@" || status=$?
echo "test-wine: build ${t_build} s, prefix ${t_prefix} s, tests $((SECONDS - t0 - t_build - t_prefix)) s" >&2
exit "$status"

#!/usr/bin/env bash
# Cross-compiles the real Windows implementation of the platform layer, the
# host's portable core (every command body that needs no shell window) and their tests with
# mingw-w64 (static, -Wall -Wextra -Werror) and runs them under Wine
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

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ombrelune-wine.XXXXXX")
export WINEPREFIX="$tmp/prefix"
# Wine links the prefix's user folders to the home folder's: keep them here.
export HOME="$tmp/home"
export WINEDEBUG=-all
export WINEARCH=win64
# No installer dialogs for the .NET and HTML engines the tests never use, no
# desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$WINEPREFIX"

prefix_job=
cleanup() {
  [ -n "$prefix_job" ] && kill "$prefix_job" 2>/dev/null
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# The prefix is made while the tests compile. Its first call creates it. The
# display driver is chosen when the prefix's desktop process starts, which the
# creation has already done: that first server is ended, and the run's own
# server starts everything again with the null driver.
make_prefix() {
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f || return 1
  # The drives of the system cases: R: a removable drive (a folder typed
  # "floppy", labelled by its .windows-label), Q: a letter whose folder is missing.
  mkdir -p "$tmp/drive-r"
  printf 'OMBRE-CLE' >"$tmp/drive-r/.windows-label"
  ln -sfn "$tmp/drive-r" "$WINEPREFIX/dosdevices/r:"
  ln -sfn "$tmp/no-such-folder" "$WINEPREFIX/dosdevices/q:"
  wine reg add 'HKLM\Software\Wine\Drives' /v 'r:' /d floppy /f || return 1
  wineserver -k || true
  wineserver -w
}
t0=$SECONDS
make_prefix >"$tmp/prefix.log" 2>&1 &
prefix_job=$!

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# A build folder configured from another source folder is made again.
if [ -f "$build/CMakeCache.txt" ] &&
   ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$root/tests/wine" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root/tests/wine" -B "$build" "${generator[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/tests/wine/mingw-w64.cmake" >/dev/null
fi
cmake --build "$build" -j "$jobs"
t_build=$((SECONDS - t0))

prefix_status=0
wait "$prefix_job" || prefix_status=$?
prefix_job=
if [ "$prefix_status" -ne 0 ]; then
  cat "$tmp/prefix.log" >&2
  echo "test-wine: the Wine prefix could not be made" >&2
  exit 1
fi

# One server for the whole run, kept until the end.
wineserver -p
# The drives' types and labels come from the mount manager, a service the
# server's first program starts in the background: on a loaded machine the
# cases would otherwise look at the drives before it has read them (no drive
# listed, R: a fixed drive without its label). Wait until R: reads as labelled.
ready=
for _ in $(seq 60); do
  if wine cmd /c vol r: 2>/dev/null | tr -d '\r' | grep -q 'OMBRE-CLE'; then ready=1; break; fi
  sleep 0.5
done
if [ -z "$ready" ]; then
  echo "test-wine: the Wine prefix's mount manager never listed the test drives" >&2
  exit 1
fi
t_ready=$((SECONDS - t0))

status=0
wine "$build/layer_tests_wine.exe" "$@" || status=$?
echo "test-wine: build ${t_build} s, prefix and build ready at ${t_ready} s, whole cycle $((SECONDS - t0)) s" >&2
exit "$status"

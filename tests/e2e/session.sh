#!/usr/bin/env bash
# Runs inside `xvfb-run -a dbus-run-session` (started by harness.mjs): writes
# the virtual display's name for the test, starts the optional window manager
# and compositor, then becomes the WebDriver server, which launches the
# program itself.
#   session.sh PORT STATE-DIR WM(0|1) COMPOSITOR(0|1)
set -euo pipefail
port="$1" state="$2" wm="$3" compositor="$4"
printf '%s\n' "$DISPLAY" >"$state/display"
printf '%s\n' "$DBUS_SESSION_BUS_ADDRESS" >"$state/bus"
printf '%s\n' "${XAUTHORITY:-}" >"$state/xauthority"
if [[ "$wm" == 1 ]]; then
  openbox --sm-disable >"$state/openbox.log" 2>&1 &
fi
if [[ "$compositor" == 1 ]]; then
  xcompmgr >"$state/xcompmgr.log" 2>&1 &
fi
exec WebKitWebDriver --host=127.0.0.1 --port="$port"

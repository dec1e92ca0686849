#!/usr/bin/env bash
# The X session of an end-to-end test. Two shapes:
#
# Either shape starts the desktop-icon manager named by OMBRELUNE_E2E_ICONS.
#
#  - plain: runs inside `xvfb-run -a dbus-run-session` (started by
#    harness.mjs): writes the virtual display's name for the test, starts the
#    optional window manager and compositor, then becomes the WebDriver
#    server, which launches the program itself.
#      session.sh PORT STATE-DIR WM(0|1) COMPOSITOR(0|1)
#
#  - desktop: a user's desktop as far as tests need one. An Xorg server with
#    the dummy video driver on the first free display (-displayfd), one RandR
#    output per entry of OMBRELUNE_E2E_OUTPUTS ("1280x800 1024x768": side by
#    side from the left, the first one primary; xrandr turns them on and off),
#    a French keyboard layout, then a session bus holding openbox, xcompmgr, a
#    StatusNotifier host (OMBRELUNE_E2E_TRAY_WATCHER) and a dock panel with
#    its strip reserved (OMBRELUNE_E2E_PANEL), and the WebDriver server.
#    Everything it starts is in its process group and ends with it; on
#    SIGTERM it stops the X server cleanly.
#      session.sh PORT STATE-DIR 1 1 desktop
#
#  - xfce: the same X server, with an XFCE desktop on its bus in place of
#    openbox, xcompmgr and the dock: xfconfd (its settings written first
#    into the throw-away XDG_CONFIG_HOME), xfwm4 with its compositor and its
#    own keys (Ctrl+Alt+D shows the desktop), a top xfce4-panel on the
#    primary output reserving its strip, xfdesktop with one wallpaper per
#    monitor (violet and yellow bands on the first output, brown and cyan on
#    the second, written in STATE-DIR), and the StatusNotifier host.
#      session.sh PORT STATE-DIR 1 1 xfce
set -euo pipefail
port="$1" state="$2" wm="$3" compositor="$4" shape="${5:-plain}"

if [[ ("$shape" == desktop || "$shape" == xfce) && -z "${OMBRELUNE_E2E_X:-}" ]]; then
  # ---- the X server, its outputs and its keyboard
  cat >"$state/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
  Option "AutoBindGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2160
  EndSubSection
EndSection
EOF
  # A cookie that holds for whatever display number the server takes.
  export XAUTHORITY="$state/Xauthority"
  : >"$XAUTHORITY"
  echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" |
    xauth -q -f "$XAUTHORITY" nmerge -
  : >"$state/displayfd"
  Xorg -config "$state/xorg.conf" -auth "$XAUTHORITY" -noreset -nolisten tcp -novtswitch -sharevts \
    -logfile "$state/xorg.log" -displayfd 3 3>"$state/displayfd" >/dev/null 2>&1 &
  xorg=$!
  inner=""
  stop() {
    [[ -n "$inner" ]] && kill -TERM "$inner" 2>/dev/null || true
    kill -TERM "$xorg" 2>/dev/null || true
    wait 2>/dev/null || true
  }
  trap 'stop; exit 143' TERM INT HUP
  for _ in $(seq 200); do
    [[ -s "$state/displayfd" ]] && break
    kill -0 "$xorg" 2>/dev/null || { echo "Xorg ended at start:" >&2; tail -20 "$state/xorg.log" >&2; exit 1; }
    sleep 0.1
  done
  [[ -s "$state/displayfd" ]] || { echo "Xorg gave no display within 20 s" >&2; stop; exit 1; }
  export DISPLAY=":$(head -n1 "$state/displayfd")"

  read -r -a outputs <<<"${OMBRELUNE_E2E_OUTPUTS:-1280x800 1024x768}"
  args=() x=0 i=0
  for size in "${outputs[@]}"; do
    out="DUMMY$i"
    if ! xrandr | grep -qE "^ +$size "; then
      # shellcheck disable=SC2046
      xrandr --newmode "$size" $(cvt "${size%x*}" "${size#*x}" 60 | sed -n 's/^Modeline "[^"]*"//p')
    fi
    xrandr --addmode "$out" "$size" 2>/dev/null || true
    args+=(--output "$out" --mode "$size" --pos "${x}x0")
    ((i == 0)) && args+=(--primary)
    x=$((x + ${size%x*}))
    i=$((i + 1))
  done
  xrandr "${args[@]}"
  # The driver reports an output it was given a mode on as connected only
  # once the outputs are probed again (a plain query does it); until then
  # clients that read the current resources skip it.
  xrandr >/dev/null
  setxkbmap fr

  export OMBRELUNE_E2E_X=1
  dbus-run-session -- bash "$0" "$@" &
  inner=$!
  set +e
  wait "$inner"
  code=$?
  inner=""
  stop
  exit "$code"
fi

printf '%s\n' "$DISPLAY" >"$state/display"
printf '%s\n' "$DBUS_SESSION_BUS_ADDRESS" >"$state/bus"
printf '%s\n' "${XAUTHORITY:-}" >"$state/xauthority"

# Waits up to 10 s (AWAIT_SECONDS) for a check to pass, naming what it waited for when it does not.
await() {
  local what="$1"
  shift
  for _ in $(seq $((${AWAIT_SECONDS:-10} * 10))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "session: $what did not come within ${AWAIT_SECONDS:-10} s" >&2
  return 1
}
has_bus_name() {
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}

if [[ "$shape" == xfce ]]; then
  # xfwm4, the panel and xfdesktop each read their settings from xfconfd
  # first: slower to come than openbox on a loaded machine.
  AWAIT_SECONDS=40
  export XDG_CURRENT_DESKTOP=XFCE XDG_SESSION_DESKTOP=xfce DESKTOP_SESSION=xfce
  # The bus starts its services (xfconfd) with the environment it was given:
  # the throw-away folders, never the machine's own HOME.
  dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME \
    XDG_RUNTIME_DIR DISPLAY XAUTHORITY XDG_CURRENT_DESKTOP
  xml="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  mkdir -p "$xml"
  # Each output's own picture, its size, in bands 40 rows high: a picture
  # shifted by a panel's height or taken from the other output shows.
  stripes() { # FILE WIDTH HEIGHT BASE BAND
    local draw="" y
    for ((y = 40; y < $3; y += 80)); do draw+="rectangle 0,$y $(($2 - 1)),$((y + 39)) "; done
    convert -size "$2x$3" "xc:$4" -fill "$5" -draw "$draw" "$1"
  }
  stripes "$state/wallpaper-1.png" 1280 800 '#6a3fa0' '#e8c040'
  stripes "$state/wallpaper-2.png" 1024 768 '#7a4a22' '#30b0c8'
  cat >"$xml/xfwm4.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="use_compositing" type="bool" value="true"/>
    <property name="vblank_mode" type="string" value="off"/>
    <property name="workspace_count" type="int" value="1"/>
  </property>
</channel>
EOF
  cat >"$xml/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="output-name" type="string" value="Primary"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator"/>
  </property>
</channel>
EOF
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<channel name="xfce4-desktop" version="1.0"><property name="backdrop" type="empty"><property name="screen0" type="empty">'
    i=1
    for out in DUMMY0 DUMMY1; do
      echo "<property name=\"monitor$out\" type=\"empty\"><property name=\"workspace0\" type=\"empty\">"
      echo "<property name=\"image-style\" type=\"int\" value=\"3\"/>"
      echo "<property name=\"last-image\" type=\"string\" value=\"$state/wallpaper-$i.png\"/>"
      echo "</property></property>"
      i=$((i + 1))
    done
    echo '</property></property></channel>'
  } >"$xml/xfce4-desktop.xml"
  xfwm4 --compositor=on --vblank=off >"$state/xfwm4.log" 2>&1 &
  await "xfwm4" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
  xfce4-panel >"$state/xfce4-panel.log" 2>&1 &
  await "the panel's strip" sh -c 'xprop -root _NET_WORKAREA | grep -q "= 0, [1-9]"'
  xfdesktop >"$state/xfdesktop.log" 2>&1 &
  await "xfdesktop" sh -c 'xprop -root _XROOTPMAP_ID | grep -q "window id\|pixmap id"'
  "$OMBRELUNE_E2E_TRAY_WATCHER" >"$state/tray.log" 2>&1 &
  await "the StatusNotifier host" has_bus_name org.kde.StatusNotifierWatcher
  exec WebKitWebDriver --host=127.0.0.1 --port="$port"
fi

if [[ "$wm" == 1 ]]; then
  openbox --sm-disable >"$state/openbox.log" 2>&1 &
  [[ "$shape" == desktop ]] && await "openbox" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
fi
if [[ "$compositor" == 1 ]]; then
  xcompmgr >"$state/xcompmgr.log" 2>&1 &
  [[ "$shape" == desktop ]] && await "xcompmgr" sh -c 'xwininfo -root -tree | grep -q "\"xcompmgr\""'
fi
# The desktop-icon manager a test asks for (OMBRELUNE_E2E_ICONS: xfdesktop,
# caja or nemo). The throw-away folders go to the bus first: the services it
# starts for the manager (xfconfd, dconf, gvfsd-metadata) then write there,
# never in the machine's own home.
case "${OMBRELUNE_E2E_ICONS:-}" in
  "") ;;
  xfdesktop | caja | nemo)
    dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME \
      XDG_RUNTIME_DIR DISPLAY XAUTHORITY
    case "$OMBRELUNE_E2E_ICONS" in
      xfdesktop)
        xfdesktop --disable-wm-check >"$state/icons.log" 2>&1 &
        await "xfdesktop" sh -c 'xprop -root XFCE_DESKTOP_WINDOW | grep -q "window id"'
        ;;
      caja)
        caja -n --force-desktop >"$state/icons.log" 2>&1 &
        await "caja" sh -c 'xprop -root CAJA_DESKTOP_WINDOW_ID | grep -q "window id"'
        ;;
      nemo)
        # nemo-desktop refuses to run as root unless told to; its automatic
        # layout is off, as a user who arranges icons by hand has it.
        ((EUID == 0)) && gsettings set org.nemo.preferences treat-root-as-normal true
        mkdir -p "$XDG_CONFIG_HOME/nemo"
        printf '[desktop-monitor-0]\nnemo-icon-view-auto-layout=false\n' >"$XDG_CONFIG_HOME/nemo/desktop-metadata"
        nemo-desktop >"$state/icons.log" 2>&1 &
        await "nemo-desktop" sh -c 'xwininfo -root -tree | grep -q "\"Desktop\": (\"nemo-desktop\""'
        ;;
    esac
    ;;
  *) echo "session: no icon manager named $OMBRELUNE_E2E_ICONS" >&2; exit 1 ;;
esac
if [[ "$shape" == desktop ]]; then
  "$OMBRELUNE_E2E_TRAY_WATCHER" >"$state/tray.log" 2>&1 &
  await "the StatusNotifier host" has_bus_name org.kde.StatusNotifierWatcher
  "$OMBRELUNE_E2E_PANEL" >"$state/panel.log" 2>&1 &
  await "the panel" grep -q '^ready' "$state/panel.log"
fi
exec WebKitWebDriver --host=127.0.0.1 --port="$port"

#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ombrelune.
# With a display, the program simply runs there (arguments are passed on).
# Without one (a server, CI), it starts a virtual X server with a window
# manager and a session bus, starts the program, waits for the main page to be
# painted, saves a screenshot to build/screenshot.png and stops again;
# --keep leaves it running until Ctrl+C.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${OMBRELUNE_BUILD_DIR:-$ROOT/build}"

KEEP=0
ARGS=()
for a in "$@"; do
  if [[ "$a" == "--keep" ]]; then KEEP=1; else ARGS+=("$a"); fi
done

bash "$ROOT/scripts/deps.sh"
bash "$ROOT/scripts/build.sh" --target ombrelune
EXE="$BUILD/ombrelune"

if [[ -n "${DISPLAY:-}" ]]; then
  exec "$EXE" "${ARGS[@]}"
fi

# ---- headless: our own X server, window manager and session bus
WORK="$(mktemp -d)"
PIDS=()
cleanup() {
  local pid
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    pid="${PIDS[i]}"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

display=""
for n in $(seq 90 140); do
  [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 50); do
    [[ -e "/tmp/.X11-unix/X$n" ]] && break
    sleep 0.1
  done
  if [[ -e "/tmp/.X11-unix/X$n" ]]; then display=":$n"; break; fi
  kill "${PIDS[-1]}" 2>/dev/null || true
  unset 'PIDS[-1]'
done
[[ -n "$display" ]] || { echo "run: impossible de démarrer Xvfb" >&2; exit 1; }
export DISPLAY="$display" GDK_BACKEND=x11

eval "$(dbus-launch --sh-syntax)"
PIDS+=("$DBUS_SESSION_BUS_PID")
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  PIDS+=($!)
fi

TRACE="$WORK/startup-trace.txt"
LOG="$BUILD/run.log"
OMBRELUNE_STARTUP_TRACE="$TRACE" "$EXE" "${ARGS[@]}" >"$LOG" 2>&1 &
APP=$!
PIDS+=("$APP")
echo "run: Ombrelune démarré sur l'écran virtuel $DISPLAY (journal : $LOG)"

painted=0
for _ in $(seq 600); do
  if ! kill -0 "$APP" 2>/dev/null; then
    wait "$APP" && code=0 || code=$?
    echo "run: le programme s'est arrêté (code $code) ; voir $LOG" >&2
    tail -n 20 "$LOG" >&2
    exit 1
  fi
  if [[ -f "$TRACE" ]] && grep -q ' first-paint$' "$TRACE"; then painted=1; break; fi
  sleep 0.1
done
if ((painted)); then
  # let the compositor-less X server take the last frame (longer on request,
  # so widgets that read the system first can draw their answers)
  sleep "${OMBRELUNE_SCREENSHOT_DELAY:-0.3}"
else
  echo "run: pas de marque first-paint après 60 s ; capture quand même" >&2
fi

SHOT="$BUILD/screenshot.png"
import -window root "$SHOT"
echo "run: capture d'écran enregistrée dans $SHOT"
[[ -f "$TRACE" ]] && { echo "run: marques de démarrage (ms depuis le lancement) :"; sed 's/^/  /' "$TRACE"; }

if ((KEEP)); then
  echo "run: Ombrelune tourne ; Ctrl+C pour l'arrêter"
  wait "$APP" || true
fi

#!/usr/bin/env bash
# Runs every benchmark that stands beside a bare engine (or find), and the
# identify cards against their time goal, and prints
# the table of their figures, each with its anchor, the ratio and the goal.
#   bench/all.sh [--exe PATH] [--quick]
# --quick: fewer rounds and a shorter idle window (a check that all runs, not
# figures to quote). Each benchmark's whole report is kept in the log folder
# printed at the end.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
EXE=()
QUICK=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --exe) EXE=(--exe "$2"); shift 2 ;;
    --quick) QUICK=1; shift ;;
    *) echo "option inconnue : $1" >&2; exit 2 ;;
  esac
done
# Each benchmark installs and builds what it needs (bench/build.sh): the
# program unless --exe names one, and its own helpers in every case.
LOGS="$(mktemp -d "${TMPDIR:-/tmp}/ombrelune-bancs-XXXXXX")"
if [[ $QUICK -eq 1 ]]; then
  BRIDGE=(--rounds 1); IDLE=(--from 5 --seconds 10); BOARD=(--rounds 1 --frames 30); STARTUP=(--runs 1); SEARCH=(--rounds 3); IDENTIFY=(--rounds 2); ICONS=(--rounds 1)
  REST=(--settle 3 --seconds 8)
else
  BRIDGE=(); IDLE=(); BOARD=(); STARTUP=(); SEARCH=(); REST=(); IDENTIFY=(); ICONS=()
fi
# The rest benchmark's boards with a goal: the whole table of every kind is
# bench/rest/run.sh without --boards.
REST+=(--boards "complet,animations,vide,page nue,system,jauges,slideshow,fondu,bureau transparent,page nue transparente")

run() {   # name, command...
  local name="$1"; shift
  echo "… $name" >&2
  "$@" >"$LOGS/$name.txt" 2>"$LOGS/$name.err" || { echo "échec de $name (voir $LOGS/$name.err)" >&2; return 0; }
}
run pont bash "$ROOT/bench/bridge/run.sh" "${EXE[@]}" "${BRIDGE[@]}"
run repos bash "$ROOT/bench/idle/run.sh" "${EXE[@]}" "${IDLE[@]}"
run tableaux-au-repos bash "$ROOT/bench/rest/run.sh" "${EXE[@]}" "${REST[@]}"
run tableau-300 bash "$ROOT/bench/board/run.sh" "${EXE[@]}" "${BOARD[@]}"
run tableau-1000 bash "$ROOT/bench/board/run.sh" "${EXE[@]}" "${BOARD[@]}" --panels 1000 --tiles 10000
run demarrage bash "$ROOT/bench/startup/run.sh" "${EXE[@]}" "${STARTUP[@]}"
run recherche bash "$ROOT/bench/search/run.sh" "${EXE[@]}" "${SEARCH[@]}"
run identification bash "$ROOT/bench/identify/run.sh" "${EXE[@]}" "${IDENTIFY[@]}"
run icones-du-bureau bash "$ROOT/bench/zones/managers.sh" "${EXE[@]}" "${ICONS[@]}"

# The goal of each figure, by the start of its row.
goal() {
  case "$1" in
    "save_data de 1 Mio"*|"événement de 1 Mio"*) echo "≤ 1.2 ×" ;;
    "aller-retour"*) echo "≤ 1.5 ×" ;;
    "processeur au repos"*) echo "≤ 0.5 %" ;;
    "processeur, seconde moitié"*) echo "≤ 0.1 %" ;;
    "exec → first-paint"*) echo "≤ 1.3 ×" ;;
    "mémoire résidente"*) echo "≤ +30 Mio" ;;
    "search_dir (le corps seul)"*) echo "≤ 1.0 ×" ;;
    "repos, tableau complet, contre ses animations"*) echo "≤ 1.2 ×" ;;
    "repos, tableau complet"*) echo "≤ 3 % d'un cœur" ;;
    "repos, tableau vide"*) echo "≤ 1.5 ×" ;;
    "repos, système au-dessus du vide"*) echo "≤ 1.3 ×" ;;
    "repos, diaporama"*) echo "≤ 1.3 ×" ;;
    "repos, bureau transparent"*) echo "≤ 1.5 ×" ;;
    *) echo "" ;;
  esac
}
board_goal() {   # panels, row
  case "$1:$2" in
    300:*médiane*) echo "≤ 1.15 ×" ;;
    300:*centile*) echo "≤ 1.5 ×" ;;
    1000:*médiane*) echo "≤ 1.5 ×" ;;
    1000:*centile*) echo "≤ 2 ×" ;;
  esac
}
echo
echo "figure                                   programme         ancre              rapport   but"
for name in pont repos tableaux-au-repos tableau-300 tableau-1000 demarrage recherche icones-du-bureau; do
  echo "— $name"
  grep ' ancre ' "$LOGS/$name.txt" 2>/dev/null | while IFS= read -r line; do
    case "$name" in
      tableau-300) g="$(board_goal 300 "$line")" ;;
      tableau-1000) g="$(board_goal 1000 "$line")" ;;
      *) g="$(goal "$line")" ;;
    esac
    printf '%s   %s\n' "$line" "$g"
  done
done
# The identify cards have a goal of their own (a time, no anchor).
echo "— identification"
tail -n 1 "$LOGS/identification.txt" 2>/dev/null || true
echo
echo "rapports complets : $LOGS"
echo "charge de la machine : $(cut -d' ' -f1-3 /proc/loadavg) sur $(nproc) processeurs"

#!/usr/bin/env bash
# The end-to-end level: runs tests/e2e/*.test.mjs (or the files named) under
# node --test; with --junit, writes one JUnit report of all of them.
#
# OMBRELUNE_E2E_JOBS says how many files run at a time: "auto" (the default:
# as many as the machine has cores and free memory for, two on two cores) or a
# number runs them side by side, every start with its own X server, bus,
# driver port and folders; 1 runs them one after the other. A file whose timing suffers under
# load starts with the line
#     // e2e: one at a time
# and then runs in the serial group: one such file after the other, beside
# the others. The files that start the Xorg desktop session (desktop: true)
# are such files; the harness refuses that session in a file of the
# side-by-side group, so a new one cannot land there by mistake.
#   scripts/e2e.sh [--junit FILE] [FILE...]
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JUNIT=""
if [[ "${1:-}" == --junit ]]; then
  JUNIT="$2"
  shift 2
fi
cd "$ROOT"
FILES=("$@")
if ((${#FILES[@]} == 0)); then
  shopt -s nullglob
  FILES=(tests/e2e/*.test.mjs)
  shopt -u nullglob
fi

JOBS="${OMBRELUNE_E2E_JOBS:-auto}"
if [[ "$JOBS" == auto ]]; then
  # As many as the machine has cores, and no more than its free memory
  # holds: a start takes up to about 400 MB (X server, engine, program,
  # driver, the test's node), 500 counted, one of them the serial group's.
  JOBS=$(nproc)
  held=$(($(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo) / 500 - 1))
  ((held < JOBS)) && JOBS=$held
  ((JOBS < 1)) && JOBS=1
fi

# run JUNIT CONCURRENCY FILE...: node --test, TAP on stdout and JUnit in JUNIT.
run() {
  local junit="$1" concurrency="$2"
  shift 2
  node --test --test-concurrency="$concurrency" --test-reporter=tap --test-reporter-destination=stdout \
    --test-reporter=junit --test-reporter-destination="$junit" "$@"
}

if ((JOBS <= 1)); then
  echo "bout en bout : ${#FILES[@]} fichiers, l'un après l'autre"
  run "${JUNIT:-/dev/null}" 1 "${FILES[@]}"
  exit
fi

SERIAL=()
SIDE=()
for f in "${FILES[@]}"; do
  if grep -qx '// e2e: one at a time' "$f"; then SERIAL+=("$f"); else SIDE+=("$f"); fi
done
echo "bout en bout : ${#SIDE[@]} fichiers côte à côte ($JOBS à la fois), ${#SERIAL[@]} l'un après l'autre à côté"

PARTS="$(mktemp -d)"
trap 'rm -rf "$PARTS"' EXIT
# group KEY LABEL CONCURRENCY FILE...: one node --test run, its TAP on stdout
# with each line marked by the group's label, its JUnit in $PARTS/KEY.xml.
group() {
  local key="$1" label="$2" concurrency="$3"
  shift 3
  OMBRELUNE_E2E_SIDE_BY_SIDE="$([[ $key == side ]] && echo 1 || echo 0)" run "$PARTS/$key.xml" "$concurrency" "$@" |
    sed -u "s/^/[$label] /"
  return "${PIPESTATUS[0]}"
}
pids=()
if ((${#SIDE[@]})); then
  group side "côte à côte" "$JOBS" "${SIDE[@]}" &
  pids+=($!)
fi
if ((${#SERIAL[@]})); then
  group serial "un à la fois" 1 "${SERIAL[@]}" &
  pids+=($!)
fi
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

# One report: the cases of both groups under one <testsuites>.
[[ -n "$JUNIT" ]] && node -e '
  const { readFileSync, writeFileSync, existsSync } = require("node:fs");
  const [out, ...parts] = process.argv.slice(1);
  const body = parts.filter(existsSync).map((f) =>
    readFileSync(f, "utf8").replace(/<\?xml[^>]*\?>/, "").replace(/<\/?testsuites\b[^>]*>/g, "").trim());
  writeFileSync(out, `<?xml version="1.0" encoding="utf-8"?>\n<testsuites>\n${body.join("\n")}\n</testsuites>\n`);
' "$JUNIT" "$PARTS/side.xml" "$PARTS/serial.xml"
exit "$status"

#!/usr/bin/env bash
# Runs the libFuzzer target of the page messages and the command bridge
# (tests/fuzz/bridge_fuzz.cpp) for a given time on the kept corpus, built with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/.
#
#   scripts/fuzz.sh                 # 60 s
#   scripts/fuzz.sh --seconds 600   # longer; --keep adds the new inputs to the corpus
#
# A crash, a sanitizer report or a leak fails the run (its input is written to
# build-sanitize/fuzz-artifacts/). The last lines give the executions per
# second and the total.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${OMBRELUNE_SANITIZE_DIR:-$ROOT/build-sanitize}"
SECONDS_TO_RUN=60
KEEP=0
JUNIT=""
while (($#)); do
  case "$1" in
    --seconds) SECONDS_TO_RUN="$2"; shift 2 ;;
    --keep) KEEP=1; shift ;;
    --junit) JUNIT="$2"; shift 2 ;;
    *) echo "fuzz: option inconnue $1" >&2; exit 2 ;;
  esac
done

bash "$ROOT/scripts/build-sanitize.sh" --target fuzz_bridge
CORPUS="$ROOT/tests/fuzz/corpus"
WORK="$BUILD/fuzz-work"
ARTIFACTS="$BUILD/fuzz-artifacts"
rm -rf "$WORK"
mkdir -p "$WORK" "$ARTIFACTS"
# New inputs go to a scratch folder unless asked to keep them; the kept
# corpus is read only.
DIRS=("$WORK" "$CORPUS")
((KEEP)) && DIRS=("$CORPUS")
LOG="$BUILD/fuzz.log"
set +e
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  "$BUILD/fuzz_bridge" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=20 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="$ARTIFACTS/" "${DIRS[@]}" >"$LOG" 2>&1
code=$?
set -e
grep -E '^#[0-9]+.*(INITED|DONE)|stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb|ERROR|SUMMARY' "$LOG" || true
# One test case for the test command's counts.
if [[ -n "$JUNIT" ]]; then
  body=""
  if ((code != 0)); then body="<failure message=\"fuzz_bridge a échoué (code $code), voir $LOG\"/>"; fi
  printf '<testsuites><testsuite name="fuzz"><testcase name="fuzz_bridge %s s"%s</testcase></testsuite></testsuites>\n' \
    "$SECONDS_TO_RUN" ">$body" >"$JUNIT"
fi
if ((code != 0)); then
  tail -60 "$LOG"
  echo "fuzz: échec (code $code), voir $LOG"
  exit 1
fi
echo "fuzz: $SECONDS_TO_RUN s sans rapport"

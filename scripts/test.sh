#!/usr/bin/env bash
# Runs every test level: the host's layer check, host tests (CTest), interface
# unit tests (Vitest, also under a far-off time zone), the interface's layers
# (dependency-cruiser), the type check, and the end-to-end suite in the real
# engine. Every level runs even when an earlier one failed; each prints its
# counts and its wall time, the recap gives the total time, the last line sums
# the counts, and the exit status is non-zero when anything failed.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${OMBRELUNE_BUILD_DIR:-$ROOT/build}"
RESULTS="$BUILD/test-results"
cd "$ROOT"

# duration SECONDS: "1 min 05 s".
duration() {
  printf '%d min %02d s' $(($1 / 60)) $(($1 % 60))
}
RUN_START=$SECONDS

bash scripts/deps.sh || { echo "test: installation des dépendances échouée" >&2; exit 1; }
if ! bash scripts/build.sh; then
  echo "test: construction échouée"
  echo "total: 0 passed, 1 failed"
  exit 1
fi
BUILD_LINE="--- dépendances et construction : $(duration $((SECONDS - RUN_START)))"
rm -rf "$RESULTS"
mkdir -p "$RESULTS"

TOTAL_PASSED=0
TOTAL_FAILED=0
TOTAL_SKIPPED=0
STATUS=0
# Each level's count line and its failed cases, printed again at the end:
# a log cut to its last lines still says what failed.
RECAP=("$BUILD_LINE")
# say LINE: prints a level's count line and keeps it for the recap.
say() {
  echo "$1"
  RECAP+=("$1")
}

# level NAME JUNIT-FILE COMMAND...: runs the command, then reports the counts
# read from its JUnit file. A command that fails with no failed case in its
# report (a crash, a compile error) counts as one failure.
level() {
  local name="$1" junit="$2"
  shift 2
  echo
  echo "=== $name"
  local start=$SECONDS
  "$@"
  local code=$?
  local took=$((SECONDS - start))
  local passed failed skipped
  read -r passed failed skipped < <(node scripts/junit_counts.mjs "$junit")
  if ((code != 0 && failed == 0)); then failed=1; fi
  ((code != 0 || failed != 0)) && STATUS=1
  say "--- $name : $passed réussis, $failed échoués, $skipped ignorés ($(duration "$took"))"
  if ((failed != 0)); then
    local case_name
    while IFS= read -r case_name; do RECAP+=("    échoué : $case_name"); done < <(node scripts/junit_counts.mjs --failures "$junit")
  fi
  TOTAL_PASSED=$((TOTAL_PASSED + passed))
  TOTAL_FAILED=$((TOTAL_FAILED + failed))
  TOTAL_SKIPPED=$((TOTAL_SKIPPED + skipped))
}

# The host's layers: every #include of src/ against the layer table (and the
# check's own cases). An upward include fails here even where it would build.
level "couches de l'hôte (inclusions)" "$RESULTS/host-layers.xml" \
  node --test --test-reporter=tap --test-reporter-destination=stdout \
    --test-reporter=junit --test-reporter-destination="$RESULTS/host-layers.xml" scripts/check_layers.test.mjs

level "hôte (ctest)" "$RESULTS/ctest.xml" \
  ctest --test-dir "$BUILD" -j"$(nproc)" --output-on-failure --no-tests=ignore --output-junit "$RESULTS/ctest.xml"

level "hôte sous ASan et UBSan (clang, ctest)" "$RESULTS/ctest-sanitize.xml" \
  bash scripts/test-sanitize.sh "$RESULTS/ctest-sanitize.xml"

level "fuzzer des messages de page et du pont (libFuzzer, 60 s)" "$RESULTS/fuzz.xml" \
  bash scripts/fuzz.sh --seconds "${OMBRELUNE_FUZZ_SECONDS:-60}" --junit "$RESULTS/fuzz.xml"

level "interface (vitest)" "$RESULTS/vitest.xml" \
  npx vitest run --reporter=default --reporter=junit --outputFile.junit="$RESULTS/vitest.xml"

level "interface (vitest, TZ=Pacific/Honolulu)" "$RESULTS/vitest-honolulu.xml" \
  env TZ=Pacific/Honolulu npx vitest run --reporter=dot --reporter=junit --outputFile.junit="$RESULTS/vitest-honolulu.xml"

level "couches de l'interface (dependency-cruiser)" "$RESULTS/layers.xml" \
  node scripts/layers.mjs "$RESULTS/layers.xml"

echo
echo "=== types (tsc --noEmit)"
start=$SECONDS
if npx tsc --noEmit --pretty false >"$RESULTS/tsc.txt" 2>&1; then
  say "--- types : 0 erreur ($(duration $((SECONDS - start))))"
else
  cat "$RESULTS/tsc.txt"
  say "--- types : $(grep -c 'error TS' "$RESULTS/tsc.txt") erreur(s) ($(duration $((SECONDS - start))))"
  STATUS=1
  TOTAL_FAILED=$((TOTAL_FAILED + 1))
fi

echo
echo "=== couche Windows réelle (mingw-w64, sous Wine)"
start=$SECONDS
bash scripts/test-wine.sh 2>&1 | tee "$RESULTS/wine.txt"
wine_code=${PIPESTATUS[0]}
wine_line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$RESULTS/wine.txt" | tail -1 || true)
wine_passed=$(sed -E 's/^([0-9]+) passed.*/\1/' <<<"${wine_line:-0 passed}")
wine_failed=$(sed -E 's/^[0-9]+ passed, ([0-9]+) failed.*/\1/' <<<"${wine_line:-0 passed, 0 failed}")
if ((wine_code != 0 && wine_failed == 0)); then wine_failed=1; fi
((wine_code != 0 || wine_failed != 0)) && STATUS=1
say "--- couche Windows réelle : $wine_passed réussis, $wine_failed échoués ($(duration $((SECONDS - start))))"
while IFS= read -r case_name; do RECAP+=("    échoué : $case_name"); done < <(grep -E '^\[  FAILED  \] [^ ]+ \(' "$RESULTS/wine.txt" || true)
TOTAL_PASSED=$((TOTAL_PASSED + wine_passed))
TOTAL_FAILED=$((TOTAL_FAILED + wine_failed))

if compgen -G "tests/e2e/*.test.mjs" >/dev/null; then
  level "bout en bout (node --test, WebKitWebDriver)" "$RESULTS/e2e.xml" \
    env OMBRELUNE_BUILD_DIR="$BUILD" bash scripts/e2e.sh --junit "$RESULTS/e2e.xml"
fi

echo
echo "=== récapitulatif"
printf '%s\n' "${RECAP[@]}"
echo "durée totale : $(duration $((SECONDS - RUN_START))) sur $(nproc) cœur(s)"
echo
if ((TOTAL_SKIPPED)); then
  echo "total: $TOTAL_PASSED passed, $TOTAL_FAILED failed, $TOTAL_SKIPPED skipped"
else
  echo "total: $TOTAL_PASSED passed, $TOTAL_FAILED failed"
fi
exit "$STATUS"

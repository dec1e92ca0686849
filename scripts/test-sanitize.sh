#!/usr/bin/env bash
# The host's tests built with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/, host test target only), run
# under CTest: any sanitizer report fails its test. The JUnit report goes to
# the file named by the first argument.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${OMBRELUNE_SANITIZE_DIR:-$ROOT/build-sanitize}"
JUNIT="${1:-$BUILD/ctest-sanitize.xml}"
if ! bash "$ROOT/scripts/build-sanitize.sh" --target host_tests; then
  echo "test-sanitize: construction échouée"
  exit 1
fi
# Leaks count as reports too; a report ends the test that made it. The
# font library's process-long caches are not counted (tests/lsan.supp).
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir "$BUILD" -j"$(nproc)" --output-on-failure --no-tests=error --output-junit "$JUNIT"

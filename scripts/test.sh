#!/usr/bin/env bash
# Builds everything and runs every test (unit, window, browser, packaging, fuzz and
# sanitizer runs) through CTest. The checking tree (sanitizer unit tests and fuzzers) is built
# here, before CTest, so that CTest itself only runs tests: `ctest -L unit` in build/ never
# starts a build. Arguments go to CTest (for example -L unit); with arguments, the checking
# tree is built only when they name it (-L sanitize, -L fuzz, -R fuzz.manifest, ...).
# At the end it prints how long each phase took, so that a slower step shows where it is.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
wanted() { [ $# -eq 1 ] || [[ " ${*:2} " == *"$1"* ]]; }

phases=()
started=$SECONDS
report() {
  local status=$?
  echo
  echo "Phase times (wall clock):"
  local line
  for line in "${phases[@]}"; do printf '  %-28s %5d s\n' ${line}; done
  printf '  %-28s %5d s\n' total $((SECONDS - started))
  exit "$status"
}
trap report EXIT
# phase NAME COMMAND...: runs the command and notes its wall time, also when it fails.
phase() {
  local name="$1" began=$SECONDS status=0
  shift
  "$@" || status=$?
  phases+=("$name $((SECONDS - began))")
  return "$status"
}

phase set-up "$root/scripts/setup.sh"
phase build "$root/scripts/build.sh"
if wanted sanitize "$@"; then
  phase sanitizer-tests-build "$root/scripts/sanitize.sh" build
elif wanted fuzz "$@"; then
  phase fuzzers-build "$root/scripts/fuzz.sh" build
fi
cd "$root/build"
if [ $# -gt 0 ]; then
  phase ctest ctest --output-on-failure "$@"
  exit
fi
# The quick kinds (unit programs, the sanitizer and fuzz runs) share the cores. What drives a
# window, a browser or a whole program, or measures, runs afterwards in two lanes: the window
# and packaging tests one at a time on the desktop lane, the browser tests one at a time
# beside them (their RESOURCE_LOCKs), so that each keeps its display and its timings.
heavy='window|browser|packaging|bench|memcheck'
status=0
phase ctest-quick ctest --output-on-failure -j "$(nproc)" -LE "$heavy" || status=$?
phase ctest-two-lanes ctest --output-on-failure -j 2 -L "$heavy" || status=$?
exit "$status"

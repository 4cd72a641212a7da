#!/usr/bin/env bash
# Builds everything and runs every test (unit, window, browser, packaging, fuzz and
# sanitizer runs) through CTest. The sanitizer and fuzz trees are built here, before CTest,
# so that CTest itself only runs tests: `ctest -L unit` in build/ never starts a build.
# Arguments go to CTest (for example -L unit); with arguments, the sanitizer and fuzz trees
# are built only when the arguments name them (-L sanitize, -R fuzz.manifest, ...).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
wanted() { [ $# -eq 1 ] || [[ " ${*:2} " == *"$1"* ]]; }
"$root/scripts/build.sh"
if wanted sanitize "$@"; then "$root/scripts/sanitize.sh" build; fi
if wanted fuzz "$@"; then "$root/scripts/fuzz.sh" build; fi
cd "$root/build"
ctest --output-on-failure "$@"

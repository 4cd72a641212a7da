#!/usr/bin/env bash
# Builds everything and runs every test (unit, window and browser tests) through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure "$@"

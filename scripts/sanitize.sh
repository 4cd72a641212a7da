#!/usr/bin/env bash
# Builds the C++ unit tests with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own, and runs them; any sanitizer report fails the run.
#
#   scripts/sanitize.sh build             configure and build the unit tests
#   scripts/sanitize.sh run TARGET        run one (updater_tests, common_tests)
#
# --build-dir DIR (first) picks the folder; the default is build-asan/ beside build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$root/build-asan"
if [ "${1:-}" = --build-dir ]; then dir="$2"; shift 2; fi
# The unit tests that need no built site; the others run under valgrind or in the window tests.
targets=(updater_tests common_tests)

case "${1:-}" in
  build)
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLOMIRA_SANITIZE=ON \
      -DVELLOMIRA_PARTS="updater" >/dev/null
    cmake --build "$dir" --target "${targets[@]}" -j "$(nproc)"
    ;;
  run)
    binary="$(find "$dir/tests" -type f -name "$2" -perm -u+x | head -n 1)"
    [ -n "$binary" ] || { echo "sanitize: $2 is not built in $dir" >&2; exit 2; }
    export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # One process per test, as under CTest: some tests set the environment for themselves.
    failed=()
    while read -r name; do
      "$binary" --gtest_filter="$name" >"$dir/last-test.log" 2>&1 || { cat "$dir/last-test.log"; failed+=("$name"); }
    done < <("$binary" --gtest_list_tests | sed 's/ *#.*//' | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
    if [ "${#failed[@]}" -gt 0 ]; then
      echo "sanitize: ${#failed[@]} failed: ${failed[*]}" >&2
      exit 1
    fi
    echo "sanitize: every test of $2 passed"
    ;;
  *) sed -n '2,9p' "$0" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# The checking tree: the C++ unit tests and the fuzzers of fuzz/, built once with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer (and the fuzzers' coverage instrumentation)
# in a build folder of their own. Runs the unit tests there; any sanitizer report fails.
#
#   scripts/sanitize.sh build [TARGET...] configure and build the unit test programs and the
#                                         fuzzers (default: every <part>_tests target and
#                                         vellomira_fuzzers)
#   scripts/sanitize.sh configure         configure only
#   scripts/sanitize.sh run TARGET [SKIP] run one (e.g. updater_tests); SKIP: a GoogleTest
#                                         pattern list of cases left out (A.*:B.x)
#
# --build-dir DIR (first) picks the folder; the default is build-sanitize/ beside build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/compiler_cache.sh"
dir="$root/build-sanitize"
if [ "${1:-}" = --build-dir ]; then dir="$2"; shift 2; fi
# JavaScriptCore (run by the dialog-script tests) keeps process-wide allocations it never
# frees; they are not ours to report.
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/leaks.supp:print_suppressions=0"

# The site and its asset table come from build/ (built there first when missing).
configure() {
  if [ ! -f "$root/build/site_store/generated/embedded_site.stamp" ]; then
    "$root/scripts/build.sh" >/dev/null
  fi
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Check -DVELLOMIRA_SANITIZE=ON \
    -DVELLOMIRA_SITE_FROM="$root/build" -UVELLOMIRA_PARTS >/dev/null
}

case "${1:-}" in
  configure) configure ;;
  build)
    shift
    configure
    targets=("$@")
    if [ "${#targets[@]}" -eq 0 ]; then
      mapfile -t targets < <(ninja -C "$dir" -t targets all | sed -n 's|^\([a-z_]*_tests\): phony$|\1|p')
      targets+=(vellomira_fuzzers)
    fi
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
    done < <("$binary" --gtest_list_tests --gtest_filter="-${3:-}" | sed 's/ *#.*//' | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
    if [ "${#failed[@]}" -gt 0 ]; then
      echo "sanitize: ${#failed[@]} failed: ${failed[*]}" >&2
      exit 1
    fi
    echo "sanitize: every test of $2 passed"
    ;;
  *) sed -n '2,13p' "$0" >&2; exit 2 ;;
esac

#!/usr/bin/env bash
# Builds and runs the libFuzzer targets of fuzz/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) in the checking tree they share with the sanitizer unit tests
# (scripts/sanitize.sh).
#
#   scripts/fuzz.sh build                 configure and build every fuzzer
#   scripts/fuzz.sh run NAME SECONDS      run one fuzzer (e.g. manifest) from its seeds
#   scripts/fuzz.sh all SECONDS           build, then run each in turn (e.g. all 600 for a long run)
#
# --build-dir DIR (first) picks the folder; the default is build-sanitize/ beside build/.
# New inputs found go to DIR/corpus/NAME (the seeds in the tree are only read); crashes
# are written to DIR/artifacts/ and end the run with a failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/compiler_cache.sh"
dir="$root/build-sanitize"
if [ "${1:-}" = --build-dir ]; then dir="$2"; shift 2; fi

build() {
  "$root/scripts/sanitize.sh" --build-dir "$dir" build vellomira_fuzzers
}

run() {
  local name="$1" seconds="$2"
  local seeds
  seeds="$(echo "$root"/fuzz/*/corpus/"$name")"
  [ -d "$seeds" ] || { echo "fuzz: no seed corpus for $name" >&2; exit 2; }
  mkdir -p "$dir/corpus/$name" "$dir/artifacts"
  # The ASan allocation limit makes a buffer sized from a hostile header a crash.
  "$dir/fuzzers/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$dir/artifacts/$name-" "$dir/corpus/$name" "$seeds"
}

case "${1:-}" in
  build) build ;;
  run) run "$2" "$3" ;;
  all)
    build
    for f in "$root"/fuzz/*/corpus/*/; do run "$(basename "$f")" "$2"; done
    ;;
  *) sed -n '2,12p' "$0" >&2; exit 2 ;;
esac

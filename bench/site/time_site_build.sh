#!/usr/bin/env bash
# Times a clean build of the site (pages, scripts, search index) and a rebuild after one
# lesson changed, in the given build folder. Target: the whole site under 60 s.
#   bench/site/time_site_build.sh <build dir>
set -euo pipefail
build="${1:?usage: time_site_build.sh <build dir>}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
lesson="$root/site/content/vellomiratheon-04/2810.txt"
work="$(mktemp -d)"
trap 'cp "$work/lesson.txt" "$lesson"; rm -rf "$work"' EXIT
cp "$lesson" "$work/lesson.txt"

ninja -C "$build" site_builder/vellomira-site-builder >/dev/null
rm -rf "$build/wwwroot" "$build/wwwroot.stamp"
start=$(date +%s%N)
ninja -C "$build" site >/dev/null
clean=$(( ($(date +%s%N) - start) / 1000000 ))

printf '\n补充一段。\n' >>"$lesson"
start=$(date +%s%N)
ninja -C "$build" site | grep -E 'written' || true
one=$(( ($(date +%s%N) - start) / 1000000 ))
cp "$work/lesson.txt" "$lesson"
ninja -C "$build" site >/dev/null

echo "clean site build: ${clean} ms"
echo "one lesson changed: ${one} ms"
node "$root/bench/site/measure_site.mjs" "$build/wwwroot"

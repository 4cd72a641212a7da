#!/usr/bin/env bash
# Builds the reader and its benchmark peers, then prints the table of the reader against
# nginx and a minimal WebKitGTK program (ratios, lower is better). Not part of the tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
exec "$root/scripts/virtual_display.sh" node "$root/bench/peer_table.mjs" "$root/build"

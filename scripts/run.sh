#!/usr/bin/env bash
# Builds the reader and opens it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "vellomira: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); the reader needs a desktop session to open its window." >&2
  exit 1
fi
exec "$root/build/vellomira"

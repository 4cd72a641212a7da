#!/usr/bin/env bash
# Installs whatever the build and the tests need and is not there yet:
# Debian packages from scripts/packages.txt, npm packages from the lockfile.
# Safe to run again: it only acts on what is missing or out of date.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

mapfile -t wanted < <(grep -v '^\s*#' "$root/scripts/packages.txt" | sed '/^\s*$/d')
# One dpkg query for the whole list: nothing else runs when everything is installed.
mapfile -t installed < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${wanted[@]}" 2>/dev/null |
                          awk '$2 == "ii" { print $1 }')
missing=()
for pkg in "${wanted[@]}"; do
  if printf '%s\n' "${installed[@]}" | grep -qx -- "$pkg"; then continue; fi
  # A Node.js build that bundles npm (as other Node.js packagings do) conflicts with Debian's
  # npm package; an npm already on PATH is then as good as the package.
  if [ "$pkg" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
  missing+=("$pkg")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing Debian packages: ${missing[*]}"
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

install_npm() {  # $1: folder holding package.json and package-lock.json
  local dir="$1"
  [ -f "$dir/package-lock.json" ] || return 0
  # npm writes node_modules/.package-lock.json; when it matches the lockfile the tree is current.
  if ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.package-lock.json.src" 2>/dev/null; then
    echo "setup: installing npm packages in ${dir#"$root"/}"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$dir/package-lock.json" "$dir/node_modules/.package-lock.json.src"
  fi
}
install_npm "$root"

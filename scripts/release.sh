#!/usr/bin/env bash
# Makes a signed release that the installed readers accept:
#
#   scripts/release.sh VERSION --notes FILE --key SECRET_KEY_FILE --out DIR
#                      [--previous MANIFEST] [--allow-downgrade]
#
# builds the Debian package for VERSION (in its own build folder; build/ is not touched),
# signs it with minisign, writes the update manifest, checks all three as the readers will,
# and leaves them in DIR, a new folder, ready to upload. docs/RELEASING.md says how to use it.
#
# The secret key's password is read from VELLOMIRA_RELEASE_KEY_PASSWORD when that is set,
# otherwise asked for on the terminal (a key made with `minisign -W` needs none). It is
# only ever handed to minisign on its standard input.
#
# Also read from the environment:
#   VELLOMIRA_RELEASE_BUILD_DIR  the build folder (default: build-release/ in the checkout)
#   VELLOMIRA_RELEASE_TEST_PUBKEY  for the release tests only: a public key (Base64 of the
#                                  key file) built into the reader instead of config/app.json's
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
started=$SECONDS

refuse() { echo "release: $*" >&2; exit 1; }
usage() {
  echo "usage: scripts/release.sh VERSION --notes FILE --key SECRET_KEY_FILE --out DIR [--previous MANIFEST] [--allow-downgrade]" >&2
  exit 2
}

version="" notes="" key="" out="" previous="" allow_downgrade=0
[ $# -ge 1 ] || usage
version="$1"
shift
while [ $# -gt 0 ]; do
  case "$1" in
    --notes | --key | --out | --previous)
      [ $# -ge 2 ] || usage
      declare "${1#--}=$2"
      shift 2
      ;;
    --allow-downgrade) allow_downgrade=1; shift ;;
    *) usage ;;
  esac
done
[ -n "$notes" ] && [ -n "$key" ] && [ -n "$out" ] || usage

# Semantic Versioning 2.0.0 (the top-level CMakeLists.txt checks the same way).
number='(0|[1-9][0-9]*)'
idents='[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*'
[[ "$version" =~ ^$number\.$number\.$number(-$idents)?(\+$idents)?$ ]] ||
  refuse "\"$version\" is not a semantic version (MAJOR.MINOR.PATCH, for example 31.37.0)"
[ -f "$notes" ] && [ -r "$notes" ] || refuse "the notes file $notes does not exist"
[ -f "$key" ] && [ -r "$key" ] || refuse "the secret key file $key does not exist"
[ -z "$previous" ] || [ -f "$previous" ] || refuse "the previous manifest $previous does not exist"
[ ! -e "$out" ] || refuse "$out already exists; name a new folder, so no earlier release is mixed in or overwritten"
command -v minisign >/dev/null || refuse "minisign is not installed (scripts/setup.sh installs it)"

if [ -n "${VELLOMIRA_RELEASE_KEY_PASSWORD+set}" ]; then
  password="$VELLOMIRA_RELEASE_KEY_PASSWORD"
elif [ -t 0 ]; then
  read -rs -p "Password of $key (empty if it has none): " password
  echo >&2
else
  password=""
fi
# minisign reads the password from its standard input when that is not a terminal.
with_password() { printf '%s\n' "$password" | "$@"; }

work="$(mktemp -d)"
made_out=0
cleanup() {
  rm -rf "$work"
  # A failed run leaves no half-made release folder behind.
  if [ "$made_out" = 1 ]; then rm -rf "$out"; fi
}
trap cleanup EXIT

"$root/scripts/setup.sh"
. "$root/scripts/compiler_cache.sh"
build="${VELLOMIRA_RELEASE_BUILD_DIR:-$root/build-release}"
if [ -n "${VELLOMIRA_RELEASE_TEST_PUBKEY:-}" ]; then
  echo "release: WARNING: building with a test public key; no installed reader will accept this release" >&2
fi
echo "release: configuring $version in ${build#"$root"/}"
# CMAKE_SKIP_INSTALL_ALL_DEPENDENCY: cpack then packages what was built (the reader and
# its package files) instead of first building every test program too.
# VELLOMIRA_RELEASE_SITE_FROM (the release tests only): take the built site from that build
# folder instead of building the book again; its bytes do not depend on the version.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLOMIRA_VERSION="$version" \
  -DVELLOMIRA_UPDATER_PUBKEY="${VELLOMIRA_RELEASE_TEST_PUBKEY:-}" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DVELLOMIRA_SITE_FROM="${VELLOMIRA_RELEASE_SITE_FROM:-}" \
  >"$work/configure.log" ||
  { cat "$work/configure.log" >&2; refuse "configuring the build failed"; }

# First the small program that knows what the release will carry, so a wrong key or version
# is refused before the long build.
cmake --build "$build" --target vellomira-release-tool >"$work/tool.log" ||
  { cat "$work/tool.log" >&2; refuse "building vellomira-release-tool failed"; }
tool="$build/packaging/vellomira-release-tool"
"$tool" public-key >"$work/compiled.pub"
[ "$("$tool" version)" = "$version" ] || refuse "the build carries version $("$tool" version), not $version"

# The secret key must be the other half of the compiled-in public key: recreate its public
# half (this also proves the password) and compare the key lines.
with_password minisign -R -s "$key" -p "$work/key.pub" >"$work/recreate.log" 2>&1 ||
  refuse "cannot open the secret key $key: $(grep -v '^Password' "$work/recreate.log" | tr '\n' ' ')"
[ "$(sed -n 2p "$work/key.pub")" = "$(sed -n 2p "$work/compiled.pub")" ] ||
  refuse "the secret key $key does not match the public key compiled into the reader (config/app.json, updater.pubkey): installed readers would refuse this release"

if [ -n "$previous" ]; then
  newer_args=("$version" "$previous")
  [ "$allow_downgrade" = 0 ] || newer_args+=(--allow-downgrade)
  "$tool" newer "${newer_args[@]}" 2>"$work/newer.log" || refuse "$(cat "$work/newer.log")"
fi

echo "release: building the reader and its package"
cmake --build "$build" --target vellomira vellomira_package_files
rm -rf "$build/package"
(cd "$build" && cpack -G DEB --config CPackConfig.cmake >"$work/cpack.log") ||
  { cat "$work/cpack.log" >&2; refuse "cpack failed"; }
debs=("$build"/package/*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || refuse "cpack made no single package in $build/package"
package_name="$(basename "${debs[0]}")"

mkdir "$out" || refuse "cannot make $out"
made_out=1
package="$out/$package_name"
signature="$package.minisig"
manifest="$out/vellomiratheon_windows.json"
cp "${debs[0]}" "$package"

trusted="file:$package_name version:$version"
with_password minisign -S -s "$key" -m "$package" -x "$signature" -t "$trusted" >"$work/sign.log" 2>&1 ||
  refuse "signing failed: $(grep -v '^Password' "$work/sign.log" | tr '\n' ' ')"
manifest_args=(--version "$version" --notes "$notes" --package "$package" --signature "$signature" --out "$manifest")
[ -z "$previous" ] || manifest_args+=(--previous "$previous")
"$tool" write-manifest "${manifest_args[@]}"

# Checked as the readers will check it: minisign itself against the compiled-in key, then
# the manifest through the reader's own parser and signature check.
minisign -V -p "$work/compiled.pub" -m "$package" -x "$signature" >"$work/verify.log" 2>&1 ||
  refuse "minisign does not verify the package: $(tr '\n' ' ' <"$work/verify.log")"
grep -qxF "Trusted comment: $trusted" "$work/verify.log" || refuse "the signature's trusted comment is not \"$trusted\""
"$tool" check "$manifest" "$package" >/dev/null
made_out=2

url="$(grep -o '"url": *"[^"]*"' "$manifest" | grep -F "/$package_name\"" | sed 's/.*"\(https:[^"]*\)"/\1/')"
cat <<EOF
release: $version is signed, checked and ready in $out ($((SECONDS - started)) s):
  $package_name
  $package_name.minisig
  vellomiratheon_windows.json
Upload to both update hosts, the package first and the manifest last, so that no reader
is ever offered a package that is not there yet:
  1. $package_name (and its .minisig) so that it is served at $url
     (the manifest names this address; put it on the other host too)
  2. vellomiratheon_windows.json, replacing the one at each of:
$("$tool" endpoints | sed 's/^/       /')
EOF

# Sourced by the build scripts after they set $root: compiles go through ccache, with paths
# taken relative to the source folder, so the plain, sanitizer and fuzz builds of any
# checkout share one cache and a rebuild after a branch switch only compiles what changed.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi

# Sourced by scripts/build-windows (and its test): whether a Qt build in the
# cache was cut short with these same inputs and needs nothing outside the
# cache to go on. One configured with a toolchain file elsewhere (in a clone
# that may be gone) is configured afresh.
# Usage: qt_build_resumable TREE BUILD STAMP TOOLCHAIN CACHED_TOOLCHAIN
qt_build_resumable() {
  local tree=$1 build=$2 stamp=$3 toolchain=$4 cached_toolchain=$5
  [ "$(cat "$build/orvandel-stamp" 2>/dev/null)" = "$stamp" ] &&
    [ -f "$build/build.ninja" ] && [ -f "$tree/CMakeLists.txt" ] &&
    cmp -s "$toolchain" "$cached_toolchain" &&
    [ "$(sed -n 's/^CMAKE_TOOLCHAIN_FILE\(:[A-Z]*\)\{0,1\}=//p' "$build/CMakeCache.txt" 2>/dev/null)" \
      = "$cached_toolchain" ]
}

#!/usr/bin/env bash
# The cached Windows Qt build goes on from any clone: a build configured with
# the toolchain copy in the cache resumes; one that points into a clone (which
# may be gone), or of other inputs, is configured afresh.
# Usage: qt_build_resumable_test.sh SCRIPTS_DIR
set -uo pipefail
# shellcheck source=scripts/qt-build-resumable.sh
. "$1/qt-build-resumable.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cache=$work/cache
clone=$work/clone
mkdir -p "$cache/qt-source/tree" "$cache/qt-build" "$cache/qt-toolchain" "$clone/cmake"
echo 'set(CMAKE_SYSTEM_NAME Windows)' >"$clone/cmake/mingw-w64-x86_64.cmake"
cp "$clone/cmake/mingw-w64-x86_64.cmake" "$cache/qt-toolchain/"
touch "$cache/qt-source/tree/CMakeLists.txt" "$cache/qt-build/build.ninja"
echo stamp >"$cache/qt-build/orvandel-stamp"

failures=0
# expect RESUMES|AFRESH WHAT: with the build configured with TOOLCHAIN_IN_CACHE_OR_CLONE
expect() {
  local want=$1 what=$2 configured=$3 stamp=${4:-stamp}
  echo "CMAKE_TOOLCHAIN_FILE:FILEPATH=$configured" >"$cache/qt-build/CMakeCache.txt"
  local got=AFRESH
  qt_build_resumable "$cache/qt-source/tree" "$cache/qt-build" "$stamp" \
    "$clone/cmake/mingw-w64-x86_64.cmake" "$cache/qt-toolchain/mingw-w64-x86_64.cmake" &&
    got=RESUMES
  if [ "$got" != "$want" ]; then
    echo "FAILED: $what: $got, expected $want" >&2
    failures=$((failures + 1))
  fi
}

inside=$cache/qt-toolchain/mingw-w64-x86_64.cmake
expect RESUMES "configured with the cache's toolchain" "$inside"
expect AFRESH "configured with a clone's toolchain" "$clone/cmake/mingw-w64-x86_64.cmake"
expect AFRESH "configured with a deleted clone's toolchain" "$work/gone/cmake/mingw-w64-x86_64.cmake"
expect AFRESH "of other inputs" "$inside" other-stamp
echo 'set(CMAKE_SYSTEM_NAME Windows) # changed' >"$clone/cmake/mingw-w64-x86_64.cmake"
expect AFRESH "the clone's toolchain changed since" "$inside"

if [ "$failures" -ne 0 ]; then exit 1; fi

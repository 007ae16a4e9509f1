#!/usr/bin/env bash
# The window under Wine on a private Xvfb screen: a silent run (-s) on a
# generated game with a backup and a default.ksr comes up, closes by itself
# and writes the bytes the Linux program writes in the same run.
# Usage: wine_window_smoke.sh ORVANDEL_EXE LINUX_ORVANDEL MAKE_SAMPLE_GAME
set -uo pipefail

exe=$(realpath "$1")
linux_window=$(realpath "$2")
make_game=$(realpath "$3")

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=
cleanup() {
  wineserver -k 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
wineboot --init >/dev/null 2>&1

for side in w l; do
  mkdir -p "$work/$side"
  "$make_game" "$work/$side/EU2.exe"
  cp "$work/$side/EU2.exe" "$work/$side/EU2.backup.exe"
  printf '%s\r\n' 'Window smoke' 'AllowMerchants;trade;2' 'AllowArtillery;land;12' \
    'AllowShipyard;naval;5' 'AllowGovernors;infra;6' >"$work/$side/default.ksr"
done
cp "$work/w/EU2.exe" "$work/original.exe"

# The silent run ends by itself; a window left waiting fails the time limit.
(cd "$work/w" && timeout 120 wine "$exe" -s >/dev/null 2>&1)
status=$?
(cd "$work/l" && QT_QPA_PLATFORM=offscreen timeout 60 "$linux_window" -s -g "$work/l" >/dev/null 2>&1)

failed=0
passed=0
check() {
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)) && echo "FAILED: $what" >&2; fi
}
check "the silent run closes by itself with status 0" [ "$status" -eq 0 ]
check "the game changed" bash -c "! cmp -s '$work/w/EU2.exe' '$work/original.exe'"
check "the bytes the Linux window writes" cmp -s "$work/w/EU2.exe" "$work/l/EU2.exe"
check "the backup untouched" cmp -s "$work/w/EU2.backup.exe" "$work/original.exe"
echo "wine-window-smoke: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

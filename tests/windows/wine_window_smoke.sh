#!/usr/bin/env bash
# The window under Wine on a private Xvfb screen with a window manager: a
# silent run (-s) on a generated game with a backup and a default.ksr comes
# up, closes by itself and writes the bytes the Linux program writes in the
# same run; a first silent run shows the backup notice, which is answered with
# a key, and leaves the untouched original as the backup.
# Usage: wine_window_smoke.sh ORVANDEL_EXE LINUX_ORVANDEL MAKE_SAMPLE_GAME
set -uo pipefail

exe=$(realpath "$1")
linux_window=$(realpath "$2")
make_game=$(realpath "$3")

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=
manager=
cleanup() {
  wineserver -k 2>/dev/null
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}
wait_for 30 xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; exit 1; }
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
wait_for 30 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  { echo "openbox did not take the screen" >&2; exit 1; }
wineboot --init >/dev/null 2>&1

for side in w l; do
  mkdir -p "$work/$side"
  "$make_game" "$work/$side/EU2.exe"
  cp "$work/$side/EU2.exe" "$work/$side/EU2.backup.exe"
  printf '%s\r\n' 'Window smoke' 'AllowMerchants;trade;2' 'AllowArtillery;land;12' \
    'AllowShipyard;naval;5' 'AllowGovernors;infra;6' >"$work/$side/default.ksr"
done
cp "$work/w/EU2.exe" "$work/original.exe"

# The program lies beside the game, as a player copies it there. The silent
# run ends by itself; a window left waiting fails the time limit.
cp "$exe" "$work/w/orvandel.exe"
(cd "$work/w" && timeout 120 wine ./orvandel.exe -s >/dev/null 2>&1)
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
# A first silent run: the notice is shown before the copy is made, and the
# run goes on once a key answers it.
mkdir -p "$work/first"
cp "$work/original.exe" "$work/first/EU2.exe"
cp "$work/w/default.ksr" "$exe" "$work/first/"
(cd "$work/first" && timeout 120 wine ./orvandel.exe -s >/dev/null 2>&1) &
first=$!
notice() { xdotool search --onlyvisible --name '^Information$' 2>/dev/null | head -n 1; }
notice_shown() { [ -n "$(notice)" ]; }
wait_for 60 notice_shown
box=$(notice)
check "the backup notice comes up" [ -n "$box" ]
check "no backup while the notice is open" [ ! -e "$work/first/EU2.backup.exe" ]
if [ -n "$box" ]; then
  xdotool windowactivate --sync "$box" >/dev/null 2>&1
  xdotool key --clearmodifiers Return
fi
wait "$first"
status=$?
check "the first silent run closes by itself with status 0" [ "$status" -eq 0 ]
check "the first run writes the bytes the Linux window writes" \
  cmp -s "$work/first/EU2.exe" "$work/l/EU2.exe"
check "the first run's backup is the untouched original" \
  cmp -s "$work/first/EU2.backup.exe" "$work/original.exe"

echo "wine-window-smoke: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

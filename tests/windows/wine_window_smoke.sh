#!/usr/bin/env bash
# The window under Wine on a private Xvfb screen with a window manager: a
# silent run (-s) on a generated game with a backup and a default.ksr comes
# up, closes by itself and writes the bytes the Linux program writes in the
# same run; a first silent run shows the backup notice, which is answered with
# a key, and leaves the untouched original as the backup. The same in a game
# folder deeper than 260 characters and, where FUSE allows it, on a FAT file
# system, where a second silent run keeps the backup. No run leaves a lock file.
# The window's menu saves settings through its dialog and restores the game.
# Usage: wine_window_smoke.sh ORVANDEL_EXE LINUX_ORVANDEL MAKE_SAMPLE_GAME
set -uo pipefail

exe=$(realpath "$1")
linux_window=$(realpath "$2")
make_game=$(realpath "$3")
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d)
# shellcheck source=tests/windows/wine_common.sh
. "$here/wine_common.sh"
cleanup() {
  wineserver -k 2>/dev/null
  stop_screen
  mountpoint -q "$work/fat" 2>/dev/null && fusermount -u "$work/fat"
  rm -rf "$work"
}
trap cleanup EXIT

start_screen || exit 1
wineboot --init >/dev/null 2>&1

for side in w l; do
  mkdir -p "$work/$side"
  "$make_game" "$work/$side/EU2.exe"
  cp "$work/$side/EU2.exe" "$work/$side/EU2.backup.exe"
  printf '%s\r\n' 'Window smoke' 'AllowMerchants;trade;2' 'AllowArtillery;land;12' \
    'AllowShipyard;naval;5' 'AllowGovernors;infra;6' >"$work/$side/default.ksr"
done
cp "$work/w/EU2.exe" "$work/original.exe"
# The runs started from $work read their default.ksr there.
cp "$work/w/default.ksr" "$work/"

# The program lies beside the game, as a player copies it there. The silent
# run ends by itself; a window left waiting fails the time limit.
cp "$exe" "$work/w/orvandel.exe"
(cd "$work/w" && timeout 120 wine ./orvandel.exe -s >/dev/null 2>&1)
status=$?
(cd "$work/l" && QT_QPA_PLATFORM=offscreen timeout 60 "$linux_window" -s -g "$work/l" >/dev/null 2>&1)

check "the silent run closes by itself with status 0" [ "$status" -eq 0 ]
check "the game changed" bash -c "! cmp -s '$work/w/EU2.exe' '$work/original.exe'"
check "the bytes the Linux window writes" cmp -s "$work/w/EU2.exe" "$work/l/EU2.exe"
check "the backup untouched" cmp -s "$work/w/EU2.backup.exe" "$work/original.exe"
no_lock_file() { [ ! -e "$1/orvandel.lock" ]; }
check "the silent run leaves no lock file" no_lock_file "$work/w"

# The program declares that it takes long paths.
x86_64-w64-mingw32-gcc-posix -municode -o "$work/print_manifest.exe" "$here/print_manifest.c"
wine "$work/print_manifest.exe" "Z:${exe//\//\\}" >"$work/manifest" 2>/dev/null
check "the manifest declares the program long-path aware" \
  grep -q '<longPathAware[^>]*>true</longPathAware>' "$work/manifest"

# A first silent run in folder $1 (the program beside the game): the notice is
# shown before the copy is made, and the run goes on once a key answers it.
# Says what it checks with the words $2.
first_silent_run() {
  local folder=$1 where=$2 first status
  cp "$work/original.exe" "$folder/EU2.exe"
  cp "$work/w/default.ksr" "$exe" "$folder/"
  (cd "$work" && timeout 120 wine "Z:${folder//\//\\}\\orvandel.exe" -s >/dev/null 2>&1) &
  first=$!
  wait_for 60 notice_shown
  check "$where: the backup notice comes up" notice_shown
  check "$where: no backup while the notice is open" [ ! -e "$folder/EU2.backup.exe" ]
  check "$where: the notice answered" answer_notice 60
  wait "$first"
  status=$?
  check "$where: the first silent run closes by itself with status 0" [ "$status" -eq 0 ]
  check "$where: the first run writes the bytes the Linux window writes" \
    cmp -s "$folder/EU2.exe" "$work/l/EU2.exe"
  check "$where: the first run's backup is the untouched original" \
    cmp -s "$folder/EU2.backup.exe" "$work/original.exe"
  check "$where: the first run leaves no lock file" no_lock_file "$folder"
}

mkdir -p "$work/first"
first_silent_run "$work/first" "a new game"

# A game folder whose full path is past the 260 characters of plain Windows
# calls.
deep=$work/deep
for i in 1 2 3 4 5 6; do deep=$deep/Spielordner-mit-einem-recht-langen-Namen-Nummer-$i; done
mkdir -p "$deep"
first_silent_run "$deep" "a deep folder"

# A game on a FAT file system, which has no hard links; a second silent run
# keeps the backup.
if [ "$(id -u)" = 0 ] && [ -c /dev/fuse ] && command -v fusefat >/dev/null &&
  command -v mkfs.vfat >/dev/null; then
  mkdir -p "$work/fat"
  truncate -s 160M "$work/fat.img"
  mkfs.vfat "$work/fat.img" >/dev/null
  fusefat -o rw+ "$work/fat.img" "$work/fat" >/dev/null 2>&1
  first_silent_run "$work/fat" "FAT"
  # fusefat cannot cut an existing file short: the copy goes to a new one.
  rm -f "$work/fat/EU2.exe"
  cp "$work/original.exe" "$work/fat/EU2.exe"
  (cd "$work" && timeout 120 wine "Z:${work//\//\\}\\fat\\orvandel.exe" -s >/dev/null 2>&1)
  status=$?
  check "FAT: a second silent run closes by itself with status 0" [ "$status" -eq 0 ]
  check "FAT: a second silent run writes the bytes the Linux window writes" \
    cmp -s "$work/fat/EU2.exe" "$work/l/EU2.exe"
  check "FAT: a second silent run keeps the backup" \
    cmp -s "$work/fat/EU2.backup.exe" "$work/original.exe"
  fusermount -u "$work/fat"
else
  echo "wine-window-smoke: FAT skipped: it needs root, /dev/fuse, fusefat and mkfs.vfat (dosfstools)"
fi

# The window's menu on a game changed since its backup: "Save settings…"
# (Ctrl+S) through the save dialog, then "Restore the original game…", the
# menu's last item here, from the keyboard, answered Yes.
editor() { xdotool search --onlyvisible --name '^Orvandel v1.2$' 2>/dev/null | head -n 1; }
other_window() {
  local active
  active=$(xdotool getactivewindow 2>/dev/null)
  [ -n "$active" ] && [ "$active" != "$1" ]
}
menu_game=$work/menu
mkdir -p "$menu_game"
cp "$work/w/EU2.exe" "$menu_game/EU2.exe"
cp "$work/original.exe" "$menu_game/EU2.backup.exe"
cp "$exe" "$menu_game/orvandel.exe"
(cd "$menu_game" && timeout 300 wine ./orvandel.exe >/dev/null 2>&1) &
window_run=$!
wait_for 60 bash -c "xdotool search --onlyvisible --name '^Orvandel v1.2\$' >/dev/null 2>&1"
form=$(editor)
check "menu: the editor comes up" [ -n "$form" ]
if [ -n "$form" ]; then
  xdotool windowactivate --sync "$form" >/dev/null 2>&1
  xdotool key --clearmodifiers ctrl+s
  wait_for 60 other_window "$form"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 saved
  xdotool key --clearmodifiers Return
  wait_for 60 test -s "$menu_game/saved.ksr"
  check "menu: Save settings writes the file" test -s "$menu_game/saved.ksr"
  check "menu: the saved file holds the window's settings" \
    grep -q '^AllowMerchants;trade;2' "$menu_game/saved.ksr"
  wait_for 60 bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $form ]"
  xdotool key --clearmodifiers shift+F10
  sleep 1
  xdotool key --clearmodifiers Up Return
  wait_for 60 other_window "$form"
  xdotool key --clearmodifiers alt+y
  wait_for 60 cmp -s "$menu_game/EU2.exe" "$work/original.exe"
  check "menu: Restore puts the original game back" cmp -s "$menu_game/EU2.exe" "$work/original.exe"
  wait_for 60 bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = $form ]"
  xdotool key --clearmodifiers alt+c
fi
wait "$window_run"
check "menu: the window closes with status 0" [ "$?" -eq 0 ]
check "menu: the backup untouched" cmp -s "$menu_game/EU2.backup.exe" "$work/original.exe"
check "menu: no lock file left" no_lock_file "$menu_game"

report wine-window-smoke

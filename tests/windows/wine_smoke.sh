#!/usr/bin/env bash
# A short proof that orvandel-cli.exe works under Wine: it gives the same
# output bytes, exit statuses and written game as the Linux orvandel-cli on
# generated games, in folders named outside ASCII, deeper than 260 characters
# and on a FAT file system; applies at once compose; no run, not even a killed
# one, leaves a lock file. Uses its own Wine prefix and removes it.
# Usage: wine_smoke.sh ORVANDEL_CLI_EXE LINUX_ORVANDEL_CLI MAKE_SAMPLE_GAME
set -uo pipefail

exe=$(realpath "$1")
linux_cli=$(realpath "$2")
make_game=$(realpath "$3")
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d)
# The Wine prefix, the counted checks, waits on conditions and winpath.
# shellcheck source=wine_common.sh
source "$here/wine_common.sh"
cleanup() {
  wineserver -k 2>/dev/null
  chattr -i "$work/w/Spiel-Käse/EU2.exe" 2>/dev/null
  mountpoint -q "$work/fat" 2>/dev/null && fusermount -u "$work/fat"
  rm -rf "$work"
}
trap cleanup EXIT
wineboot --init >/dev/null 2>&1

# Runs orvandel-cli.exe in folder $1 with the remaining arguments; its
# standard output goes to $work/out, its exit status to $work/status.
win() {
  local folder=$1
  shift
  (cd "$folder" && wine "$exe" "$@" >"$work/out" 2>"$work/err")
  echo $? >"$work/status"
}
lin() {
  local folder=$1
  shift
  (cd "$folder" && "$linux_cli" "$@" >"$work/lin-out" 2>"$work/lin-err")
  echo $? >"$work/lin-status"
}
# Runs orvandel-cli.exe's command $2 on the game file $1 with the remaining
# arguments, from a short folder, for games in folders too deep to be a
# current folder.
win_game() {
  local game=$1 command=$2
  shift 2
  (cd "$work" && wine "$exe" "$command" -g "$(winpath "$game")" "$@" >"$work/out" 2>"$work/err")
  echo $? >"$work/status"
}
same_output() { cmp -s "$work/out" "$work/lin-out"; }
same_status() { [ "$(cat "$work/status")" = "$(cat "$work/lin-status")" ]; }
status_is() { [ "$(cat "$work/status")" = "$1" ]; }
# The lock file exists only while a lock is held: the system deletes it with
# its handle.
no_lock_file() { [ ! -e "$1/orvandel.lock" ]; }

# Settings files that each change one more effect, for applies run at once.
mkdir -p "$work/runs"
runs=('AllowMerchants;naval;31' 'AllowArtillery;naval;32' 'AllowShipyard;naval;33'
  'AllowGovernors;naval;34')
for i in "${!runs[@]}"; do
  printf '%s\r\n' "Run $i" "${runs[$i]}" >"$work/runs/run$i.ksr"
done
# Applies every run file at once to the game $1 under Wine, and one after
# another to the game $2 on Linux: each apply holds the folder's lock from its
# read to its replace, so the games end alike. 0 when every Windows apply did.
parallel_applies() {
  local wgame=$1 lgame=$2 i pids=() failed=0
  for i in "${!runs[@]}"; do
    (cd "$work" && wine "$exe" apply -g "$(winpath "$wgame")" "$(winpath "$work/runs/run$i.ksr")" \
      >/dev/null 2>&1) &
    pids+=($!)
  done
  for i in "${!runs[@]}"; do
    "$linux_cli" apply -g "$lgame" "$work/runs/run$i.ksr" >/dev/null 2>&1
  done
  for i in "${pids[@]}"; do wait "$i" || failed=1; done
  return "$failed"
}

# Both programs declare that they take long paths (the window's script checks
# its own).
x86_64-w64-mingw32-gcc-posix -municode -o "$work/print_manifest.exe" "$here/print_manifest.c"
wine "$work/print_manifest.exe" "$(winpath "$exe")" >"$work/manifest" 2>/dev/null
check "the manifest declares the program long-path aware" \
  grep -q '<longPathAware[^>]*>true</longPathAware>' "$work/manifest"

# One game for each program, and a folder whose name is not ASCII.
for side in w l; do
  mkdir -p "$work/$side/Spiel-Käse"
  "$make_game" "$work/$side/Spiel-Käse/EU2.exe"
  printf '%s\r\n' 'Smoke settings' 'AllowMerchants;trade;2' 'AllowArtillery;land;12' \
    'AllowShipyard;naval;5' 'AllowGovernors;infra;6' >"$work/$side/Spiel-Käse/smoke.ksr"
done
cp "$work/w/Spiel-Käse/EU2.exe" "$work/original.exe"
wgame=$work/w/Spiel-Käse
lgame=$work/l/Spiel-Käse

win "$wgame" --version
lin "$lgame" --version
check "--version as on Linux" same_output
check "--version exit 0" status_is 0

win "$wgame" export
lin "$lgame" export
check "export to standard output: the Linux bytes" same_output
win "$wgame" export -o exported.ksr
check "export -o FILE: the bytes of standard output" cmp -s "$wgame/exported.ksr" "$work/lin-out"

win "$wgame" show --format json
check "show --format json exit 0" status_is 0
check "show names the non-ASCII folder in UTF-8" grep -q 'Spiel-Käse' "$work/out"
win "$wgame" show
check "show's table names the non-ASCII folder in UTF-8" grep -qF 'Spiel-Käse\EU2.exe' "$work/out"

win "$wgame" apply smoke.ksr
lin "$lgame" apply smoke.ksr
check "apply exit 0" status_is 0
check "apply writes the bytes Linux writes" cmp -s "$wgame/EU2.exe" "$lgame/EU2.exe"
check "the backup is the untouched original" cmp -s "$wgame/EU2.backup.exe" "$work/original.exe"
check "apply names the non-ASCII folder in UTF-8" grep -qF 'Spiel-Käse\EU2.exe' "$work/out"
check "apply leaves no lock file" no_lock_file "$wgame"
cp "$lgame/EU2.exe" "$work/applied.exe"

win "$wgame" apply missing.ksr
lin "$lgame" apply missing.ksr
check "a missing settings file: the Linux exit status" same_status
win "$wgame" frobnicate
lin "$lgame" frobnicate
check "a usage error: the Linux exit status" same_status

win "$wgame" restore
check "restore exit 0" status_is 0
check "restore gives back the original" cmp -s "$wgame/EU2.exe" "$work/original.exe"
check "restore leaves no lock file" no_lock_file "$wgame"

cp "$work/original.exe" "$lgame/EU2.exe"
parallel_applies "$wgame/EU2.exe" "$lgame/EU2.exe"
check "applies at once all exit 0" [ $? -eq 0 ]
check "applies at once: every apply's change arrives" cmp -s "$wgame/EU2.exe" "$lgame/EU2.exe"
check "applies at once leave no lock file" no_lock_file "$wgame"
win "$wgame" restore

# Another program holding the game open, as the running game does, for longer
# than a virus scan would: the apply waits a few seconds, then is refused
# plainly, before the backup, and the game stays as it was.
cat >"$work/hold.c" <<'HOLD'
#include <stdio.h>
#include <windows.h>
int wmain(int argc, wchar_t** argv) {
  (void)argc;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  printf("holding\n");
  fflush(stdout);
  Sleep(300000);
  return 0;
}
HOLD
x86_64-w64-mingw32-gcc-posix -municode -o "$work/hold.exe" "$work/hold.c"
rm "$wgame/EU2.backup.exe"
(cd "$wgame" && exec wine "$work/hold.exe" EU2.exe >"$work/hold.out") &
holder=$!
wait_for 120 grep -q holding "$work/hold.out"
win "$wgame" apply smoke.ksr
check "a game held open: exit 5" status_is 5
check "a game held open: told to close the game" grep -q "close the game first" "$work/err"
check "a game held open stays as it was" cmp -s "$wgame/EU2.exe" "$work/original.exe"
check "a game held open gets no backup" test ! -e "$wgame/EU2.backup.exe"
# Ends the holder with every other Windows process of this prefix (none runs).
wineserver -k
wait "$holder" 2>/dev/null

# A game the system keeps from every change (immutable): Windows refuses to
# open it for writing, and the apply says so before it makes a backup.
if chattr +i "$wgame/EU2.exe" 2>/dev/null; then
  win "$wgame" apply smoke.ksr
  check "an immutable game: exit 4" status_is 4
  check "an immutable game: told that it cannot be changed" \
    grep -qF 'may not change or replace the file' "$work/err"
  check "an immutable game gets no backup" test ! -e "$wgame/EU2.backup.exe"
  chattr -i "$wgame/EU2.exe"
  check "an immutable game stays as it was" cmp -s "$wgame/EU2.exe" "$work/original.exe"
else
  echo "wine-smoke: the immutable game skipped: chattr needs root and a file system that has it"
fi

# An apply killed while it holds the folder's lock: the system deletes the
# lock file with the killed process's handles, and the next apply goes
# through. The game is large, so that an apply is found inside the lock and
# stopped there; one that ends before that is started again.
state() { ps -o stat= -p "$1" | cut -c1; }
running() { [ -n "$(state "$1")" ] && [ "$(state "$1")" != Z ]; }
killed=$work/killed
mkdir -p "$killed"
"$make_game" "$work/large.exe" 300000000
caught=no
for attempt in 1 2 3 4 5; do
  cp "$work/large.exe" "$killed/EU2.exe"
  rm -f "$killed/EU2.backup.exe"
  (cd "$work" && exec wine "$exe" apply -g "$(winpath "$killed/EU2.exe")" \
    "$(winpath "$work/runs/run0.ksr")" >/dev/null 2>&1) &
  apply=$!
  while running "$apply" && no_lock_file "$killed"; do sleep 0.01; done
  kill -STOP "$apply" 2>/dev/null
  [ "$(state "$apply")" = T ] && ! no_lock_file "$killed" && caught=yes
  kill -KILL "$apply" 2>/dev/null
  wait "$apply" 2>/dev/null
  [ "$caught" = yes ] && break
done
check "an apply is stopped while it holds the lock" [ "$caught" = yes ]
check "a killed apply leaves no lock file" wait_for 60 no_lock_file "$killed"
win_game "$killed/EU2.exe" apply "$(winpath "$work/runs/run1.ksr")"
check "after a killed apply, the next apply goes through" status_is 0
check "after a killed apply, the next one leaves no lock file" no_lock_file "$killed"
rm -rf "$killed" "$work/large.exe"

# A game folder whose full path is past the 260 characters of plain Windows
# calls: apply, restore and applies at once work there as anywhere.
deep=$work/w
ldeep=$work/l
for i in 1 2 3 4 5 6; do
  deep=$deep/Spielordner-mit-einem-recht-langen-Namen-Nummer-$i
  ldeep=$ldeep/Spielordner-mit-einem-recht-langen-Namen-Nummer-$i
done
mkdir -p "$deep" "$ldeep"
check "the deep folder's Windows path is past 260 characters" [ "$(winpath "$deep" | wc -c)" -gt 260 ]
cp "$work/original.exe" "$deep/EU2.exe"
cp "$work/original.exe" "$ldeep/EU2.exe"
win_game "$deep/EU2.exe" apply "$(winpath "$wgame/smoke.ksr")"
check "a deep folder: apply exit 0" status_is 0
check "a deep folder: apply writes the bytes Linux writes" cmp -s "$deep/EU2.exe" "$work/applied.exe"
check "a deep folder: the backup is the untouched original" \
  cmp -s "$deep/EU2.backup.exe" "$work/original.exe"
check "a deep folder: apply leaves no lock file" no_lock_file "$deep"
win_game "$deep/EU2.exe" restore
check "a deep folder: restore exit 0" status_is 0
check "a deep folder: restore gives back the original" cmp -s "$deep/EU2.exe" "$work/original.exe"
parallel_applies "$deep/EU2.exe" "$ldeep/EU2.exe"
check "a deep folder: applies at once all exit 0" [ $? -eq 0 ]
check "a deep folder: every apply's change arrives" cmp -s "$deep/EU2.exe" "$ldeep/EU2.exe"
check "a deep folder: applies at once leave no lock file" no_lock_file "$deep"

# A game on a FAT file system, which has no hard links: the first apply makes
# the backup, a true copy, and a second one keeps it.
if [ "$(id -u)" = 0 ] && [ -c /dev/fuse ] && command -v fusefat >/dev/null &&
  command -v mkfs.vfat >/dev/null; then
  mkdir -p "$work/fat"
  truncate -s 64M "$work/fat.img"
  mkfs.vfat "$work/fat.img" >/dev/null
  fusefat -o rw+ "$work/fat.img" "$work/fat" >/dev/null 2>&1
  cp "$work/original.exe" "$work/fat/EU2.exe"
  win_game "$work/fat/EU2.exe" apply "$(winpath "$wgame/smoke.ksr")"
  check "FAT: the first apply exit 0" status_is 0
  check "FAT: the first apply writes the bytes Linux writes" \
    cmp -s "$work/fat/EU2.exe" "$work/applied.exe"
  check "FAT: the first apply makes the backup, the untouched original" \
    cmp -s "$work/fat/EU2.backup.exe" "$work/original.exe"
  win_game "$work/fat/EU2.exe" apply "$(winpath "$work/runs/run0.ksr")"
  check "FAT: a second apply exit 0" status_is 0
  check "FAT: a second apply keeps the backup" cmp -s "$work/fat/EU2.backup.exe" "$work/original.exe"
  check "FAT: no lock file" no_lock_file "$work/fat"
  fusermount -u "$work/fat"
else
  echo "wine-smoke: FAT skipped: it needs root, /dev/fuse, fusefat and mkfs.vfat (dosfstools)"
fi

report wine-smoke

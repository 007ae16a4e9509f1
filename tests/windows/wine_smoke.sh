#!/usr/bin/env bash
# A short proof that orvandel-cli.exe works under Wine: it gives the same
# output bytes, exit statuses and written game as the Linux orvandel-cli on
# generated games. Uses its own Wine prefix and removes it.
# Usage: wine_smoke.sh ORVANDEL_CLI_EXE LINUX_ORVANDEL_CLI MAKE_SAMPLE_GAME
set -uo pipefail

exe=$(realpath "$1")
linux_cli=$(realpath "$2")
make_game=$(realpath "$3")

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
wineboot --init >/dev/null 2>&1

failed=0
passed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what" >&2
  fi
}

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
same_output() { cmp -s "$work/out" "$work/lin-out"; }
same_status() { [ "$(cat "$work/status")" = "$(cat "$work/lin-status")" ]; }
status_is() { [ "$(cat "$work/status")" = "$1" ]; }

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

win "$wgame" apply smoke.ksr
lin "$lgame" apply smoke.ksr
check "apply exit 0" status_is 0
check "apply writes the bytes Linux writes" cmp -s "$wgame/EU2.exe" "$lgame/EU2.exe"
check "the backup is the untouched original" cmp -s "$wgame/EU2.backup.exe" "$work/original.exe"

win "$wgame" apply missing.ksr
lin "$lgame" apply missing.ksr
check "a missing settings file: the Linux exit status" same_status
win "$wgame" frobnicate
lin "$lgame" frobnicate
check "a usage error: the Linux exit status" same_status

win "$wgame" restore
check "restore exit 0" status_is 0
check "restore gives back the original" cmp -s "$wgame/EU2.exe" "$work/original.exe"

# Another program holding the game open, as the running game does: the
# apply is refused plainly, before the backup, and the game stays as it was.
cat >"$work/hold.c" <<'HOLD'
#include <windows.h>
int wmain(int argc, wchar_t** argv) {
  (void)argc;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                            OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return 1;
  Sleep(15000);
  return 0;
}
HOLD
x86_64-w64-mingw32-gcc-posix -municode -o "$work/hold.exe" "$work/hold.c"
rm "$wgame/EU2.backup.exe"
(cd "$wgame" && wine "$work/hold.exe" EU2.exe) &
holder=$!
sleep 3
win "$wgame" apply smoke.ksr
check "a game held open: exit 4" status_is 4
check "a game held open: told to close the game" grep -q "close the game first" "$work/err"
check "a game held open stays as it was" cmp -s "$wgame/EU2.exe" "$work/original.exe"
check "a game held open gets no backup" test ! -e "$wgame/EU2.backup.exe"
wait "$holder"

echo "wine-smoke: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

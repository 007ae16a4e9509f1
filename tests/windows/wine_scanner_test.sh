#!/usr/bin/env bash
# Both programs under Wine beside a stand-in for a virus scanner (hold_file.exe),
# which holds the game, or each new file in the game folder, open for a while
# without letting others change it: first and later applies, restores and the
# window's first silent run, its backup notice answered with a key, wait such
# holds out and succeed, writing the bytes the Linux orvandel-cli writes; a
# hold past the wait is told with exit 5, the game as it was and no file of
# ours left behind. Uses its own Wine prefix, and a private X screen for the
# window.
# Usage: wine_scanner_test.sh ORVANDEL_CLI_EXE ORVANDEL_EXE HOLD_FILE_EXE \
#          LINUX_ORVANDEL_CLI MAKE_SAMPLE_GAME
set -uo pipefail

cli=$(realpath "$1")
window=$(realpath "$2")
holder=$(realpath "$3")
linux_cli=$(realpath "$4")
make_game=$(realpath "$5")
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d)
# shellcheck source=tests/windows/wine_common.sh
. "$here/wine_common.sh"
holder_run=
cleanup() {
  [ -n "$holder_run" ] && kill -KILL "$holder_run" 2>/dev/null
  wineserver -k 2>/dev/null
  stop_screen
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the scanner with the arguments that follow $1, and waits until it
# says the word $1: "holding" once it holds the file, "watching" once it
# watches the folder. What it says goes to $work/holder.out.
start_holder() {
  local word=$1
  shift
  : >"$work/holder.out"
  wine "$holder" "$@" >"$work/holder.out" 2>/dev/null &
  holder_run=$!
  wait_for 60 grep -q "^$word" "$work/holder.out"
}
stop_holder() {
  kill -KILL "$holder_run" 2>/dev/null
  wait "$holder_run" 2>/dev/null
  holder_run=
}
held_new_game() { grep -q '^holding \.EU2\.exe\.' "$work/holder.out"; }
released() { grep -q '^released' "$work/holder.out"; }
# Nothing of ours is left in the folder: no new file under its hidden name,
# no lock file.
nothing_left() { [ -z "$(cd "$1" && ls -A | grep -E '^\.|^orvandel\.lock$')" ]; }

# Runs orvandel-cli.exe's command $1 on the game in $game with the remaining
# arguments; its exit status goes to $work/status, its errors to $work/err.
# The programs run below the scanner's priority: a real scanner sees a new
# file before its writer goes on, and a busy machine should not let the
# writer rename its file before the stand-in has opened it.
cli_run() {
  local command=$1
  shift
  (cd "$work" && nice -n 10 wine "$cli" "$command" -g "$(winpath "$game/EU2.exe")" "$@" >/dev/null \
    2>"$work/err")
  echo $? >"$work/status"
}
status_is() { [ "$(cat "$work/status")" = "$1" ]; }

start_screen || exit 1
wineboot --init >/dev/null 2>&1

printf '%s\r\n' 'Scanner settings' 'AllowMerchants;trade;2' 'AllowArtillery;land;12' \
  'AllowShipyard;naval;5' 'AllowGovernors;infra;6' >"$work/scan.ksr"
# Large enough that writing its replacement takes longer than the watching
# scanner needs to open a new file, so that it gets in on the first try.
"$make_game" "$work/original.exe" $((48 << 20))
cp "$work/original.exe" "$work/applied.exe"
"$linux_cli" apply -g "$work/applied.exe" "$work/scan.ksr" >/dev/null 2>&1
rm -f "$work/applied.backup.exe"
check "the Linux apply changes the game" bash -c "! cmp -s '$work/original.exe' '$work/applied.exe'"

game=$work/game
mkdir -p "$game"
cp "$work/original.exe" "$game/EU2.exe"

# Whether the scanner held what case $1 meant it to hold ($2: game or new),
# told after try $3 of 3. The watching scanner opens a new file only some
# time after it appears, and a run may have renamed it by then, untouched:
# then the case is run again, and only a third miss fails it.
scanner_got_in() {
  local what=$1 hold=$2 try=$3
  if [ "$hold" = game ]; then
    check "$what: the hold ended during the run" released
  elif held_new_game; then
    check "$what: the scanner held the new game file" true
  elif [ "$try" -lt 3 ]; then
    echo "$what: the scanner missed the new game file, holding only:" \
      "$(sed -n 's/^holding //p' "$work/holder.out" | tr '\n' ' '); run again" >&2
    return 1
  else
    check "$what: the scanner held the new game file" false
  fi
}

# One run of orvandel-cli while the scanner holds the game ("game") or each
# new file in the game folder ("new") for $3 ms: the run succeeds, and the
# game then holds the bytes of $4, the backup the original.
# Usage: held_run WHAT game|new MILLISECONDS EXPECTED_GAME COMMAND [ARGUMENTS]
held_run() {
  local what=$1 hold=$2 milliseconds=$3 expected=$4 try
  shift 4
  # The game and backup as they are before the run, for a run again.
  rm -rf "$work/before"
  mkdir "$work/before"
  cp "$game"/EU2*.exe "$work/before/"
  for try in 1 2 3; do
    rm -f "$game"/EU2*.exe
    cp "$work/before"/* "$game/"
    if [ "$hold" = game ]; then
      start_holder holding "$(winpath "$game/EU2.exe")" "$milliseconds"
    else
      start_holder watching --new-in "$(winpath "$game")" "$milliseconds"
    fi
    check "$what: the scanner holds before the run" [ $? -eq 0 ]
    cli_run "$@"
    check "$what: exit 0" status_is 0
    [ "$(cat "$work/status")" = 0 ] || cat "$work/err" >&2
    stop_holder
    check "$what: the game as expected" cmp -s "$game/EU2.exe" "$expected"
    check "$what: the backup is the original" cmp -s "$game/EU2.backup.exe" "$work/original.exe"
    check "$what: nothing of ours left in the folder" nothing_left "$game"
    scanner_got_in "$what" "$hold" "$try" && break
  done
}

held_run "a first apply, the game held 1.5 s" game 1500 "$work/applied.exe" \
  apply "$(winpath "$work/scan.ksr")"
held_run "a restore, new files held 1 s" new 1000 "$work/original.exe" restore
held_run "a later apply, the game held 0.3 s" game 300 "$work/applied.exe" \
  apply "$(winpath "$work/scan.ksr")"
held_run "a restore, the game held 1 s" game 1000 "$work/original.exe" restore
rm "$game/EU2.backup.exe"
held_run "a first apply, new files held 1.5 s" new 1500 "$work/applied.exe" \
  apply "$(winpath "$work/scan.ksr")"
held_run "a restore, new files held 0.5 s" new 500 "$work/original.exe" restore
held_run "a later apply, new files held 0.8 s" new 800 "$work/applied.exe" \
  apply "$(winpath "$work/scan.ksr")"

# A hold past the wait, as the running game makes it: refused, nothing changed.
cp "$work/original.exe" "$game/EU2.exe"
rm "$game/EU2.backup.exe"
start_holder holding "$(winpath "$game/EU2.exe")" 20000
cli_run apply "$(winpath "$work/scan.ksr")"
check "a hold past the wait: exit 5" status_is 5
check "a hold past the wait: told to close the game" grep -q "close the game first" "$work/err"
check "a hold past the wait: the hold still on" bash -c "! grep -q '^released' '$work/holder.out'"
stop_holder
check "a hold past the wait: the game as it was" cmp -s "$game/EU2.exe" "$work/original.exe"
check "a hold past the wait: no backup" test ! -e "$game/EU2.backup.exe"
check "a hold past the wait: nothing of ours left in the folder" nothing_left "$game"

# The window's first silent run, beside the game, while the scanner holds the
# game ("game") or each new file in its folder ("new") for $3 ms. The backup
# notice comes up before anything is written; the game is held from then on,
# so that the backup and the replace that follow the answer meet the hold.
# Usage: held_window_run WHAT game|new MILLISECONDS
held_window_run() {
  local what=$1 hold=$2 milliseconds=$3 run status try lapsed=
  game=$work/window-$hold
  for try in 1 2 3; do
    rm -rf "$game"
    mkdir -p "$game"
    cp "$work/original.exe" "$game/EU2.exe"
    cp "$work/scan.ksr" "$game/default.ksr"
    cp "$window" "$game/orvandel.exe"
    if [ "$hold" = new ]; then
      start_holder watching --new-in "$(winpath "$game")" "$milliseconds"
      check "$what: the scanner watches before the run" [ $? -eq 0 ]
    fi
    (cd "$game" && timeout 120 nice -n 10 wine ./orvandel.exe -s >/dev/null 2>&1) &
    run=$!
    wait_for 60 notice_shown
    check "$what: the backup notice comes up" notice_shown
    if [ "$hold" = game ]; then
      start_holder holding "$(winpath "$game/EU2.exe")" "$milliseconds"
      check "$what: the scanner holds the game before the notice is answered" [ $? -eq 0 ]
    fi
    check "$what: no backup while the notice is up" test ! -e "$game/EU2.backup.exe"
    check "$what: the notice answered" answer_notice 60
    # A hold of the game that ended before the answer met nothing.
    [ "$hold" = new ] || ! released || [ "$try" -eq 3 ] || lapsed=yes
    wait "$run"
    status=$?
    check "$what: the silent run closes by itself with status 0" [ "$status" -eq 0 ]
    stop_holder
    check "$what: the bytes orvandel-cli writes" cmp -s "$game/EU2.exe" "$work/applied.exe"
    check "$what: the backup is the original" cmp -s "$game/EU2.backup.exe" "$work/original.exe"
    check "$what: nothing of ours left in the folder" nothing_left "$game"
    if [ "$lapsed" = yes ]; then
      echo "$what: the hold ended before the notice was answered; run again" >&2
      lapsed=
      continue
    fi
    scanner_got_in "$what" "$hold" "$try" && break
  done
}

held_window_run "the window, the game held 1.5 s" game 1500
held_window_run "the window, new files held 1.5 s" new 1500

report wine-scanner

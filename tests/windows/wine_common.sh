# shellcheck shell=bash
# Sourced by the Wine tests once they have made their temporary folder $work:
# the Wine prefix in it, the counted checks, waits on conditions, and for
# those that show the window (wine_window_smoke.sh, wine_scanner_test.sh) a
# private X screen with a window manager and the answer to the backup notice.

: "${work:?the test sets work to its temporary folder before it sources this}"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

failed=0
passed=0
# Runs the command after $1 and counts it as the check $1.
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
# Tells the counts under the test's name $1; fails if a check failed.
report() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.05
  done
}

# A Linux path as Windows programs under Wine name it.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# A private Xvfb screen on a display number it finds free, with openbox, for
# the window. Started before the first Windows program of the prefix: one
# started without a screen leaves the prefix none to show windows on. The
# server does not reset when its last client leaves (the check that it
# answers is one), which would refuse the window manager that comes next. A
# screen that does not come up is given two more tries before the test ends.
xvfb=
manager=
start_screen() {
  local try
  for try in 1 2 3; do
    screen_up && return 0
    echo "The private screen did not come up (try $try of 3):" >&2
    cat "$work/screen.log" >&2
    stop_screen
  done
  return 1
}
screen_up() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/screen.log" 2>&1 &
  xvfb=$!
  wait_for 30 grep -q '[0-9]' "$work/display" || return 1
  DISPLAY=:$(head -n 1 "$work/display")
  export DISPLAY
  wait_for 30 xdpyinfo >/dev/null 2>&1 || return 1
  openbox --sm-disable >>"$work/screen.log" 2>&1 &
  manager=$!
  wait_for 30 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
}
# Waits for both to end, so that neither outlives the test's folder.
stop_screen() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  manager=
  xvfb=
}

# The backup notice of a first run, while it is up.
notice() { xdotool search --onlyvisible --name '^Information$' 2>/dev/null | head -n 1; }
notice_shown() { [ -n "$(notice)" ]; }
notice_gone() { [ -z "$(notice)" ]; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# Answers the backup notice with Return, giving up after $1 seconds. Under
# Wine a key that comes before the box has taken the focus is lost, so the
# box is made the active window first, and the key is pressed again for as
# long as the box stays up.
answer_notice() {
  local end=$((SECONDS + $1)) box presses=0
  while box=$(notice) && [ -n "$box" ]; do
    [ "$SECONDS" -lt "$end" ] || return 1
    timeout 10 xdotool windowactivate --sync "$box" >/dev/null 2>&1
    if wait_for 5 is_active "$box"; then
      xdotool key --clearmodifiers Return
      presses=$((presses + 1))
      wait_for 3 notice_gone
    fi
  done
  # Told, so that a log shows how often a key is lost.
  [ "$presses" -le 1 ] || echo "The backup notice took $presses presses of Return." >&2
}

#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT end every mode cleanly and then by that same
# signal, as hosts expect (the shell sees 128+N): the window goes the
# ordinary way (its destruction posts the quit), the dialog ends as Cancel
# and writes nothing. A SIGHUP ignored from the start (nohup) stays
# ignored. Losing the X server ends quietly with 0.
. "$(dirname "$0")/lib.sh"
use_private_display

saver_windows_left() { xwininfo -root -tree 2>/dev/null | grep -cE '"(SaverWindow|SaverCover)"'; }
declare -A number=([TERM]=15 [HUP]=1 [INT]=2)

# A script's background jobs start with SIGINT ignored, which the saver
# keeps; a user's Ctrl+C reaches a saver started with it at its default.
cat >"$E2E_TMP/default-signals" <<EOF
#!$(command -v "${E2E_PYTHON:-python3}")
import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execv("$VORLASH_SAVER", ["$VORLASH_SAVER"] + sys.argv[1:])
EOF
chmod +x "$E2E_TMP/default-signals"
saver=$VORLASH_SAVER
VORLASH_SAVER=$E2E_TMP/default-signals

# expect_ended_by SIGNAL WHAT: ended by that signal, quietly, no window left.
expect_ended_by() {
  if wait_saver_exit 10 && [ "$SAVER_RC" = $((128 + number[$1])) ]; then
    pass "$2: ends by SIG$1 (exit status $SAVER_RC)"
  else
    fail "$2: exit status $SAVER_RC, not $((128 + number[$1]))"
  fi
  expect_quiet_stderr "$2"
  [ "$(saver_windows_left)" = 0 ] && pass "$2: no window left" || fail "$2: a window is left"
}

for signal in TERM HUP INT; do
  start_fullscreen_at 320 240 || continue
  kill -s "$signal" "$SAVER_PID"
  expect_ended_by "$signal" "/s on SIG$signal"
  grabs=$("$E2E_X_HELPER" grabs)
  [ "$grabs" = "keyboard free pointer free" ] && pass "/s on SIG$signal lets go of its grabs" \
    || fail "/s on SIG$signal left $grabs"
done

# A second signal ends it at once, whichever of the three: held stopped,
# the saver gets SIGHUP and then SIGTERM (pending signals come lowest
# number first); the clean end would end it by SIGHUP, the second kills it
# by SIGTERM first.
start_fullscreen_at 320 240 && {
  kill -s STOP "$SAVER_PID"
  kill -s TERM "$SAVER_PID"
  kill -s HUP "$SAVER_PID"
  kill -s CONT "$SAVER_PID"
  wait_saver_exit 10
  [ "$SAVER_RC" = 143 ] && pass "a second signal ends /s at once" \
    || fail "with a second signal /s ended with exit status $SAVER_RC"
}

start_parent 0 0 200 150 0
for signal in TERM HUP INT; do
  start_saver /p "$PARENT_ID"
  if wait_until 20 has_content "$PARENT_ID"; then
    kill -s "$signal" "$SAVER_PID"
    expect_ended_by "$signal" "/p on SIG$signal"
  else
    fail "/p did not draw"
    kill "$SAVER_PID" 2>/dev/null
  fi
done
end_parent

# Under nohup SIGHUP stays ignored; SIGTERM still ends it.
trap '' HUP
start_fullscreen_at 320 240 && {
  trap - HUP
  kill -s HUP "$SAVER_PID"
  frames_advance && pass "a SIGHUP ignored from the start stays ignored" \
    || fail "a SIGHUP ignored from the start ended the saver"
  kill -s TERM "$SAVER_PID"
  expect_ended_by TERM "/s under nohup, on SIGTERM"
}
trap - HUP

for signal in TERM HUP; do
  start_saver /c
  if wait_until 20 window_visible "Config dialog"; then
    kill -s "$signal" "$SAVER_PID"
    expect_ended_by "$signal" "/c on SIG$signal"
    leftovers=$(find "$XDG_CONFIG_HOME" -mindepth 1 | head -n1)
    [ -z "$leftovers" ] && pass "/c on SIG$signal writes nothing" || fail "/c on SIG$signal left $leftovers"
  else
    fail "/c: no dialog"
  fi
done
VORLASH_SAVER=$saver

# A server that stops reading while the connection stays open: the next
# write fails, and that must end the saver as a lost connection does, not
# kill it with SIGPIPE.
mkfifo "$E2E_TMP/proxy.in"
"${E2E_PYTHON:-python3}" "$(dirname "$0")/x_proxy.py" <"$E2E_TMP/proxy.in" >"$E2E_TMP/proxy.out" &
proxy_pid=$!
exec 5>"$E2E_TMP/proxy.in"
if wait_until 10 grep -q '^[0-9]' "$E2E_TMP/proxy.out"; then
  real_display=$DISPLAY
  export DISPLAY=":$(head -n1 "$E2E_TMP/proxy.out")"
  start_fullscreen_at 320 240 && {
    echo deaf >&5
    expect_exit_zero "/s when the server stops reading"
    expect_quiet_stderr "/s when the server stops reading"
  }
  export DISPLAY=$real_display
else
  fail "the proxy display did not start"
fi
exec 5>&-
wait "$proxy_pid"

# Last, as it takes the server down: a lost connection ends quietly too.
start_fullscreen_at 320 240 && {
  kill "$XVFB_PID"
  expect_exit_zero "/s when the X server goes"
  expect_quiet_stderr "/s when the X server goes"
}

finish

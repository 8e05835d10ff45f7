#!/usr/bin/env bash
# SIGTERM and SIGINT end every mode cleanly with exit code 0: the window
# goes the ordinary way (its destruction posts the quit), the dialog ends
# as Cancel and writes nothing. Losing the X server ends quietly too.
. "$(dirname "$0")/lib.sh"
use_private_display

for signal in TERM INT; do
  start_fullscreen_at 320 240 || continue
  kill -s "$signal" "$SAVER_PID"
  expect_exit_zero "/s on SIG$signal"
  expect_quiet_stderr "/s on SIG$signal"
done

start_parent 0 0 200 150 0
start_saver /p "$PARENT_ID"
if wait_until 20 has_content "$PARENT_ID"; then
  kill -s TERM "$SAVER_PID"
  expect_exit_zero "/p on SIGTERM"
  expect_quiet_stderr "/p on SIGTERM"
else
  fail "/p did not draw"
fi
end_parent

start_saver /c
if wait_until 20 window_visible "Config dialog"; then
  kill -s TERM "$SAVER_PID"
  expect_exit_zero "/c on SIGTERM"
  leftovers=$(find "$XDG_CONFIG_HOME" -mindepth 1 | head -n1)
  [ -z "$leftovers" ] && pass "/c on SIGTERM writes nothing" || fail "/c on SIGTERM left $leftovers"
else
  fail "/c: no dialog"
fi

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

#!/usr/bin/env bash
# The idle daemon of wlroots desktops starts the saver with its own command
# line, `swayidle timeout SECONDS 'vorlash-saver /s'`: the picture comes
# once the seat has been idle, and a key ends the saver.
. "$(dirname "$0")/compositor.sh"
start_sway

IDLE_PID=""
trap 'if [ -n "$IDLE_PID" ]; then kill "$IDLE_PID" 2>/dev/null; fi; end_compositor; e2e_cleanup' EXIT

# The saver this test's daemon started: its pid, or nothing (other tests
# may run savers of the same user on compositors of their own).
idle_saver_pid() {
  local pid
  for pid in $(pgrep -f -- "^$VORLASH_SAVER /s\$" 2>/dev/null); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$RUNTIME"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}
idle_saver_started() { [ -n "$(idle_saver_pid)" ]; }

cursor_to 320 240
as_user exec swayidle -w timeout 1 "$VORLASH_SAVER /s" >"$E2E_TMP/swayidle.log" 2>&1 &
IDLE_PID=$!
if wait_until 30 idle_saver_started && wait_until 20 whole_output_drawn HEADLESS-1; then
  pass "swayidle starts /s once the seat is idle, and it draws"
else
  fail "swayidle did not bring up the saver: $(cat "$E2E_TMP/swayidle.log")"
  finish
fi
started=$(idle_saver_pid)
# What lib.sh watches while frames advance.
SAVER_PID=$started
frames_advance HEADLESS-1 && pass "the saver stays while nothing happens" || fail "the saver ended by itself"
key a
if wait_until 10 eval '! kill -0 "$started" 2>/dev/null'; then
  pass "a key ends the saver that swayidle started"
else
  fail "the saver outlived the key"
fi

finish

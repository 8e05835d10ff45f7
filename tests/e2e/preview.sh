#!/usr/bin/env bash
# /p N under Xvfb: a child filling N's inside draws, ignores input,
# shows the arrow, and ends cleanly when N goes away.
. "$(dirname "$0")/lib.sh"
use_private_display

child_line() { xwininfo -tree -id "$PARENT_ID" 2>/dev/null | grep '"SaverWindow"'; }
child_of_parent() { child_line >/dev/null; }

# --- the parent is destroyed by its program ---
start_parent 40 30 320 240 3
start_saver /p "$PARENT_ID"
if wait_until 20 child_of_parent && wait_until 20 has_content "$PARENT_ID"; then
  pass "/p draws into the parent"
  # The inside, the 3-pixel border excluded.
  geometry=$(child_line | grep -o '[0-9]*x[0-9]*+[0-9-]*+[0-9-]*' | head -n1)
  [ "$geometry" = "320x240+0+0" ] && pass "/p child is 320x240 at 0,0" \
    || fail "/p child geometry $geometry"

  xdotool mousemove --sync 200 150
  opaque=$("$E2E_X_HELPER" cursor-opaque)
  [ "${opaque:-0}" -gt 0 ] && pass "/p shows the arrow" || fail "/p cursor is blank"
  xdotool mousemove --sync 60 50 key a key Escape click 1 click 3
  if frames_advance "$PARENT_ID"; then
    pass "/p ignores keys, buttons and movement"
  else
    fail "/p ended on input"
  fi

  echo destroy >&4
  expect_exit_zero "/p after its parent was destroyed"
  expect_quiet_stderr "/p after its parent was destroyed"
else
  fail "/p did not draw"
fi
end_parent

# --- the parent's program goes, and the server takes the window with it ---
start_parent 0 0 200 150 0
start_saver /p "$PARENT_ID"
if wait_until 20 child_of_parent && wait_until 20 has_content "$PARENT_ID"; then
  end_parent
  expect_exit_zero "/p after its parent's program ended"
  expect_quiet_stderr "/p after its parent's program ended"
else
  fail "/p did not draw"
  end_parent
fi

# --- no window ends quietly; a number that names none says so ---
for args in "/p" "/p:0" "/l abc"; do
  # shellcheck disable=SC2086
  start_saver $args
  expect_exit_zero "$args"
  expect_quiet_stderr "$args"
done
start_saver /p 999999
wait_saver_exit 10
[ "$SAVER_RC" = 1 ] && pass "/p 999999: exit code 1" || fail "/p 999999: exit code $SAVER_RC"
grep -q '^vorlash-saver: no window 0xf423f to draw into' "$E2E_TMP/saver.err" \
  && pass "/p 999999 says there is no such window" || fail "/p 999999 wrote '$(saver_stderr)'"

finish

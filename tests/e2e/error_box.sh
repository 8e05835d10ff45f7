#!/usr/bin/env bash
# A set-up failure shows the GTK box captioned "Error" with one OK button:
# here a server without GLX, so no visual fits the pixel-format request.
. "$(dirname "$0")/lib.sh"
use_private_display

start_saver /s
if wait_until 20 window_visible Error; then
  pass "/s without GLX shows the Error box"
  window_visible SaverWindow && fail "the saver window shows over the box"
  xdotool key Return
  expect_exit_zero "/s after OK in the Error box"
  expect_quiet_stderr "/s without GLX"
else
  fail "/s without GLX: no Error box"
  kill "$SAVER_PID" 2>/dev/null
fi

finish

#!/usr/bin/env bash
# The X screen-saver hack options of the real program under Xvfb:
# --window-id into a window the test made, the picture following a parent
# that is resized, --root with and without XSCREENSAVER_WINDOW, the bare
# environment window, --fps, and a window id that names no window (also
# with the standard descriptors closed).
here=$(dirname "$0")
. "$here/../e2e/lib.sh"
use_private_display

hex() { printf '0x%x' "$1"; }
child_line() { xwininfo -tree -id "$1" 2>/dev/null | grep '"SaverWindow"'; }
child_geometry() { child_line "$1" | grep -o '[0-9]*x[0-9]*+[0-9-]*+[0-9-]*' | head -n1; }
child_is() { [ "$(child_geometry "$1")" = "$2" ]; }
saver_windows_left() { xwininfo -root -tree 2>/dev/null | grep -c '"SaverWindow"'; }

# colours_in WINDOW WxH+X+Y: how many colours that part of the window holds.
colours_in() {
  import -window "$1" png:- 2>/dev/null | convert - -crop "$2" +repage -format '%k' info: 2>/dev/null
}
# A part of the picture is drawn when it holds many colours.
drawn_in() { local c; c=$(colours_in "$1" "$2"); [ -n "$c" ] && [ "$c" -gt 50 ]; }

expect_sigterm_ends_cleanly() {
  kill -TERM "$SAVER_PID"
  expect_exit_zero "$1 after SIGTERM"
  expect_quiet_stderr "$1"
}

# --- --window-id in hex: a child filling the parent's inside ---
start_parent 40 30 320 240 2
start_saver --window-id "$(hex "$PARENT_ID")"
if wait_until 20 child_is "$PARENT_ID" 320x240+0+0 && wait_until 20 has_content "$PARENT_ID"; then
  pass "--window-id $(hex "$PARENT_ID") draws into the parent's inside, 320x240, borders excluded"

  # --- the parent grows, then shrinks: the picture follows ---
  xdotool windowsize "$PARENT_ID" 480 360
  if wait_until 10 child_is "$PARENT_ID" 480x360+0+0 &&
      wait_until 10 drawn_in "$PARENT_ID" 160x120+320+240; then
    pass "a grown parent gets a child and a picture of its new size"
  else
    fail "after growing: child $(child_geometry "$PARENT_ID"), new corner $(colours_in "$PARENT_ID" 160x120+320+240) colours"
  fi
  value=$(best_symmetry "$PARENT_ID" 0.5) && pass "the grown picture is centred (symmetry $value)" \
    || fail "the grown picture is off centre (symmetry $value)"
  xdotool windowsize "$PARENT_ID" 200 300
  if wait_until 10 child_is "$PARENT_ID" 200x300+0+0; then
    value=$(best_symmetry "$PARENT_ID" 0.5) &&
      pass "a shrunk parent gets a centred picture of its size (symmetry $value)" \
      || fail "the shrunk picture is off centre (symmetry $value)"
  else
    fail "after shrinking: child $(child_geometry "$PARENT_ID")"
  fi
  echo destroy >&4
  expect_exit_zero "--window-id after its parent was destroyed"
  expect_quiet_stderr "--window-id"
else
  fail "--window-id did not draw into the parent (child $(child_geometry "$PARENT_ID"))"
  kill "$SAVER_PID" 2>/dev/null
fi
end_parent

# --- --root with XSCREENSAVER_WINDOW: draws there, input is the host's ---
start_parent 0 0 640 480 0
XSCREENSAVER_WINDOW=$(hex "$PARENT_ID") start_saver --root --fps
if wait_until 20 child_is "$PARENT_ID" 640x480+0+0 && wait_until 20 has_content "$PARENT_ID"; then
  pass "--root draws into XSCREENSAVER_WINDOW"
  xdotool mousemove --sync 600 400 key a key Escape click 1 click 3 mousemove --sync 10 10
  if frames_advance "$PARENT_ID"; then
    pass "--root ignores keys, buttons and movement"
  else
    fail "--root ended on input"
  fi
  # The frame rate: white text on a black box in the lower left corner
  # (8 pixels in, at twice the font's size on a window this wide).
  import -window "$PARENT_ID" "$E2E_TMP/fps.png"
  [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/fps.png" "$E2E_SCREENSHOTS/"
  white=$(convert "$E2E_TMP/fps.png" -crop 120x40+0+440 +repage -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
  box=$(convert "$E2E_TMP/fps.png" -format '%[hex:p{8,471}] %[hex:p{9,451}]' info: 2>/dev/null)
  if [ "${white:-0}" -gt 40 ] && [ "$box" = "000000 000000" ]; then
    pass "--fps draws its text on a black box in the lower left corner ($white white pixels)"
  else
    fail "--fps: $white white pixels, box corners $box"
  fi
  expect_sigterm_ends_cleanly "--root in XSCREENSAVER_WINDOW"
else
  fail "--root did not draw into XSCREENSAVER_WINDOW"
  kill "$SAVER_PID" 2>/dev/null
fi
end_parent

# --- no option, XSCREENSAVER_WINDOW in decimal, as xsecurelock passes it ---
start_parent 100 100 200 150 0
XSCREENSAVER_WINDOW=$PARENT_ID start_saver
if wait_until 20 child_is "$PARENT_ID" 200x150+0+0 && wait_until 20 has_content "$PARENT_ID"; then
  pass "no option draws into XSCREENSAVER_WINDOW"
  end_parent
  expect_exit_zero "the environment window after its program ended"
  expect_quiet_stderr "the environment window"
else
  fail "no option did not draw into XSCREENSAVER_WINDOW"
  kill "$SAVER_PID" 2>/dev/null
  end_parent
fi

# --- --root alone: the root window ---
start_saver -root
if wait_until 20 has_content root; then
  pass "-root draws on the root window"
  xdotool key a click 1 mousemove --sync 300 300
  frames_advance root && pass "-root ignores input" || fail "-root ended on input"
  expect_sigterm_ends_cleanly "-root"
else
  fail "-root drew nothing on the root window"
  kill "$SAVER_PID" 2>/dev/null
fi

# --- a window id that names no window ---
for args in "--window-id 0x7ffffff" "/p 0x7ffffff"; do
  # shellcheck disable=SC2086
  start_saver $args
  if wait_saver_exit 10 && [ "$SAVER_RC" = 1 ]; then
    pass "$args: exit code 1"
  else
    fail "$args: exit code $SAVER_RC"
  fi
  if grep -q '^vorlash-saver: .*0x7ffffff' "$E2E_TMP/saver.err"; then
    pass "$args: says so on standard error"
  else
    fail "$args: standard error: $(saver_stderr)"
  fi
  [ "$(saver_windows_left)" = 0 ] && pass "$args: no window left" || fail "$args: a window is left"
done

# --- started with its standard descriptors closed, as a daemon may ---
# Its message must not land in the X connection, which hung it at exit.
"$VORLASH_SAVER" --window-id 0x7ffffff <&- >&- 2>&- 4>&- &
SAVER_PID=$!
if wait_saver_exit 10 && [ "$SAVER_RC" = 1 ]; then
  pass "with standard input, output and error closed: exit code 1"
else
  fail "with standard input, output and error closed: exit code $SAVER_RC"
fi

finish

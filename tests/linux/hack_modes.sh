#!/usr/bin/env bash
# The X screen-saver hack options of the real program under Xvfb:
# --window-id into a window the test made, the picture following a parent
# that is resized, --root with and without XSCREENSAVER_WINDOW, the bare
# environment window, --fps, and a window id that names no window (also
# with the standard descriptors closed).
here=$(dirname "$0")
. "$here/../e2e/lib.sh"
: "${FPS_TEXT:?the overlay reader}"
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
# fps_rate_shown WINDOW: the overlay reads "N.N fps" with N from 1 to 60;
# what it read is left in FPS_SHOWN.
FPS_SHOWN=""
fps_rate_shown() {
  FPS_SHOWN=$(import -window "$1" -depth 8 ppm:- 2>/dev/null | "$FPS_TEXT")
  [[ $FPS_SHOWN =~ ^([0-9]+)\.[0-9]\ fps$ ]] && [ "${BASH_REMATCH[1]}" -ge 1 ] &&
    [ "${BASH_REMATCH[1]}" -le 60 ]
}
# A part of the picture is drawn when it holds many colours.
drawn_in() { local c; c=$(colours_in "$1" "$2"); [ -n "$c" ] && [ "$c" -gt 50 ]; }

# A host ends it with SIGTERM, and expects it to end by that signal.
expect_sigterm_ends_cleanly() {
  kill -TERM "$SAVER_PID"
  if wait_saver_exit 10 && [ "$SAVER_RC" = 143 ]; then
    pass "$1: ends by SIGTERM"
  else
    fail "$1 after SIGTERM: exit status $SAVER_RC"
  fi
  expect_quiet_stderr "$1"
}

# --- --window-id in hex: a child filling the parent's inside ---
start_parent 40 30 320 240 2
start_saver --window-id "$(hex "$PARENT_ID")"
if wait_until 20 child_is "$PARENT_ID" 320x240+0+0 && wait_until 20 has_content "$PARENT_ID"; then
  pass "--window-id $(hex "$PARENT_ID") draws into the parent's inside, 320x240, borders excluded"
  overlay=$(import -window "$PARENT_ID" -depth 8 ppm:- 2>/dev/null | "$FPS_TEXT")
  [ -z "$overlay" ] && pass "without --fps no frame rate is drawn" ||
    fail "without --fps the corner reads \"$overlay\""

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
# Wider than 480 and not as high, so that a frame rate laid out for the
# height instead of the width would come out at the wrong size.
start_parent 0 0 640 400 0
XSCREENSAVER_WINDOW=$(hex "$PARENT_ID") start_saver --root --fps
if wait_until 20 child_is "$PARENT_ID" 640x400+0+0 && wait_until 20 has_content "$PARENT_ID"; then
  pass "--root draws into XSCREENSAVER_WINDOW"
  value=$(best_symmetry "$PARENT_ID" 0.5) && pass "the picture is centred from the start (symmetry $value)" \
    || fail "the picture starts off centre (symmetry $value)"
  xdotool mousemove --sync 600 380 key a key Escape click 1 click 3 mousemove --sync 10 10
  if frames_advance "$PARENT_ID"; then
    pass "--root ignores keys, buttons and movement"
  else
    fail "--root ended on input"
  fi
  # The frame rate, read glyph by glyph where the overlay's layout puts it
  # for the window's width: white on black in the lower left corner, at
  # twice the font's size here. Once a second has been measured it is a
  # rate near the saver's 30 a second, never "-- fps" or 0.
  if wait_until 10 fps_rate_shown "$PARENT_ID"; then
    pass "--fps shows \"$FPS_SHOWN\" in the lower left corner"
  else
    fail "--fps: the corner reads \"$FPS_SHOWN\""
  fi
  [ -n "${E2E_SCREENSHOTS:-}" ] && import -window "$PARENT_ID" "$E2E_SCREENSHOTS/fps.png"
  # Resized, the picture and the rate both take the new size: the text
  # drops to single font pixels below 480 wide.
  xdotool windowsize "$PARENT_ID" 400 300
  if wait_until 10 child_is "$PARENT_ID" 400x300+0+0; then
    value=$(best_symmetry "$PARENT_ID" 0.5) && pass "with --fps a resized picture stays centred (symmetry $value)" \
      || fail "with --fps the resized picture is off centre (symmetry $value)"
    if wait_until 10 fps_rate_shown "$PARENT_ID"; then
      pass "--fps after the resize shows \"$FPS_SHOWN\" at the new size"
    else
      fail "--fps after the resize: the corner reads \"$FPS_SHOWN\""
    fi
  else
    fail "with --fps the child did not follow the resize: $(child_geometry "$PARENT_ID")"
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

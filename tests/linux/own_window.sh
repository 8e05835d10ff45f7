#!/usr/bin/env bash
# --window under Xvfb, as XScreenSaver's hacks open one: an ordinary
# top-level of the size and place asked for, showing the moving picture and
# following its size, ended with exit code 0 by the window manager's close
# and by the keys the hacks quit on (q, Q, Esc, Ctrl+C), and by nothing
# else. -delay sets the rate it paces toward. Then hack options that name no
# Windows switch: -sync -root draws on the root window and is no /s.
here=$(dirname "$0")
. "$here/../e2e/lib.sh"
: "${FPS_TEXT:?the overlay reader}"
use_private_display

own_window() { xdotool search --pid "$SAVER_PID" --name '^Vorlash Saver$' 2>/dev/null | head -n1; }
own_window_up() { [ -n "$(own_window)" ]; }
# geometry_of WINDOW: WxH+X+Y, the position on the screen.
geometry_of() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $4 }
    /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { printf "%sx%s+%s+%s", w, h, x, y }'
}
child_geometry() {
  xwininfo -tree -id "$1" 2>/dev/null | grep '"SaverWindow"' |
    grep -o '[0-9]*x[0-9]*+[0-9-]*+[0-9-]*' | head -n1
}
saver_windows_left() { xwininfo -root -tree 2>/dev/null | grep -cE '"(Vorlash Saver|SaverWindow)"'; }
colours_in() {
  import -window "$1" png:- 2>/dev/null | convert - -crop "$2" +repage -format '%k' info: 2>/dev/null
}
drawn_in() { local c; c=$(colours_in "$1" "$2"); [ -n "$c" ] && [ "$c" -gt 50 ]; }

# start_own_window WHAT ARGS...: starts the saver with ARGS and waits for
# its window and a moving picture in it; sets WINDOW.
WINDOW=""
start_own_window() {
  local what=$1
  shift
  start_saver "$@"
  if wait_until 20 own_window_up && WINDOW=$(own_window) && wait_until 20 has_content "$WINDOW" &&
      frames_advance "$WINDOW"; then
    return 0
  fi
  fail "$what: no window of its own with a moving picture; standard error: $(saver_stderr)"
  kill "$SAVER_PID" 2>/dev/null
  wait_saver_exit 10
  return 1
}

# expect_clean_end WHAT: exit code 0, nothing on standard error, no window left.
expect_clean_end() {
  expect_exit_zero "$1"
  expect_quiet_stderr "$1"
  [ "$(saver_windows_left)" = 0 ] && pass "$1: no window left" || fail "$1: a window is left"
}

# --- the size and place asked for, the picture, the window manager's close ---
if start_own_window "--window --geometry 320x240+30+40" --window --geometry 320x240+30+40; then
  [ "$(geometry_of "$WINDOW")" = 320x240+30+40 ] && pass "--geometry 320x240+30+40 is kept" \
    || fail "--geometry 320x240+30+40 gave $(geometry_of "$WINDOW")"
  [ "$(child_geometry "$WINDOW")" = 320x240+0+0 ] && pass "the picture fills the window" \
    || fail "the drawing window is $(child_geometry "$WINDOW")"
  xprop -id "$WINDOW" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW &&
    pass "the window offers the window manager's close" || fail "no WM_DELETE_WINDOW on the window"
  [ -n "${E2E_SCREENSHOTS:-}" ] && import -window "$WINDOW" "$E2E_SCREENSHOTS/own-window.png"
  # Resized as a window manager would: the picture follows.
  xdotool windowsize "$WINDOW" 480 360
  if wait_until 10 eval '[ "$(child_geometry "$WINDOW")" = 480x360+0+0 ]' &&
      wait_until 10 drawn_in "$WINDOW" 160x120+320+240; then
    pass "a resized window gets a picture of its new size"
  else
    fail "after the resize: drawing window $(child_geometry "$WINDOW")"
  fi
  # Keys other than the quit keys, and buttons, do not end it.
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null
  xdotool mousemove --sync 100 100 key a space click 1
  frames_advance "$WINDOW" && pass "other keys and buttons leave it running" \
    || fail "--window ended on a key or a button"
  "$E2E_X_HELPER" wm-close "$WINDOW"
  expect_clean_end "--window closed by the window manager"
fi

# --- the default size, a place from the far edges, the quit keys ---
for key in q Q Escape ctrl+c; do
  if [ "$key" = q ]; then
    start_own_window "-window" -window || continue
    [ "$(geometry_of "$WINDOW")" = 600x480+0+0 ] && pass "-window alone opens 600x480" \
      || fail "-window alone gave $(geometry_of "$WINDOW")"
  else
    start_own_window "--window -geometry 200x100-10-20" --window -geometry 200x100-10-20 || continue
    [ "$(geometry_of "$WINDOW")" = 200x100+430+360 ] && pass "-geometry 200x100-10-20 counts from the far edges" \
      || fail "-geometry 200x100-10-20 gave $(geometry_of "$WINDOW")"
  fi
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null
  xdotool key "$key"
  expect_clean_end "--window ended by $key"
done

# --- --delay sets the rate the pacing aims at: 10 a second, not 30 ---
# Read off the frame-rate overlay; a busy machine may only draw slower.
FPS_SHOWN=""
rate_at_most() {
  FPS_SHOWN=$(import -window "$WINDOW" -depth 8 ppm:- 2>/dev/null | "$FPS_TEXT")
  [[ $FPS_SHOWN =~ ^([0-9]+)\.[0-9]\ fps$ ]] && [ "${BASH_REMATCH[1]}" -le "$1" ]
}
if start_own_window "--window --fps -delay 100000" --window --fps -delay 100000; then
  wait_until 30 rate_at_most 12 && pass "-delay 100000 paces it to \"$FPS_SHOWN\"" \
    || fail "-delay 100000: the overlay reads \"$FPS_SHOWN\""
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null
  xdotool key q
  expect_clean_end "--window --fps -delay 100000"
fi

# --- -sync -root: the root window, input left alone, not /s ---
start_saver -sync -root
if wait_until 20 has_content root && frames_advance root; then
  pass "-sync -root draws on the root window"
  grabs=$("$E2E_X_HELPER" grabs)
  [ "$grabs" = "keyboard free pointer free" ] && pass "-sync -root takes no grab, as /s would" \
    || fail "-sync -root holds a grab: $grabs"
  xdotool key a click 1 mousemove --sync 300 300
  frames_advance root && pass "-sync -root ignores input" || fail "-sync -root ended on input"
  kill -TERM "$SAVER_PID"
  wait_saver_exit 10
  [ "$SAVER_RC" = 143 ] && pass "-sync -root ends by SIGTERM" || fail "-sync -root: exit code $SAVER_RC"
  expect_quiet_stderr "-sync -root"
else
  fail "-sync -root drew nothing on the root window; standard error: $(saver_stderr)"
  kill "$SAVER_PID" 2>/dev/null
  wait_saver_exit 10
fi

finish

#!/usr/bin/env bash
# /s on Weston, so that nothing hangs on sway's ways: on its headless
# backend (screenshots with weston-screenshooter) with both its renderers,
# the saver starts, draws and stays, and goes quietly with the compositor.
# The headless backend has no seat, so the key that closes the saver goes
# through Weston's X11 backend, whose seat takes its input from this
# script's X server (xdotool).
#
# Weston 10's pixman renderer shows EGL clients wrongly here (Mesa's own
# es2gears_wayland as a white square, the saver with yellow patches where
# it is brightest), its GL renderer shows them right, as sway does: with
# pixman the checks are that the saver covers the desktop, draws and stays.
. "$(dirname "$0")/compositor.sh"

# weston_shot FILE: what the headless output shows.
weston_shot() {
  rm -f "$SHOTS"/wayland-screenshot-*.png
  as_user sh -c "cd '$SHOTS' && exec weston-screenshooter" >/dev/null 2>&1 || return 1
  local made
  made=$(ls "$SHOTS"/wayland-screenshot-*.png 2>/dev/null | head -n1)
  [ -n "$made" ] && cp "$made" "$1"
}
pixels_hash() {
  weston_shot "$E2E_TMP/hash.png" && convert "$E2E_TMP/hash.png" rgb:- | md5sum | cut -d' ' -f1
}
# The picture over the whole output: many colours in each quarter, hardly
# a pixel of the desktop it covers left, and moving (a desktop that was
# still drawing itself when it was taken would pass the rest).
weston_drawn() {
  local quarter colours same moved
  weston_shot "$E2E_TMP/weston.png" && weston_shot "$E2E_TMP/weston2.png" || return 1
  same=$(compare -metric AE "$E2E_TMP/desktop.png" "$E2E_TMP/weston.png" null: 2>&1 >/dev/null)
  [ -n "$same" ] && [ "${same%%.*}" -gt $((640 * 480 * 9 / 10)) ] || return 1
  moved=$(compare -metric AE "$E2E_TMP/weston.png" "$E2E_TMP/weston2.png" null: 2>&1 >/dev/null)
  [ -n "$moved" ] && [ "${moved%%.*}" -gt 0 ] || return 1
  for quarter in 320x240+0+0 320x240+320+0 320x240+0+240 320x240+320+240; do
    colours=$(convert "$E2E_TMP/weston.png" -crop "$quarter" +repage -format '%k' info: 2>/dev/null)
    [ -n "$colours" ] && [ "$colours" -gt 20 ] || return 1
  done
}

# The desktop that the saver is to cover, once its shell has drawn it
# (the clock moves only once a minute).
desktop_settled() {
  weston_shot "$E2E_TMP/desktop.png" && weston_shot "$E2E_TMP/desktop2.png" &&
    [ "$(convert "$E2E_TMP/desktop.png" -format '%k' info:)" -gt 10 ] &&
    compare -metric AE "$E2E_TMP/desktop.png" "$E2E_TMP/desktop2.png" null: 2>/dev/null
}

for renderer in pixman gl; do
  start_weston --backend=headless-backend.so --use-"$renderer" --debug --width=640 --height=480
  wait_until 20 desktop_settled || fail "Weston ($renderer): its desktop did not come up"
  start_wl_saver -- /s
  if wait_until 20 weston_drawn; then
    pass "Weston ($renderer): /s draws over the whole output"
    [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/weston.png" "$E2E_SCREENSHOTS/weston-$renderer.png"
  else
    fail "Weston ($renderer): /s did not draw: $(saver_stderr)"
  fi
  kept=0
  for _ in 1 2 3; do frames_advance && kept=$((kept + 1)); done
  [ "$kept" = 3 ] && pass "Weston ($renderer): /s stays while nothing happens" \
    || fail "Weston ($renderer): /s stopped: $(saver_stderr)"
  kill -TERM "$COMPOSITOR_PID"
  expect_exit_zero "Weston ($renderer) ending under the saver"
  expect_quiet_stderr "Weston ($renderer) ending under the saver"
  end_compositor
done

# Weston in a window of the X server, taking its keys and pointer from it.
if [ -z "${DISPLAY:-}" ]; then
  fail "no X server for Weston's X11 backend"
  finish
fi
start_weston_x11() {
  WL_DISPLAY=""
  as_user exec env DISPLAY="$DISPLAY" weston --socket=vorlash-weston --backend=x11-backend.so \
    --use-pixman --width=640 --height=480 >"$E2E_TMP/compositor.log" 2>&1 &
  COMPOSITOR_PID=$!
  wait_until 20 test -S "$RUNTIME/vorlash-weston" || { fail "weston (X11) did not start"; finish; }
  WL_DISPLAY=vorlash-weston
  wait_until 20 as_user weston-info >/dev/null 2>&1
}
# From here on the screen is the X server's.
pixels_hash() { import -window root -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
colour_count() { import -window root png:- 2>/dev/null | convert - -format '%k' info: 2>/dev/null; }
weston_window() { xwininfo -root -tree 2>/dev/null | awk '/"Weston Compositor/ {print $1; exit}'; }
start_weston_x11
wait_until 20 eval '[ -n "$(weston_window)" ]' || { fail "no Weston window"; finish; }
# The pointer rests inside Weston's window, which has the X focus.
xdotool mousemove --sync 320 240
xdotool windowfocus --sync "$(weston_window)"
start_wl_saver -- /s
if wait_until 20 has_content root && frames_advance root; then
  pass "Weston (X11): /s draws and stays"
else
  fail "Weston (X11): /s did not draw: $(saver_stderr)"
fi
xdotool key a
expect_exit_zero "Weston (X11): key a"
expect_quiet_stderr "Weston (X11): closed by a key"
end_compositor

finish

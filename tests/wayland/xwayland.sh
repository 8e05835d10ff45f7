#!/usr/bin/env bash
# /s through XWayland on a headless sway, as an X11 program started by an
# idle daemon sees it: the compositor's X window manager moves the X focus
# as the saver's window comes up, which must not end it. It shows the
# picture, stays, and a key closes it.
. "$(dirname "$0")/compositor.sh"
SWAY_XWAYLAND=1 start_sway
[ -n "$XWAYLAND_DISPLAY" ] || { fail "sway started no XWayland"; finish; }

start_wl_saver -u WAYLAND_DISPLAY DISPLAY="$XWAYLAND_DISPLAY" -- /s
if wait_until 20 whole_output_drawn HEADLESS-1; then
  pass "/s through XWayland draws over the whole output"
else
  fail "/s through XWayland did not draw: $(saver_stderr)"
fi
kept=0
for _ in $(seq 10); do frames_advance HEADLESS-1 && kept=$((kept + 1)); done
[ "$kept" = 10 ] && pass "/s through XWayland stays while nothing happens" \
  || fail "/s through XWayland ended by itself: exit $(wait_saver_exit 1; echo "$SAVER_RC")"
# XWayland may drop the first key after a keyboard's new keymap, and each
# wtype brings one: a few keys, until the saver has gone.
for _ in 1 2 3 4 5; do
  saver_running || break
  key a
  wait_until 3 saver_stopped && break
done
expect_exit_zero "a key through XWayland"

finish

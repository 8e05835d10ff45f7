#!/usr/bin/env bash
# /s on a two-monitor Xvfb (two RandR monitors on one 1280x480 screen): the
# picture on the primary monitor, the other one black, and input over the
# other one closing the saver by the same rules.
. "$(dirname "$0")/../e2e/lib.sh"
use_private_display
"$E2E_X_HELPER" add-monitor SIDE 0 0 0 640 480
"$E2E_X_HELPER" add-monitor MAIN 1 640 0 640 480

colours_in() {
  import -window root png:- 2>/dev/null | convert - -crop "$1" +repage -format '%k' info: 2>/dev/null
}
side_black() {
  [ "$(import -window root png:- 2>/dev/null | convert - -crop 640x480+0+0 +repage \
    -format '%k %[hex:p{0,0}]' info: 2>/dev/null)" = "1 000000" ]
}
main_drawn() { local c; c=$(colours_in 640x480+640+0); [ -n "$c" ] && [ "$c" -gt 50 ]; }
covers_left() { xwininfo -root -tree 2>/dev/null | grep -c '"SaverCover"'; }

# The white root stands for the desktop that must not show.
for how in "button 1" "key" "move 51" "stay 50"; do
  start_fullscreen_at 300 240 || continue
  if wait_until 10 side_black && main_drawn; then
    [ -n "${E2E_SCREENSHOTS:-}" ] && import -window root "$E2E_SCREENSHOTS/two-monitors.png"
    pass "$how: the picture on the primary monitor, the other one black"
  else
    fail "$how: side monitor $(colours_in 640x480+0+0) colours, main $(colours_in 640x480+640+0)"
  fi
  case "$how" in
    "button 1") xdotool click 1 ;;
    key) xdotool key space ;;
    "move 51") xdotool mousemove --sync 351 240 ;;
    "stay 50")
      xdotool mousemove --sync 350 290
      frames_advance && pass "50 pixels over the side monitor: keeps running" \
        || fail "50 pixels over the side monitor: closed"
      xdotool click 3
      ;;
  esac
  expect_exit_zero "$how over the side monitor"
  expect_quiet_stderr "$how over the side monitor"
  [ "$(covers_left)" = 0 ] && pass "$how: the black cover went with the saver" \
    || fail "$how: a black cover is left"
done

finish

#!/usr/bin/env bash
# /s on a headless sway with two outputs side by side: the picture on the
# output the compositor puts a new window on, the other one black with the
# cursor hidden, input over the black one closing the saver by the same
# rules, and the threshold counting across both from where the pointer
# first entered.
. "$(dirname "$0")/compositor.sh"
start_sway "output HEADLESS-2 resolution 640x480 position 640 0"
swaycmd create_output
wait_until 10 eval 'as_user swaymsg -t get_outputs | grep -q HEADLESS-2' || {
  fail "sway made no second output"
  finish
}

saver_windows() { as_user swaymsg -t get_tree 2>/dev/null | grep -c '"app_id": "vorlash-saver"'; }

# start_with_pointer_at X Y: the picture goes to the first output, which
# has the focus; the pointer may stand over the second one.
start_with_pointer_at() {
  swaycmd focus output HEADLESS-1
  cursor_to "$1" "$2"
  start_wl_saver -- /s
  if wait_until 20 whole_output_drawn HEADLESS-1 && wait_until 20 output_black HEADLESS-2; then
    return 0
  fi
  fail "/s did not draw on the first output and cover the second: $(saver_stderr)"
  return 1
}

for how in "button 1" "key" "move 51" "stay 50" "across 50" "across 51"; do
  case "$how" in
    across*) start_with_pointer_at 620 240 || continue ;;
    *) start_with_pointer_at 900 240 || continue ;;
  esac
  [ "$(saver_windows)" = 2 ] && pass "$how: a picture and a black cover, the cursor hidden over it" \
    || fail "$how: $(saver_windows) saver windows"
  shot "$E2E_TMP/outputs.png" && [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/outputs.png" "$E2E_SCREENSHOTS/"
  case "$how" in
    "button 1") click button1 ;;
    key)
      # The compositor moves the keyboard focus onto the cover, which is
      # the saver's still; then the key reaches the cover.
      swaycmd focus output HEADLESS-2
      frames_advance HEADLESS-1 && pass "the focus going to the cover: keeps running" \
        || fail "the focus going to the cover: closed"
      key space
      ;;
    "move 51") cursor_to 951 240 ;;
    # From the picture onto the cover, measured as one move.
    "across 51") cursor_to 671 240 ;;
    "stay 50" | "across 50")
      if [ "$how" = "stay 50" ]; then cursor_to 950 290; else cursor_to 670 290; fi
      frames_advance HEADLESS-1 && pass "$how: keeps running" || fail "$how: closed"
      click button3
      ;;
  esac
  expect_exit_zero "$how over the second output"
  expect_quiet_stderr "$how over the second output"
  [ "$(saver_windows)" = 0 ] && pass "$how: the cover went with the saver" \
    || fail "$how: a saver window is left"
done

finish

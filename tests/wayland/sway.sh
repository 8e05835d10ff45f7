#!/usr/bin/env bash
# /s on a headless sway with no X server at all: the picture on the whole
# output, kept while nothing happens, and the close on exactly the input
# that the host's rules name, as under X.
. "$(dirname "$0")/compositor.sh"
start_sway

start_native_at 320 240 && {
  shot "$E2E_TMP/sway.png" && [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/sway.png" "$E2E_SCREENSHOTS/"
  pass "/s draws over the whole output"
  # Seconds of frames, thirty new ones, and still running.
  kept=0
  for _ in $(seq 10); do frames_advance HEADLESS-1 && kept=$((kept + 1)); done
  [ "$kept" = 10 ] && pass "/s keeps the picture while nothing happens" \
    || fail "/s stopped drawing or ended: $(saver_stderr)"
  key a
  expect_exit_zero "key a"
  expect_quiet_stderr "/s closed by a key"
}

# The threshold counts from where the pointer was when the picture came.
threshold_cases=(
  "150 100  151 100"  # 50 right stays, 51 right closes
  "150 150  49 150"   # 50 right and 50 down stay, 51 left closes
  "100 50  100 49"    # 50 up stays, 51 up closes
)
for case in "${threshold_cases[@]}"; do
  read -r stayX stayY closeX closeY <<<"$case"
  start_native_at 100 100 || continue
  cursor_to "$stayX" "$stayY"
  frames_advance HEADLESS-1 && pass "pointer at $stayX,$stayY from 100,100: keeps running" \
    || fail "pointer at $stayX,$stayY from 100,100: closed"
  cursor_to "$closeX" "$closeY"
  expect_exit_zero "pointer at $closeX,$closeY from 100,100"
done

for button in button1 button2 button3; do
  start_native_at 320 240 || continue
  click "$button"
  expect_exit_zero "$button"
done

# The wheel and side buttons, and the system keys (Alt held, Alt itself,
# F10), keep it running, as under X; Escape then closes it.
for input in "click button4" "click button5" "click button8" "key F10" "key alt x" \
             "key Alt_L" "key alt F4"; do
  start_native_at 320 240 || continue
  # shellcheck disable=SC2086
  $input
  frames_advance HEADLESS-1 && pass "$input: keeps running" || fail "$input: closed"
  key Escape
  expect_exit_zero "Escape after $input"
done

# The compositor's own ways of taking the surface from the user: closing
# the window (xdg_toplevel.close) and moving the keyboard focus away.
for how in '[app_id="vorlash-saver"] kill' "workspace 2"; do
  start_native_at 320 240 || continue
  swaycmd "$how"
  expect_exit_zero "swaymsg $how"
  expect_quiet_stderr "swaymsg $how"
done

# A HiDPI output: the buffer has the output's real pixels (scale 2, so
# 640x480 pixels for a 320x240 place in the layout); and a new mode while
# it draws is followed at once.
swaycmd output HEADLESS-1 scale 2
cursor_to 100 100
start_wl_saver WAYLAND_DEBUG=1 -- /s
if wait_until 20 whole_output_drawn HEADLESS-1 &&
   grep -q 'set_buffer_scale(2)' "$E2E_TMP/saver.err" &&
   grep -q 'create_buffer(new id wl_buffer@[0-9]*, 0, 640, 480,' "$E2E_TMP/saver.err"; then
  pass "scale 2: a buffer of 640x480 pixels at scale 2"
else
  fail "scale 2: $(grep -E 'set_buffer_scale|create_buffer' "$E2E_TMP/saver.err" | head -n4)"
fi
swaycmd output HEADLESS-1 scale 1 resolution 800x600
if wait_until 20 grep -q 'create_buffer(new id wl_buffer@[0-9]*, 0, 800, 600,' "$E2E_TMP/saver.err" &&
   wait_until 20 whole_output_drawn HEADLESS-1 && frames_advance HEADLESS-1; then
  pass "a new mode: the picture follows it to 800x600"
  shot "$E2E_TMP/resized.png" && [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/resized.png" "$E2E_SCREENSHOTS/"
else
  fail "a new mode: $(grep -E 'configure|create_buffer' "$E2E_TMP/saver.err" | tail -n4)"
fi
key a
expect_exit_zero "key a after the new mode"

finish

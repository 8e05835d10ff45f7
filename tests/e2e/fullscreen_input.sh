#!/usr/bin/env bash
# /s under Xvfb: it draws, hides the cursor, and closes on exactly the input
# that the host's rules name, with exit code 0.
. "$(dirname "$0")/lib.sh"
use_private_display

# The threshold is 50 pixels from where the pointer stood at creation.
# Each case: a position that keeps the saver, then one that closes it.
threshold_cases=(
  "150 100  151 100"  # 50 right stays, 51 right closes
  "150 150  49 150"   # 50 right and 50 down stay, 51 left closes
  "100 50  100 49"    # 50 up stays, 51 up closes
)
for case in "${threshold_cases[@]}"; do
  read -r stayX stayY closeX closeY <<<"$case"
  start_fullscreen_at 100 100 || continue
  xdotool mousemove --sync "$stayX" "$stayY"
  if frames_advance; then
    pass "pointer at $stayX,$stayY from 100,100: keeps running"
  else
    fail "pointer at $stayX,$stayY from 100,100: closed"
  fi
  xdotool mousemove --sync "$closeX" "$closeY"
  expect_exit_zero "pointer at $closeX,$closeY from 100,100"
done

grabs_held() { [ "$("$E2E_X_HELPER" grabs)" = "keyboard held pointer held" ]; }

# hold_grabs both|keyboard|focus: another client holds the grabs (see
# x_helper hold-grabs), true once it does; released_grabs waits until it has
# let go; end_holding_grabs ends it either way.
hold_grabs() {
  rm -f "$E2E_TMP/hold.out"
  "$E2E_X_HELPER" hold-grabs "$1" >"$E2E_TMP/hold.out" &
  HOLD_PID=$!
  wait_until 10 grep -q '^held' "$E2E_TMP/hold.out" || {
    fail "the helper could not hold the grabs"
    return 1
  }
}
released_grabs() { wait_until 10 grep -q '^released' "$E2E_TMP/hold.out"; }
end_holding_grabs() {
  kill "$HOLD_PID" 2>/dev/null
  wait "$HOLD_PID" 2>/dev/null
}

# start_counting_grabs keyboard|server: every client's grabs of that kind
# are counted from now on (through fd 5) until grabs_counted [WINDOW] sets
# GRABS to how many there were, or only those of WINDOW's client (not in a
# subshell: it closes the count's input).
start_counting_grabs() {
  local kind=()
  [ "$1" = server ] && kind=(server)
  rm -f "$E2E_TMP/count.in" "$E2E_TMP/count.out"
  mkfifo "$E2E_TMP/count.in"
  "$E2E_X_HELPER" count-grabs "${kind[@]}" <"$E2E_TMP/count.in" >"$E2E_TMP/count.out" &
  COUNT_PID=$!
  exec 5>"$E2E_TMP/count.in"
  wait_until 10 grep -q '^recording' "$E2E_TMP/count.out"
}
grabs_counted() {
  [ -n "${1:-}" ] && echo "$1" >&5
  exec 5>&-
  wait "$COUNT_PID"
  GRABS=$(tail -n1 "$E2E_TMP/count.out")
}

# Drawing, the hidden cursor and the screen-saver window's name and size.
start_fullscreen_at 320 240 && {
  has_content && pass "/s draws" || fail "/s screenshot has no content"
  opaque=$("$E2E_X_HELPER" cursor-opaque)
  [ "$opaque" = 0 ] && pass "/s hides the cursor" || fail "/s cursor has $opaque opaque pixels"
  geometry=$(xwininfo -id "$(window_named SaverWindow)" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
  [ "$geometry" = 640x480 ] && pass "/s covers the screen" || fail "/s window is $geometry"
  # Without a window manager only a grab sends it the keyboard; it is made
  # once the first frame is up.
  wait_until 5 grabs_held && pass "/s holds the keyboard and the pointer" \
    || fail "/s grabs: $("$E2E_X_HELPER" grabs)"
  # Once had, the grabs are not asked for again with every frame.
  start_counting_grabs keyboard && frames_advance
  grabs_counted
  [ "$GRABS" = 0 ] && pass "/s grabs once, not for every frame" \
    || fail "/s asked for the keyboard $GRABS times over three frames"
  xdotool key a
  expect_exit_zero "key a"
  expect_quiet_stderr "/s closed by a key"
}

# While GL is set up on its window nobody may take the window away (Mesa's
# EGL crashes on a window that goes meanwhile): the server is grabbed for
# that, once, and not again while the saver draws.
if start_counting_grabs server && start_fullscreen_at 320 240; then
  frames_advance
  # The screenshots grab the server too; only the saver's grabs count.
  grabs_counted "$(window_named SaverWindow)"
  [ "$GRABS" = 1 ] && pass "/s grabs the server once, to set up GL" \
    || fail "/s grabbed the server $GRABS times"
  xdotool key a
  expect_exit_zero "key a after the server grab"
else
  grabs_counted
  fail "no count of the server grabs"
fi

# Grabs that another client holds as the saver comes up (a launcher's key
# binding, say) are tried for again, both or the keyboard alone: the helper
# lets go only once the saver's first try has met its grab.
for held in both keyboard; do
  if hold_grabs "$held" && start_fullscreen_at 320 240; then
    if released_grabs && wait_until 5 grabs_held; then
      pass "/s takes the keyboard and the pointer once another client lets go of $held"
    else
      fail "/s after another client's grab of $held: $(tr '\n' ' ' <"$E2E_TMP/hold.out")$("$E2E_X_HELPER" grabs)"
    fi
    xdotool key a
    expect_exit_zero "key a once the grabs came free"
  fi
  end_holding_grabs
done

# Grabs that do not come free while the saver tries for them: it runs on
# without them, with the keyboard focus, and still closes on the input that
# reaches its window once they do.
for input in "key a" "click 1" "mousemove --sync 420 240"; do
  if hold_grabs focus && start_fullscreen_at 320 240; then
    if released_grabs && frames_advance; then
      pass "/s runs on when the grabs stay taken"
    else
      fail "/s when the grabs stay taken: $(tr '\n' ' ' <"$E2E_TMP/hold.out")"
    fi
    # shellcheck disable=SC2086
    xdotool $input
    expect_exit_zero "$input without the grabs"
  fi
  end_holding_grabs
done

# A key given other symbols while the saver runs is read by its new first
# symbol: once "a" is F10, shifted "a", it keeps the saver running. F10 first
# makes the saver read the keyboard's mapping before it changes.
start_fullscreen_at 320 240 && {
  wait_until 5 grabs_held
  xdotool key F10
  code=$("$E2E_X_HELPER" keycode a)
  if [ -n "$code" ] && "$E2E_X_HELPER" remap "$code" F10 a && "$E2E_X_HELPER" press "$code"; then
    frames_advance && pass "a key remapped to F10: keeps running" \
      || fail "a key remapped to F10: closed"
  else
    fail "could not remap the key of a"
  fi
  [ -n "$code" ] && "$E2E_X_HELPER" remap "$code" a A
  xdotool key Escape
  expect_exit_zero "Escape after the remap"
}

# Losing the keyboard focus to another window is losing the activation,
# unless the saver's own grab keeps the keyboard: a focus that moves
# meanwhile (XWayland's window manager moves it as the saver comes up)
# takes no key from it.
start_parent 0 0 50 50 0
start_fullscreen_at 320 240 && {
  wait_until 5 grabs_held
  xdotool windowfocus "$PARENT_ID"
  frames_advance && pass "the focus moving while the saver holds the keyboard: keeps running" \
    || fail "the focus moving while the saver holds the keyboard: closed"
  xdotool key a
  expect_exit_zero "key a after the focus moved under the grab"
}
if hold_grabs focus && start_fullscreen_at 320 240; then
  released_grabs && frames_advance
  xdotool windowfocus "$PARENT_ID"
  expect_exit_zero "the focus going to another window without the grab"
fi
end_holding_grabs
end_parent

for button in 1 2 3; do
  start_fullscreen_at 320 240 || continue
  xdotool click "$button"
  expect_exit_zero "button $button"
done

# Wheel and side buttons, and keys that arrive as system keys, do not close;
# Alt+F4 and a window manager's close ask for the close that the saver
# refuses.
for input in "click 4" "click 5" "click 6" "click 7" "click 8" "click 9" \
             "key F10" "key alt+x" "key alt+F4" "wm-close"; do
  start_fullscreen_at 320 240 || continue
  if [ "$input" = wm-close ]; then
    "$E2E_X_HELPER" wm-close "$(window_named SaverWindow)"
  else
    # shellcheck disable=SC2086
    xdotool $input
  fi
  if frames_advance; then
    pass "$input: keeps running"
  else
    fail "$input: closed"
  fi
  xdotool key Escape
  expect_exit_zero "Escape after $input"
done

# Last, as it changes the server: with two monitors, /s covers the primary
# one only, and the threshold counts from the pointer there.
"$E2E_X_HELPER" add-monitor LEFT 0 0 0 320 480
"$E2E_X_HELPER" add-monitor RIGHT 1 320 40 300 400
start_fullscreen_at 400 200 && {
  geometry=$(xwininfo -id "$(window_named SaverWindow)" |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2}
         END{print w "x" h "+" x "+" y}')
  [ "$geometry" = "300x400+320+40" ] && pass "/s covers the primary monitor" \
    || fail "/s window is $geometry on a 300x400+320+40 primary monitor"
  xdotool mousemove --sync 450 250
  frames_advance && pass "50 right and down on the primary monitor: keeps running" \
    || fail "50 right and down on the primary monitor: closed"
  xdotool mousemove --sync 451 250
  expect_exit_zero "51 right on the primary monitor"
}

finish

#!/usr/bin/env bash
# Nobody can see it, so it draws nothing: a preview whose parent is
# unmapped, or was never shown, or whose top-level a window manager (twm)
# iconified, or that another window covers, and a --root or /s window under
# a cover, cost next to no CPU; shown again, they draw again.
# The CPU is compared with a wide margin: hidden, a fifth of what the same
# saver spent shown just before, at most.
# Needs what tests/e2e/lib.sh needs, and twm.
. "$(dirname "$0")/../e2e/lib.sh"
use_private_display

# The saver's CPU time so far, all its threads (llvmpipe's too), in ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$SAVER_PID/stat" 2>/dev/null || echo 0; }
# What it spends over the next three seconds.
cpu_over() {
  local before
  before=$(cpu_ticks)
  sleep 3
  echo $(($(cpu_ticks) - before))
}

# expect_cheap WHAT HIDDEN VISIBLE
expect_cheap() {
  if [ "$3" -ge 10 ] && [ $(($2 * 5)) -lt "$3" ]; then
    pass "$1: hidden it spends $2 ticks in 3 s, against $3 shown"
  else
    fail "$1: hidden it spends $2 ticks in 3 s, against $3 shown"
  fi
}

expect_drawing_again() {
  if frames_advance "$2"; then
    pass "$1: shown again, it draws"
  else
    fail "$1: shown again, no new frames; standard error: $(saver_stderr)"
  fi
}

# An override-redirect window over X Y W H, above everything; uncover takes
# it away. (Made after the saver started, which so holds no end of its pipe.)
COVER_PID=""
cover() {
  mkfifo "$E2E_TMP/cover.in"
  "$E2E_X_HELPER" parent "$@" 0 <"$E2E_TMP/cover.in" >"$E2E_TMP/cover.out" &
  COVER_PID=$!
  exec 6>"$E2E_TMP/cover.in"
  wait_until 10 grep -q '^[0-9]' "$E2E_TMP/cover.out" || fail "no cover window"
}
uncover() {
  exec 6>&-
  wait "$COVER_PID" 2>/dev/null
  rm -f "$E2E_TMP/cover.in" "$E2E_TMP/cover.out"
}

# expect_idle_while_hidden WHAT TARGET HIDE SHOW: the saver, drawing into
# TARGET, costs next to nothing after HIDE, and draws again after SHOW.
expect_idle_while_hidden() {
  local what=$1 target=$2 visible hidden
  if ! wait_until 20 has_content "$target" || ! frames_advance "$target"; then
    fail "$what: no picture to begin with; standard error: $(saver_stderr)"
    return
  fi
  visible=$(cpu_over)
  eval "$3"
  hidden=$(cpu_over)
  expect_cheap "$what" "$hidden" "$visible"
  eval "$4"
  expect_drawing_again "$what" "$target"
}

stop_saver() {
  kill "$SAVER_PID" 2>/dev/null
  wait_saver_exit 10 || fail "$1: the saver did not end"
}

# --- a preview whose parent is unmapped, or covered ---
start_parent 40 30 640 480 0
start_saver --root --window-id "$PARENT_ID"
expect_idle_while_hidden "the parent unmapped" "$PARENT_ID" \
  'xdotool windowunmap --sync "$PARENT_ID"' 'xdotool windowmap --sync "$PARENT_ID"'
expect_idle_while_hidden "the parent covered" "$PARENT_ID" \
  'cover 20 10 700 520' 'uncover'
# Covered in part it still shows.
cover 20 10 700 300
if frames_advance "$PARENT_ID"; then
  pass "half covered, it draws"
else
  fail "half covered, it stopped drawing"
fi
uncover
stop_saver "the preview"

end_parent

# --- a pane whose window is unmapped, as a settings program's preview ---
start_parent 40 30 640 480 0 inside
WINDOW_ID=$(sed -n 2p "$E2E_TMP/parent.out")
start_saver --root --window-id "$PARENT_ID"
expect_idle_while_hidden "the pane's window unmapped" "$PARENT_ID" \
  'xdotool windowunmap --sync "$WINDOW_ID"' 'xdotool windowmap --sync "$WINDOW_ID"'
stop_saver "the pane's preview"
end_parent
start_parent 40 30 640 480 0

# --- a parent that is not shown when the saver starts ---
xdotool windowunmap --sync "$PARENT_ID"
start_saver --window-id "$PARENT_ID"
saver_child() { xwininfo -tree -id "$PARENT_ID" 2>/dev/null | grep -q '"SaverWindow"'; }
if wait_until 20 saver_child; then
  cpu_over >/dev/null  # its start
  hidden=$(cpu_over)
  xdotool windowmap --sync "$PARENT_ID"
  expect_drawing_again "started under an unmapped parent" "$PARENT_ID"
  expect_cheap "started under an unmapped parent" "$hidden" "$(cpu_over)"
else
  fail "no saver window in the unmapped parent"
fi
stop_saver "started hidden"
end_parent

# --- --root and /s under a window over the whole screen ---
start_saver --root
expect_idle_while_hidden "--root covered" root 'cover 0 0 800 600' 'uncover'
stop_saver "--root"
start_saver /s
expect_idle_while_hidden "/s covered" root 'cover 0 0 800 600' 'uncover'
stop_saver "/s"

# --- iconified by a window manager ---
# A top-level drawn into first, then taken into a frame by a window manager
# that comes later (twm, with the fonts every X server has, placing windows
# where they ask), then iconified by it.
start_parent 40 30 640 480 0 managed
start_saver --root --window-id "$PARENT_ID"
wait_until 20 has_content "$PARENT_ID"
cat >"$E2E_TMP/twmrc" <<'EOF'
RandomPlacement
UsePPosition "on"
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
EOF
# (Not holding the parent's pipe, which ends the parent when closed.)
LC_ALL=C twm -f "$E2E_TMP/twmrc" >"$E2E_TMP/twm.log" 2>&1 4>&- &
TWM_PID=$!
framed() { ! xwininfo -children -id "$PARENT_ID" 2>/dev/null | grep -q 'Parent window id: .*(the root window)'; }
if wait_until 20 framed; then
  expect_idle_while_hidden "the top-level iconified" "$PARENT_ID" \
    'xdotool windowminimize --sync "$PARENT_ID"' 'xdotool windowmap --sync "$PARENT_ID"'
else
  fail "twm did not take the parent into a frame: $(cat "$E2E_TMP/twm.log")"
fi
stop_saver "iconified"
end_parent
kill "$TWM_PID" 2>/dev/null
wait "$TWM_PID" 2>/dev/null

finish

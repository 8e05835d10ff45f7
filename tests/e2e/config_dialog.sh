#!/usr/bin/env bash
# /c under Xvfb: the GTK dialog writes "UseMirrors" on OK (Enter) only, Esc
# leaves no trace, the keyboard reaches the check box in the dialog's tab
# order, the owner named on the command line (or the active window)
# becomes the dialog's owner, and a lost X server ends it quietly.
. "$(dirname "$0")/lib.sh"
use_private_display

dialog_visible() { window_visible "Config dialog"; }

# run_dialog ARGS -- KEYS...: opens the dialog, types the keys, waits for it
# to end. The dialog takes the focus itself (no window manager here).
run_dialog() {
  local args=()
  while [ "$1" != "--" ]; do args+=("$1"); shift; done
  shift
  start_saver "${args[@]}"
  if ! wait_until 20 dialog_visible; then
    fail "/c ${args[*]}: no dialog"
    return 1
  fi
  xdotool key --delay 50 "$@"
  expect_exit_zero "${args[*]} with $*"
}

written_value() { grep -o '"UseMirrors"=dword:[0-9a-f]*' "$(settings_file)" 2>/dev/null; }

# Esc, and the title bar's close, write nothing and create nothing.
run_dialog /c -- Escape
leftovers=$(find "$XDG_CONFIG_HOME" -mindepth 1 | head -n1)
[ -z "$leftovers" ] && pass "Esc creates nothing" || fail "Esc left $leftovers"

# Enter is OK: the box shows the default (checked) and is written as it is.
run_dialog /c -- Return
[ "$(written_value)" = '"UseMirrors"=dword:00000001' ] && pass "Enter writes 1" \
  || fail "Enter wrote '$(written_value)'"

# OK has the focus first; Tab leads on to the check box (GTK's order:
# the box, then Cancel and OK at the bottom).
run_dialog /c -- Tab space Return
[ "$(written_value)" = '"UseMirrors"=dword:00000000' ] && pass "Tab space Enter writes 0" \
  || fail "Tab space Enter wrote '$(written_value)'"

# The box now opens unchecked; Esc keeps the 0.
run_dialog /c -- Tab space Escape
[ "$(written_value)" = '"UseMirrors"=dword:00000000' ] && pass "Esc keeps the stored 0" \
  || fail "Esc changed the value to '$(written_value)'"

# The title bar's close is Cancel too.
start_saver /c
if wait_until 20 dialog_visible; then
  xdotool key --delay 50 Tab space
  "$E2E_X_HELPER" wm-close "$(xdotool search --name '^Config dialog$' | head -n1)"
  expect_exit_zero "/c closed by the window manager"
  [ "$(written_value)" = '"UseMirrors"=dword:00000000' ] && pass "the title bar's close keeps the 0" \
    || fail "the title bar's close changed the value to '$(written_value)'"
else
  fail "/c: no dialog"
fi

# The next full-screen saver reads the 0 and draws the discs once.
start_fullscreen_at 320 240 && {
  symmetry=$(symmetry_median)
  awk -v s="$symmetry" 'BEGIN { exit !(s < 0.3) }' && pass "UseMirrors 0: /s draws without mirrors ($symmetry)" \
    || fail "UseMirrors 0: the picture is point-symmetric ($symmetry)"
  xdotool key a
  expect_exit_zero "/s without mirrors"
}

# The box opens unchecked now; checking it writes 1, and /s mirrors again.
run_dialog /c -- Tab space Return
[ "$(written_value)" = '"UseMirrors"=dword:00000001' ] && pass "checking the box writes 1" \
  || fail "checking the box wrote '$(written_value)'"
start_fullscreen_at 320 240 && {
  symmetry=$(best_symmetry root 0.3) && pass "UseMirrors 1: /s draws mirrored ($symmetry)" \
    || fail "UseMirrors 1: the picture is not point-symmetric ($symmetry)"
  xdotool key a
  expect_exit_zero "/s with mirrors"
}

# A folder the saver may not write: OK says so in the dialog, which stays
# open; Esc then ends it with nothing stored. Root writes anywhere, so as
# root the saver runs as nobody.
readonly_home="$E2E_TMP/read-only"
mkdir -p "$readonly_home/vorlash-saver"
chmod 555 "$readonly_home/vorlash-saver" "$readonly_home"
as_other=()
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$E2E_TMP"
  as_other=(runuser -u nobody --)
fi
"${as_other[@]}" env XDG_CONFIG_HOME="$readonly_home" HOME="$readonly_home" "$VORLASH_SAVER" /c \
  >"$E2E_TMP/saver.out" 2>"$E2E_TMP/saver.err" 4>&- &
SAVER_PID=$!
# Nothing once the dialog is gone (xwininfo without an id would wait for a click).
dialog_height() {
  local id
  id=$(window_named "Config dialog")
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | awk '/Height:/{print $2}'
}
if wait_until 20 dialog_visible; then
  before=$(dialog_height)
  xdotool key Return
  taller() { [ "$(dialog_height)" -gt "$before" ] 2>/dev/null; }
  if wait_until 10 taller && dialog_visible && saver_running; then
    pass "a failed store shows in the dialog, which stays open ($before to $(dialog_height) pixels)"
    import -window "$(window_named "Config dialog")" "$E2E_TMP/store-failed.png" 2>/dev/null
    [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/store-failed.png" "$E2E_SCREENSHOTS/"
  else
    fail "after a failed store: dialog height $(dialog_height) (was $before), running: $(saver_running && echo yes)"
  fi
  xdotool key Escape
  expect_exit_zero "Esc after a failed store"
  [ -z "$(ls -A "$readonly_home/vorlash-saver")" ] && pass "nothing was stored" \
    || fail "the read-only folder holds $(ls -A "$readonly_home/vorlash-saver")"
else
  fail "/c in a read-only folder: no dialog"
fi

# The owner: the window named on the command line, else the active one; a
# number that names no window is ignored. The dialog keeps one size; alone
# it asks for the middle of the screen, and with an owner (there is no
# window manager here to put it over the owner) the middle of the owner.
transient_for() {
  xprop -id "$(window_named "Config dialog")" WM_TRANSIENT_FOR 2>/dev/null |
    grep -o '0x[0-9a-f]*' | head -n1
}
# area_of WINDOW: X Y W H on the screen.
area_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 }
    /Absolute upper-left Y/ { y = $4 } /Width/ { w = $2 } /Height/ { h = $2 } END { print x, y, w, h }'
}
placement() {  # [OWNER]: centred on the owner, or on the screen
  local id hints min max x y w h around_x around_y around_w around_h
  id=$(window_named "Config dialog")
  hints=$(xprop -id "$id" WM_NORMAL_HINTS 2>/dev/null)
  min=$(grep -o 'minimum size: .*' <<<"$hints" | cut -d: -f2)
  max=$(grep -o 'maximum size: .*' <<<"$hints" | cut -d: -f2)
  if [ -z "$min" ] || [ "$min" != "$max" ]; then
    echo "resizable (minimum$min, maximum${max:- none})"
    return
  fi
  read -r x y w h < <(area_of "$id")
  if [ -n "${1:-}" ]; then
    read -r around_x around_y around_w around_h < <(area_of "$1")
  else
    read -r around_w around_h < <(xwininfo -root | awk '/Width/ { w = $2 } /Height/ { h = $2 } END { print w, h }')
    around_x=0 around_y=0
  fi
  # Centred to within the pixel an odd difference leaves.
  local dx=$((2 * (x - around_x) + w - around_w)) dy=$((2 * (y - around_y) + h - around_h))
  if [ "$dx" -ge -1 ] && [ "$dx" -le 1 ] && [ "$dy" -ge -1 ] && [ "$dy" -le 1 ]; then
    echo "centred"
  else
    echo "at $x,$y (${w}x$h)"
  fi
}
check_owner() {  # "ARGS" EXPECTED_HEX_OR_EMPTY
  # shellcheck disable=SC2086  # the arguments are split on purpose
  start_saver $1
  if wait_until 20 dialog_visible; then
    owner=$(transient_for)
    [ "$owner" = "$2" ] && pass "$1: owner '${2:-none}'" || fail "$1: owner '$owner', not '${2:-none}'"
    place=$(placement "$2")
    [ "$place" = centred ] && pass "$1: one size, centred on ${2:-the screen}" \
      || fail "$1: $place, not centred on ${2:-the screen}"
    xdotool key Escape
    expect_exit_zero "$1"
  else
    fail "$1: no dialog"
  fi
}
start_parent 300 200 300 240 0
parent_hex=$(printf '0x%x' "$PARENT_ID")
check_owner "/c $PARENT_ID" "$parent_hex"
check_owner "/c:$PARENT_ID" "$parent_hex"
check_owner "/c 999999" ""
"$E2E_X_HELPER" set-active "$PARENT_ID"
check_owner "/c" "$parent_hex"
end_parent
# An owner in a corner: centred on it as far as the screen allows.
start_parent 0 0 60 40 0
start_saver /c "$PARENT_ID"
if wait_until 20 dialog_visible; then
  read -r x y w h < <(area_of "$(window_named "Config dialog")")
  [ "$x" = 0 ] && [ "$y" = 0 ] && pass "an owner in the corner keeps the dialog on the screen" \
    || fail "with an owner in the corner the dialog is at $x,$y"
  xdotool key Escape
  expect_exit_zero "/c $PARENT_ID in the corner"
else
  fail "/c $PARENT_ID in the corner: no dialog"
fi
end_parent

# Last, as it takes the server down: losing the X server while the dialog
# is up ends it quietly with 0, as the saver's own handlers do (GTK's would
# exit with 1).
start_saver /c
if wait_until 20 dialog_visible; then
  kill "$XVFB_PID"
  expect_exit_zero "/c when the X server goes"
  expect_quiet_stderr "/c when the X server goes"
else
  fail "/c before the X server goes: no dialog"
fi

finish

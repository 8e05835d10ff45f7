#!/usr/bin/env bash
# A server without GLX: the saver draws through EGL. Where EGL has no driver
# either, every mode that draws says so on standard error and ends with
# exit code 1 within seconds, leaving no window. Hosted runs never
# show a box; a standalone /s on a desktop shows it from a process of its
# own, so the saver still ends at once.
. "$(dirname "$0")/../e2e/lib.sh"
use_private_display
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION

# EGL draws without the server's GLX.
start_saver /s
expect_drawing "/s draws through EGL"

# The rest on a system whose EGL has no driver either (the EGL loader finds
# none): nothing can draw.
export __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent

MESSAGE="cannot find a suitable OpenGL visual"
hex() { printf '0x%x' "$1"; }
saver_windows_left() { xwininfo -root -tree 2>/dev/null | grep -cE '"(SaverWindow|SaverCover)"'; }

# expect_failure WHAT: exit 1 within 10 s, the message and a cause, no window.
expect_failure() {
  if wait_saver_exit 10 && [ "$SAVER_RC" = 1 ]; then
    pass "$1: exit code 1"
  else
    fail "$1: exit code $SAVER_RC"
  fi
  local first
  first=$(head -n1 "$E2E_TMP/saver.err")
  if [ "${first#"vorlash-saver: $MESSAGE ("}" != "$first" ] && [ "${first%)}" != "$first" ]; then
    pass "$1: the message and its cause on standard error"
  else
    fail "$1: standard error: $(saver_stderr)"
  fi
  [ "$(saver_windows_left)" = 0 ] && pass "$1: no window left" || fail "$1: a window is left"
}

# Outside a desktop session not even /s shows a box.
start_saver /s
expect_failure "/s"

# Hosted runs show none even on a desktop.
start_parent 10 10 200 150 1
for args in "--root" "--window-id $(hex "$PARENT_ID")" "/p $PARENT_ID" "env"; do
  if [ "$args" = env ]; then
    XDG_CURRENT_DESKTOP=e2e XSCREENSAVER_WINDOW=$(hex "$PARENT_ID") start_saver
  else
    # shellcheck disable=SC2086
    XDG_CURRENT_DESKTOP=e2e start_saver $args
  fi
  expect_failure "$args"
done
end_parent
window_visible Error && fail "a run that was not a standalone /s on a desktop showed a box"

# Standalone on a desktop: the box, and the saver gone without waiting on it.
XDG_CURRENT_DESKTOP=e2e start_saver /s
expect_failure "/s on a desktop"
if wait_until 20 window_visible Error; then
  pass "/s on a desktop shows the Error box after the saver has ended"
  xdotool key Return
  wait_until 10 eval '! window_visible Error' && pass "OK closes the box" \
    || fail "the box stays after OK"
else
  fail "/s on a desktop: no Error box"
fi

finish

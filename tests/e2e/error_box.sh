#!/usr/bin/env bash
# A set-up failure of a standalone /s on a desktop: the message and its
# cause on standard error in the Linux words, exit code 1 at once, and the
# GTK box captioned "Error" with one OK button and the system's own text,
# shown by a process of its own. Here a server
# without GLX on a system whose EGL has no driver (the EGL loader finds
# none), so no visual fits the pixel-format request.
. "$(dirname "$0")/lib.sh"
use_private_display
export __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent

XDG_CURRENT_DESKTOP=e2e start_saver /s
if wait_saver_exit 10 && [ "$SAVER_RC" = 1 ]; then
  pass "/s without GLX ends at once with exit code 1"
else
  fail "/s without GLX: exit code $SAVER_RC"
fi
grep -q '^vorlash-saver: cannot find a suitable OpenGL visual (the X server has no GLX extension)$' \
  "$E2E_TMP/saver.err" && pass "/s without GLX tells why on standard error" \
  || fail "/s without GLX wrote '$(saver_stderr)'"
if wait_until 20 window_visible Error; then
  pass "/s without GLX shows the Error box"
  window_visible SaverWindow && fail "the saver window shows with the box"
  box_pid=$(xdotool getwindowpid "$(window_named Error)" 2>/dev/null)
  # The box keeps the system's own words, which standard error puts the
  # Linux way.
  box_text=$(tr '\0' '\n' <"/proc/$box_pid/environ" 2>/dev/null | sed -n 's/^VORLASH_SAVER_ERROR_BOX_TEXT=//p')
  [ "$box_text" = "ChoosePixelFormat() failed:  Cannot find a suitable pixel format." ] &&
    pass "the box says \"$box_text\"" || fail "the box was given '$box_text'"
  xdotool key Return
  wait_until 10 eval '! window_visible Error' && pass "OK closes the box" \
    || fail "the box stays after OK"
  # Its process ends there, rather than going on as a saver of its own.
  if [ -n "$box_pid" ] && wait_until 10 eval '! kill -0 "$box_pid" 2>/dev/null'; then
    pass "the box's process ends with it"
  else
    fail "the box's process (${box_pid:-no pid}) is still there after OK"
  fi
else
  fail "/s without GLX: no Error box"
fi

# The box keeps none of the saver's output open: a caller that reads it
# through a pipe sees its end when the saver ends, box or no box.
if timeout 20 bash -c 'XDG_CURRENT_DESKTOP=e2e "$VORLASH_SAVER" /s 2>&1 | cat >/dev/null'; then
  pass "a pipe of the saver's output ends with the saver, while the box is up"
else
  fail "a pipe of the saver's output stayed open with the box"
fi
if wait_until 20 window_visible Error; then
  xdotool key Return
  wait_until 10 eval '! window_visible Error' || fail "the second box stays after OK"
else
  fail "the second /s showed no Error box"
fi

finish

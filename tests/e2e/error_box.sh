#!/usr/bin/env bash
# A set-up failure of a standalone /s on a desktop: the message and its
# cause on standard error, exit code 1 at once, and the GTK box captioned
# "Error" with one OK button shown by a process of its own. Here a server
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
grep -q '^vorlash-saver: ChoosePixelFormat() failed:  Cannot find a suitable pixel format. (the X server has no GLX extension)$' \
  "$E2E_TMP/saver.err" && pass "/s without GLX tells why on standard error" \
  || fail "/s without GLX wrote '$(saver_stderr)'"
if wait_until 20 window_visible Error; then
  pass "/s without GLX shows the Error box"
  window_visible SaverWindow && fail "the saver window shows with the box"
  xdotool key Return
  wait_until 10 eval '! window_visible Error' && pass "OK closes the box" \
    || fail "the box stays after OK"
else
  fail "/s without GLX: no Error box"
fi

finish

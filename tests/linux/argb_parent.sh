#!/usr/bin/env bash
# A preview in a parent of a depth-32 ARGB visual, as a compositing
# desktop's windows may be, is opaque through EGL and through GLX alike:
# read back through the parent with their alpha byte, its pixels are all
# 255, which a compositor shows as they are. No compositor is needed to see
# it: a child of the parent's own visual leaves GL's alpha in the parent's
# pixels; one without alpha is composited into them opaque.
. "$(dirname "$0")/../e2e/lib.sh"
use_private_display

start_parent 0 0 320 240 0 argb
for gl in EGL GLX; do
  if [ "$gl" = GLX ]; then
    # The EGL loader finds no driver: the saver takes GLX.
    __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent start_saver --root --window-id "$PARENT_ID"
  else
    start_saver --root --window-id "$PARENT_ID"
  fi
  if wait_until 20 has_content "$PARENT_ID" && frames_advance "$PARENT_ID"; then
    alpha=$("$E2E_X_HELPER" alpha "$PARENT_ID")
    if [ "$alpha" = "255 255" ]; then
      pass "$gl: the picture in the ARGB parent is opaque"
    else
      fail "$gl: the picture's alpha runs from ${alpha/ / to }"
    fi
  else
    fail "$gl: no picture in the ARGB parent; standard error: $(saver_stderr)"
  fi
  kill "$SAVER_PID" 2>/dev/null
  wait_saver_exit 10
done
end_parent

finish

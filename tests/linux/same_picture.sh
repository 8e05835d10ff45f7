#!/usr/bin/env bash
# Through EGL and through GLX the saver shows the same frames: with its
# clock stepped a thirtieth of a second per frame and its calendar fixed
# (the FIXED_CLOCK shim), /s is stopped at a frame, once drawing through
# EGL and once with EGL's drivers hidden so that it draws through GLX.
# The first frame (the only one drawn with depth testing on) and a later
# one must match to within two levels of 255 per channel: EGL gives the
# saver a config without a depth buffer, as asked, and llvmpipe then
# rounds a blend differently in a few pixels.
# Needs FIXED_CLOCK besides what tests/e2e/lib.sh needs.
. "$(dirname "$0")/../e2e/lib.sh"
: "${FIXED_CLOCK:?the preloaded shim}"
use_private_display

stopped() { [ "$(awk '{print $3}' "/proc/$SAVER_PID/stat" 2>/dev/null)" = T ]; }

# shot API FRAME: the screen at FRAME drawn through API, in $E2E_TMP.
shot() {
  if [ "$1" = glx ]; then
    __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent LD_PRELOAD=$FIXED_CLOCK \
      VORLASH_STOP_AT_SWAP=$2 start_saver /s
  else
    LD_PRELOAD=$FIXED_CLOCK VORLASH_STOP_AT_SWAP=$2 start_saver /s
  fi
  if ! wait_until 30 stopped; then
    fail "$1: /s did not reach frame $2: $(saver_stderr)"
    kill -KILL "$SAVER_PID" 2>/dev/null
    return 1
  fi
  import -window root "$E2E_TMP/$1-$2.png"
  # Each through its own driver: a failing EGL step falls back to GLX, which
  # would otherwise pass for EGL here.
  local maps
  maps=$(cat "/proc/$SAVER_PID/maps")
  if [ "$1" = egl ] && { ! grep -q libEGL_mesa <<<"$maps" || grep -q libGLX_mesa <<<"$maps"; }; then
    fail "frame $2: the saver did not draw through EGL"
  elif [ "$1" = glx ] && ! grep -q libGLX_mesa <<<"$maps"; then
    fail "frame $2: the saver did not draw through GLX"
  fi
  kill -KILL "$SAVER_PID" 2>/dev/null
  wait "$SAVER_PID" 2>/dev/null
  return 0
}

colours() { convert "$1" -format '%k' info:; }

for frame in 1 60; do
  shot egl "$frame" && shot glx "$frame" || continue
  # The backdrop's gradient alone holds a few hundred colours; its clouds,
  # the discs' photographs and the logo bring thousands.
  colours_seen=$(colours "$E2E_TMP/egl-$frame.png")
  [ "$colours_seen" -gt 1000 ] ||
    fail "frame $frame through EGL holds $colours_seen colours: are its images missing?"
  differing=$(compare -metric AE -fuzz 1% "$E2E_TMP/egl-$frame.png" "$E2E_TMP/glx-$frame.png" \
    null: 2>&1)
  if [ "$differing" = 0 ]; then
    pass "frame $frame is the same through EGL and GLX"
  else
    fail "frame $frame: $differing pixels differ by more than two levels between EGL and GLX"
  fi
done

finish

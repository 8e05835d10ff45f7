#!/usr/bin/env bash
# Compositors that cannot show the saver: without an X server that is a
# failure, told with its cause on standard error and exit code 1; with
# XWayland the saver falls back to X11 without a word.
. "$(dirname "$0")/compositor.sh"

# expect_failure WHAT WORDS: exit code 1, and standard error has the X11
# set-up failure and the Wayland cause, in which WORDS stand.
expect_failure() {
  if wait_saver_exit 20 && [ "$SAVER_RC" = 1 ]; then
    pass "$1: exit code 1"
  else
    fail "$1: exit code $SAVER_RC"
  fi
  if grep -q "cannot open the X display (DISPLAY is not set)" "$E2E_TMP/saver.err" &&
     grep -q "no Wayland surface either (.*$2" "$E2E_TMP/saver.err"; then
    pass "$1: both causes on standard error"
  else
    fail "$1: standard error: $(saver_stderr)"
  fi
}

# No EGL driver at all: the loader is told of none.
start_sway
start_wl_saver __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent -- /s
expect_failure "no EGL, no X server" "EGL"
end_compositor

# A compositor with another shell than xdg-shell.
start_weston --backend=headless-backend.so --use-pixman --shell=fullscreen-shell.so
start_wl_saver -- /s
expect_failure "no xdg_wm_base, no X server" "offers no xdg_wm_base"
end_compositor

# Nobody at the name, or no EGL: X11 through XWayland, saying nothing.
SWAY_XWAYLAND=1 start_sway
for how in "WAYLAND_DISPLAY=nobody-here" "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent"; do
  start_wl_saver "$how" DISPLAY="$XWAYLAND_DISPLAY" -- /s
  if wait_until 20 whole_output_drawn HEADLESS-1 && frames_advance HEADLESS-1; then
    pass "$how: /s draws through XWayland"
  else
    fail "$how: /s did not draw through XWayland: $(saver_stderr)"
  fi
  for _ in 1 2 3 4 5; do
    saver_running || break
    key a
    wait_until 3 saver_stopped && break
  done
  expect_exit_zero "$how: a key through XWayland"
  expect_quiet_stderr "$how: the fall-back to X11"
done

finish

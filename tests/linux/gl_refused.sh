#!/usr/bin/env bash
# A GL context that the driver will not create, or not make current (a
# preloaded shim refuses the step): the message and its cause on standard
# error, exit code 1, and no window left behind. Refused through EGL alone,
# the saver draws through GLX instead.
# Needs GL_REFUSAL (the shim) besides what tests/e2e/lib.sh needs.
. "$(dirname "$0")/../e2e/lib.sh"
: "${GL_REFUSAL:?the preloaded shim}"
use_private_display

saver_windows_left() { xwininfo -root -tree 2>/dev/null | grep -cE '"(SaverWindow|SaverCover)"'; }

start_parent 0 0 320 240 0
for step in create make-current; do
  for args in "--window-id $(printf 0x%x "$PARENT_ID")" "/s"; do
    # shellcheck disable=SC2086
    LD_PRELOAD=$GL_REFUSAL VORLASH_REFUSE=$step start_saver $args
    what="$args, the driver refusing to $step"
    if wait_saver_exit 10 && [ "$SAVER_RC" = 1 ]; then
      pass "$what: exit code 1"
    else
      fail "$what: exit code $SAVER_RC"
    fi
    if head -n1 "$E2E_TMP/saver.err" | grep -q '^vorlash-saver: .*context.* (.*)$'; then
      pass "$what: the message and its cause on standard error"
    else
      fail "$what: standard error: $(saver_stderr)"
    fi
    [ "$(saver_windows_left)" = 0 ] && pass "$what: no window left" || fail "$what: a window is left"
  done
done
end_parent

for step in egl-surface egl-create egl-make-current; do
  LD_PRELOAD=$GL_REFUSAL VORLASH_REFUSE=$step start_saver /s
  what="/s, EGL refusing its ${step#egl-} step"
  expect_drawing "$what: it draws through GLX"
  [ -s "$E2E_TMP/saver.err" ] && fail "$what: standard error: $(saver_stderr)" \
    || pass "$what: nothing on standard error"
done

finish

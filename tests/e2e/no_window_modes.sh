#!/usr/bin/env bash
# Modes that open no window end at once with exit code 0: unrecognised
# switches and the password change (no password libraries on Linux). Without
# a display, the saver and the dialog report on standard error instead.
. "$(dirname "$0")/lib.sh"
use_private_display

for args in "/x" "//s" "/" "-" "/a" "/a:5678"; do
  # shellcheck disable=SC2086
  start_saver $args
  expect_exit_zero "$args"
  expect_quiet_stderr "$args"
  [ -s "$E2E_TMP/saver.out" ] && fail "$args wrote to standard output"
done

# Without a display none of them even tries one: a window would need it.
for args in "/x" "//s" "/" "-" "/a"; do
  # shellcheck disable=SC2086
  DISPLAY= start_saver $args
  expect_exit_zero "$args without a display"
  expect_quiet_stderr "$args without a display"
done

# Without a display nothing can draw: the message and its cause on
# standard error, and exit code 1.
DISPLAY= start_saver /s
wait_saver_exit 10
[ "$SAVER_RC" = 1 ] && pass "/s without a display: exit code 1" \
  || fail "/s without a display: exit code $SAVER_RC"
expected="vorlash-saver: cannot open the X display (DISPLAY is not set)"
[ "$(saver_stderr)" = "$expected" ] && pass "/s without a display reports on standard error" \
  || fail "/s without a display wrote '$(saver_stderr)'"

# A display that no server answers is named, as X programs name it.
DISPLAY=:9999 start_saver --root
wait_saver_exit 10
[ "$SAVER_RC" = 1 ] && pass "--root on :9999: exit code 1" || fail "--root on :9999: exit code $SAVER_RC"
[ "$(saver_stderr)" = 'vorlash-saver: cannot open the X display ":9999"' ] &&
  pass "--root on :9999 names the display" || fail "--root on :9999 wrote '$(saver_stderr)'"

# The dialog without a display says so, and stores nothing.
DISPLAY= start_saver /c
wait_saver_exit 10
[ "$SAVER_RC" = 1 ] && pass "/c without a display: exit code 1" \
  || fail "/c without a display: exit code $SAVER_RC"
grep -q '^vorlash-saver: .*(DISPLAY is not set)$' "$E2E_TMP/saver.err" \
  && pass "/c without a display reports on standard error" \
  || fail "/c without a display wrote '$(saver_stderr)'"
[ -e "$(settings_file)" ] && fail "/c without a display wrote the settings"

finish

#!/usr/bin/env bash
# The compositor going away while the saver draws, by a crash or by its
# own end: the saver ends as it does when the X server goes, exit code 0
# and nothing said.
. "$(dirname "$0")/compositor.sh"

for signal in KILL TERM; do
  start_sway
  start_native_at 320 240 || { end_compositor; continue; }
  frames_advance HEADLESS-1
  kill -"$signal" "$COMPOSITOR_PID"
  expect_exit_zero "sway ended by SIG$signal"
  expect_quiet_stderr "sway ended by SIG$signal"
  end_compositor
done

finish

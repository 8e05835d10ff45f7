#!/usr/bin/env bash
# The unpacked package hosted by a real screen-saver daemon, run as an
# unprivileged user (XScreenSaver refuses root) on a private Xvfb.
#
# Usage: hosted.sh xscreensaver|xsecurelock
# Needs HOSTED_PROGRAM (the program inside the unpacked package) and what
# tests/e2e/lib.sh needs.
set -u
here=$(dirname "${BASH_SOURCE[0]}")
daemon=${1:?xscreensaver or xsecurelock}
: "${HOSTED_PROGRAM:?the program to host}"
VORLASH_SAVER=$HOSTED_PROGRAM
# shellcheck source=../e2e/lib.sh
source "$here/../e2e/lib.sh"

DAEMON_PID=""
hosted_cleanup() {
  if [ -n "$DAEMON_PID" ] && kill -0 "$DAEMON_PID" 2>/dev/null; then
    kill "$DAEMON_PID" 2>/dev/null
    wait_until 10 eval '! kill -0 "$DAEMON_PID" 2>/dev/null' || kill -KILL "$DAEMON_PID" 2>/dev/null
  fi
  e2e_cleanup
}
trap hosted_cleanup EXIT

# The user the daemon runs as: ourselves, or, as root, a system user made
# once for these tests (several test runs may ask at the same time).
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  user=vorlash-hosted
  (
    flock 9
    id -u "$user" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  ) 9>/run/lock/vorlash-hosted-user.lock
  id -u "$user" >/dev/null 2>&1 || { echo "could not make user $user" >&2; exit 1; }
  run_as=(runuser -u "$user" --)
  chmod 755 "$E2E_TMP"
fi

use_private_display
home="$E2E_TMP/daemon-home"
mkdir -p "$home/.config"
if [ ${#run_as[@]} -gt 0 ]; then chown -R "$user" "$home"; fi
# Test the program as the unprivileged user can reach it.
if ! "${run_as[@]}" test -x "$HOSTED_PROGRAM"; then
  echo "the daemon's user cannot run $HOSTED_PROGRAM" >&2
  exit 1
fi

# as_user COMMAND...: runs it as the daemon's user in a clean environment;
# `as_user exec ... &` makes $! the user's process itself.
as_user() {
  local how=()
  if [ "$1" = exec ]; then how=(exec); shift; fi
  "${how[@]}" "${run_as[@]}" env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" DISPLAY="$DISPLAY" \
    PATH=/usr/bin:/bin NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$@"
}

# The saver process the daemon started on this display: its pid, or
# nothing. Other tests may host the same program on displays of their own.
hosted_pid() {
  local pid
  for pid in $(pgrep -f -- "^$HOSTED_PROGRAM( |\$)" 2>/dev/null); do
    # XScreenSaver names the screen too (":5.0").
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxE "DISPLAY=$DISPLAY(\.[0-9]+)?"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}
hosted_running() { [ -n "$(hosted_pid)" ]; }
hosted_gone() { ! hosted_running; }

hosted_window() {
  local pid
  pid=$(hosted_pid) || return 1
  tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | sed -n 's/^XSCREENSAVER_WINDOW=//p'
}

# expect_started WHO: the saver runs within 20 s, in a window WHO made.
expect_started() {
  if wait_until 20 hosted_running; then
    pass "$1 starts the saver"
  else
    fail "$1 did not start the saver"
    cat "$E2E_TMP/daemon.log" >&2
    finish
  fi
  local window
  window=$(hosted_window)
  if [ -n "$window" ] && xwininfo -id "$window" >/dev/null 2>&1; then
    pass "the saver was handed $1's window $window"
  else
    fail "no window of $1 in XSCREENSAVER_WINDOW ('$window')"
  fi
}

# The picture: many colours on the screen, and it moves.
expect_picture() {
  if wait_until 30 has_content && frames_advance root; then
    pass "$1: the screen shows the picture, and it moves"
  else
    fail "$1: no moving picture on the screen"
    import -window root "$E2E_TMP/screen.png" 2>/dev/null
  fi
}

# frames_advance stops when SAVER_PID is not running; here the daemon
# started the saver, so watch that one.
saver_running() { hosted_running; }

case "$daemon" in
  xscreensaver)
    cat >"$home/.xscreensaver" <<EOF
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
mode:		one
selected:	0
programs:	$HOSTED_PROGRAM --root \\n\\

EOF
    if [ ${#run_as[@]} -gt 0 ]; then chown "$user" "$home/.xscreensaver"; fi
    as_user exec xscreensaver -no-splash -verbose >"$E2E_TMP/daemon.log" 2>&1 &
    DAEMON_PID=$!
    if ! wait_until 20 as_user xscreensaver-command -time >/dev/null 2>&1; then
      fail "the XScreenSaver daemon did not come up"
      cat "$E2E_TMP/daemon.log" >&2
      finish
    fi
    as_user xscreensaver-command -activate >/dev/null 2>&1
    expect_started "the XScreenSaver daemon"
    expect_picture "under XScreenSaver"
    import -window root "$E2E_TMP/hosted.png" 2>/dev/null
    [ -n "${HOSTED_SCREENSHOT:-}" ] && cp "$E2E_TMP/hosted.png" "$HOSTED_SCREENSHOT"

    as_user xscreensaver-command -deactivate >/dev/null 2>&1
    if wait_until 20 hosted_gone; then
      pass "deactivating ends the saver"
    else
      fail "the saver outlived the daemon's deactivation"
    fi
    # The daemon reports a hack that crashes or ends with a non-zero code.
    if grep -Eiq "abnormally|crashed|exited with status [1-9]|signal (6|11)" "$E2E_TMP/daemon.log"; then
      fail "the daemon saw the saver fail:"
      grep -Ei "abnormally|crashed|exited|signal" "$E2E_TMP/daemon.log" >&2
    else
      pass "the daemon saw no failure of the saver"
    fi
    as_user xscreensaver-command -exit >/dev/null 2>&1
    [ -n "${HOSTED_LOG:-}" ] && cp "$E2E_TMP/daemon.log" "$HOSTED_LOG"
    ;;

  xsecurelock)
    # No compositor on Xvfb: draw the saver straight into its window.
    as_user exec env XSECURELOCK_SAVER="$HOSTED_PROGRAM" XSECURELOCK_NO_COMPOSITE=1 \
      XSECURELOCK_SAVER_RESET_ON_AUTH_CLOSE=0 xsecurelock >"$E2E_TMP/daemon.log" 2>&1 &
    DAEMON_PID=$!
    expect_started xsecurelock
    expect_picture "under xsecurelock"
    # The locker ends its saver when it goes.
    kill "$DAEMON_PID" 2>/dev/null
    if wait_until 20 hosted_gone; then
      pass "the saver ends with xsecurelock"
    else
      fail "the saver outlived xsecurelock"
    fi
    ;;
  *)
    echo "unknown daemon $daemon" >&2
    exit 2
    ;;
esac

finish

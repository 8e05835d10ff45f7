#!/usr/bin/env bash
# The unpacked package hosted by a real screen-saver daemon or settings
# program, run as an unprivileged user (XScreenSaver refuses root) on a
# private Xvfb.
#
# Usage: hosted.sh xscreensaver|xscreensaver-settings|xsecurelock|mate
# Needs HOSTED_PROGRAM (the program inside the unpacked package) and what
# tests/e2e/lib.sh needs. HOSTED_SHOTS, when set, names a folder for the
# screenshots taken.
set -u
here=$(dirname "${BASH_SOURCE[0]}")
daemon=${1:?xscreensaver, xscreensaver-settings, xsecurelock or mate}
: "${HOSTED_PROGRAM:?the program to host}"

# MATE runs only programs that lie in the hack folders it knows, and reads
# the entries of its menu of screen savers where the package puts them. So
# the test lays the unpacked package over those folders, as if installed,
# in a mount namespace of its own that nothing else sees.
if [ "$daemon" = mate ] && [ -z "${HOSTED_INSTALLED:-}" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: laying the package over /usr needs root" >&2
    exit 77
  fi
  exec env HOSTED_INSTALLED=1 unshare --mount --propagation private -- bash "$0" "$@"
fi
VORLASH_SAVER=$HOSTED_PROGRAM
# shellcheck source=../e2e/lib.sh
source "$here/../e2e/lib.sh"

DAEMON_PID=""
SETTINGS_PID=""
BUS_PID=""
stop_pid() {
  local pid=$1
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    wait_until 10 eval '! kill -0 "$pid" 2>/dev/null' || kill -KILL "$pid" 2>/dev/null
  fi
}
hosted_cleanup() {
  stop_pid "$SETTINGS_PID"
  stop_pid "$DAEMON_PID"
  # The session bus ends with the one command it was run for.
  [ -n "$BUS_PID" ] && stop_pid "$(cat "$home/bus.pid" 2>/dev/null)"
  stop_pid "$BUS_PID"
  e2e_cleanup
}
trap hosted_cleanup EXIT

# The user the daemon runs as: ourselves, or, as root, the hosting user.
run_as=()
ensure_hosting_user
if [ -n "$HOSTING_USER" ]; then
  user=$HOSTING_USER
  run_as=(runuser -u "$user" --)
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

# as_user COMMAND...: runs it as the daemon's user in a clean environment,
# with HOSTED_ENV's settings on top; `as_user exec ... &` makes $! the
# user's process itself.
HOSTED_ENV=()
as_user() {
  local how=()
  if [ "$1" = exec ]; then how=(exec); shift; fi
  "${how[@]}" "${run_as[@]}" env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" DISPLAY="$DISPLAY" \
    PATH=/usr/bin:/bin NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "${HOSTED_ENV[@]}" "$@"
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

hosted_command_line() {
  local pid
  pid=$(hosted_pid) || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline"
}

# shot NAME [WINDOW]: a screenshot, kept in HOSTED_SHOTS when that is set.
shot() {
  import -window "${2:-root}" "$E2E_TMP/$1.png" 2>/dev/null
  if [ -n "${HOSTED_SHOTS:-}" ]; then cp "$E2E_TMP/$1.png" "$HOSTED_SHOTS/" 2>/dev/null; fi
}

# expect_started WHO [WINDOW]: the saver runs within 20 s, in a window WHO
# made (XSCREENSAVER_WINDOW, or WINDOW).
expect_started() {
  if wait_until 20 hosted_running; then
    pass "$1 starts the saver"
  else
    fail "$1 did not start the saver"
    cat "$E2E_TMP/daemon.log" >&2
    finish
  fi
  local window
  window=${2:-$(hosted_window)}
  if [ -n "$window" ] && xwininfo -id "$window" >/dev/null 2>&1; then
    pass "the saver was handed $1's window $window"
  else
    fail "no window of $1 in XSCREENSAVER_WINDOW ('$window')"
  fi
}

# expect_preview WHO WINDOW: the pane WINDOW shows the picture, and it
# moves; a screenshot of the pane alone, cut out by the server.
expect_preview() {
  if wait_until 30 has_content "$2" && frames_advance "$2"; then
    pass "$1: the preview pane shows the picture, and it moves"
  else
    fail "$1: no moving picture in the preview pane $2"
    cat "$E2E_TMP/daemon.log" "$E2E_TMP/settings.log" >&2 2>/dev/null
  fi
  shot "$1-pane" "$2"
  shot "$1"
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

# The XScreenSaver daemon with only this program, selected, and no lock;
# fade and unfade as FADE says (False unless given), with the programs
# line as the README gives it.
start_xscreensaver() {
  local fade=${1:-False}
  cat >"$home/.xscreensaver" <<EOF
timeout:	1:00:00
lock:		False
fade:		$fade
unfade:		$fade
splash:		False
dpmsEnabled:	False
mode:		one
selected:	0
programs:	GL: "Vorlash Saver"  $HOSTED_PROGRAM --root \\n\\

EOF
  # The saver's own dialog stored "no mirrors"; the panel's box, ticked
  # (the command passes no --no-mirrors), is what the picture shows.
  mkdir -p "$home/.config/vorlash-saver"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"UseMirrors"=dword:00000000\n' \
    >"$home/.config/vorlash-saver/settings.reg"
  if [ ${#run_as[@]} -gt 0 ]; then chown -R "$user" "$home/.xscreensaver" "$home/.config"; fi
  as_user exec xscreensaver -no-splash -verbose >"$E2E_TMP/daemon.log" 2>&1 &
  DAEMON_PID=$!
  if ! wait_until 20 as_user xscreensaver-command -time >/dev/null 2>&1; then
    fail "the XScreenSaver daemon did not come up"
    cat "$E2E_TMP/daemon.log" >&2
    finish
  fi
}

case "$daemon" in
  xscreensaver)
    # Without fading first, then with XScreenSaver's defaults (fade and
    # unfade on), where the daemon waits for the saver to end and logs how.
    for fade in False True; do
      start_xscreensaver "$fade"
      as_user xscreensaver-command -activate >/dev/null 2>&1
      expect_started "the XScreenSaver daemon (fade $fade)"
      expect_picture "under XScreenSaver (fade $fade)"
      import -window root "$E2E_TMP/hosted.png" 2>/dev/null
      [ -n "${HOSTED_SCREENSHOT:-}" ] && cp "$E2E_TMP/hosted.png" "$HOSTED_SCREENSHOT"
      if [ "$fade" = True ]; then
        value=$(best_symmetry root 0.3) &&
          pass "the panel's ticked box rules over the stored setting: mirrored ($value)" ||
          fail "with the panel's box ticked the picture is not mirrored ($value)"
      fi
      saver_pid=$(hosted_pid)

      as_user xscreensaver-command -deactivate >/dev/null 2>&1
      if wait_until 20 hosted_gone; then
        pass "deactivating ends the saver (fade $fade)"
      else
        fail "the saver outlived the daemon's deactivation (fade $fade)"
      fi
      if [ "$fade" = True ]; then
        # Ended by the daemon's SIGTERM, the saver ends by it: a normal end.
        normal="child pid $saver_pid ($HOSTED_PROGRAM) exited normally with SIGTERM"
        if wait_until 20 grep -qF "$normal" "$E2E_TMP/daemon.log"; then
          pass "the daemon logs a normal end: \"$normal\""
        else
          fail "the daemon logged no normal end of pid $saver_pid:"
          grep -E "child pid|killing" "$E2E_TMP/daemon.log" >&2
        fi
      fi
      # The daemon reports a hack that crashes or ends with a non-zero code.
      if grep -Eiq "abnormally|crashed|exited with status [1-9]|signal (6|11)" "$E2E_TMP/daemon.log"; then
        fail "the daemon saw the saver fail (fade $fade):"
        grep -Ei "abnormally|crashed|exited|signal" "$E2E_TMP/daemon.log" >&2
      else
        pass "the daemon saw no failure of the saver (fade $fade)"
      fi
      as_user xscreensaver-command -exit >/dev/null 2>&1
      wait_until 20 eval '! kill -0 "$DAEMON_PID" 2>/dev/null' || kill "$DAEMON_PID" 2>/dev/null
      wait "$DAEMON_PID" 2>/dev/null
      [ -n "${HOSTED_LOG:-}" ] && cp "$E2E_TMP/daemon.log" "$HOSTED_LOG"
    done
    ;;

  xscreensaver-settings)
    # Its settings program previews the selected hack in a pane of its
    # window, started as "--root --window-id PANE". The daemon runs, as on
    # a desktop, so no question whether to launch it covers the pane.
    start_xscreensaver
    # GTK would start a session bus of its own for the user, and leave it.
    HOSTED_ENV=(DBUS_SESSION_BUS_ADDRESS=disabled:)
    as_user exec xscreensaver-settings >"$E2E_TMP/settings.log" 2>&1 &
    SETTINGS_PID=$!
    if ! wait_until 30 hosted_running; then
      fail "xscreensaver-settings did not start the saver's preview"
      cat "$E2E_TMP/settings.log" >&2
      finish
    fi
    command_line=$(hosted_command_line)
    pane=$(printf '%s\n' "$command_line" | sed -n 's/.* --window-id \([0-9a-fA-Fx]*\).*/\1/p')
    case " $command_line" in
      *" --root --window-id $pane "*) pass "xscreensaver-settings starts it as: $command_line" ;;
      *) fail "xscreensaver-settings started it otherwise: $command_line" ;;
    esac
    pane_name=$(xwininfo -id "$pane" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
    [ "$pane_name" = "XScreenSaver Settings Preview" ] && pass "the window is the settings' preview pane" \
      || fail "the window $pane is '$pane_name', not the preview pane"
    expect_started xscreensaver-settings "$pane"
    expect_preview xscreensaver-settings "$pane"
    stop_pid "$SETTINGS_PID"
    if wait_until 20 hosted_gone; then
      pass "the preview ends with xscreensaver-settings"
    else
      fail "the preview outlived xscreensaver-settings"
    fi
    as_user xscreensaver-command -exit >/dev/null 2>&1
    ;;

  mate)
    # Inside the namespace made above: the package as if installed.
    package_root=${HOSTED_PROGRAM%/usr/libexec/xscreensaver/vorlash-saver}
    for folder in /usr/libexec/xscreensaver /usr/share/applications/screensavers; do
      if ! mount -t overlay overlay -o "lowerdir=$package_root$folder:$folder" "$folder"; then
        fail "cannot lay the package over $folder"
        finish
      fi
    done
    HOSTED_PROGRAM=/usr/libexec/xscreensaver/vorlash-saver
    # A session bus of the test's own, and settings kept in a file of its
    # home that every MATE program reads: this saver alone, no lock.
    as_user exec dbus-run-session -- sh -c \
      'echo "$DBUS_SESSION_BUS_ADDRESS" >"$HOME/bus"; echo $$ >"$HOME/bus.pid"; exec sleep 100000' \
      >"$E2E_TMP/bus.log" 2>&1 &
    BUS_PID=$!
    if ! wait_until 20 test -s "$home/bus.pid"; then
      fail "no session bus"
      finish
    fi
    HOSTED_ENV=(GSETTINGS_BACKEND=keyfile XDG_CURRENT_DESKTOP=MATE
                "DBUS_SESSION_BUS_ADDRESS=$(cat "$home/bus")")
    as_user gsettings set org.mate.screensaver mode single
    as_user gsettings set org.mate.screensaver themes "['screensavers-vorlash-saver']"
    as_user gsettings set org.mate.screensaver lock-enabled false
    as_user exec mate-screensaver --no-daemon --debug >"$E2E_TMP/daemon.log" 2>&1 &
    DAEMON_PID=$!
    if ! wait_until 20 as_user mate-screensaver-command --query >/dev/null 2>&1; then
      fail "mate-screensaver did not come up"
      cat "$E2E_TMP/daemon.log" >&2
      finish
    fi

    # The preferences select the configured theme in their list, if the
    # list has it, and preview it: a preview of this saver is the proof.
    as_user exec mate-screensaver-preferences >"$E2E_TMP/settings.log" 2>&1 &
    SETTINGS_PID=$!
    expect_started mate-screensaver-preferences
    expect_preview mate-screensaver-preferences "$(hosted_window)"
    stop_pid "$SETTINGS_PID"
    if wait_until 20 hosted_gone; then
      pass "the preview ends with mate-screensaver-preferences"
    else
      fail "the preview outlived mate-screensaver-preferences"
    fi

    as_user mate-screensaver-command --activate >/dev/null 2>&1
    expect_started mate-screensaver
    expect_picture "under mate-screensaver"
    shot mate-screensaver
    as_user mate-screensaver-command --deactivate >/dev/null 2>&1
    if wait_until 20 hosted_gone; then
      pass "deactivating ends the saver"
    else
      fail "the saver outlived mate-screensaver's deactivation"
    fi
    if grep -q "Could not find information for theme" "$E2E_TMP/daemon.log"; then
      fail "mate-screensaver did not find the theme"
    fi
    as_user mate-screensaver-command --exit >/dev/null 2>&1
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

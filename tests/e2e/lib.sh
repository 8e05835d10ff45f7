# Shared set-up of the end-to-end tests: a private display, a fresh config
# folder, the saver started in the background, bounded waits.
#
# Needs VORLASH_SAVER (the executable) and E2E_X_HELPER (x_helper) in the
# environment, and E2E_PYTHON if python3 is not the one on the path; CTest
# sets all three.

set -u

for tool in VORLASH_SAVER E2E_X_HELPER; do
  if [ -z "${!tool:-}" ] || [ ! -x "${!tool}" ]; then
    echo "$tool must name the executable" >&2
    exit 2
  fi
done

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/vorlash-e2e.XXXXXX")
E2E_FAILURES=0
SAVER_PID=""
SAVER_RC=""

e2e_cleanup() {
  if [ -n "$SAVER_PID" ] && kill -0 "$SAVER_PID" 2>/dev/null; then
    kill -KILL "$SAVER_PID" 2>/dev/null
  fi
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

pass() { echo "ok: $*"; }

finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "$E2E_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# wait_until SECONDS COMMAND...: polls COMMAND until it succeeds; false
# when SECONDS pass first.
wait_until() {
  local limit=$1
  shift
  local deadline=$((SECONDS + limit))
  while ! "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.05
  done
  return 0
}

# The display comes from tests/support/with-display, which CTest wraps
# around every script; the configuration and home folders are the test's own.
use_private_display() {
  if [ -z "${DISPLAY:-}" ] || [ -z "${XVFB_PID:-}" ]; then
    echo "run under tests/support/with-display" >&2
    exit 2
  fi
  export XDG_CONFIG_HOME="$E2E_TMP/config"
  export HOME="$E2E_TMP/home"
  mkdir -p "$XDG_CONFIG_HOME" "$HOME"
  # GTK's accessibility bridge and settings daemon are not there to talk to.
  export NO_AT_BRIDGE=1
  export GSETTINGS_BACKEND=memory
}

# As root: the unprivileged system user that runs the hosts which refuse
# root (XScreenSaver, sway), made once; several tests may ask at the same
# time. Sets HOSTING_USER, empty when not root, and lets that user into
# the test's folder.
ensure_hosting_user() {
  HOSTING_USER=""
  [ "$(id -u)" -eq 0 ] || return 0
  HOSTING_USER=vorlash-hosted
  (
    flock 9
    id -u "$HOSTING_USER" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
        "$HOSTING_USER"
  ) 9>/run/lock/vorlash-hosted-user.lock
  id -u "$HOSTING_USER" >/dev/null 2>&1 || { echo "could not make user $HOSTING_USER" >&2; exit 1; }
  chmod 755 "$E2E_TMP"
}

settings_file() { echo "$XDG_CONFIG_HOME/vorlash-saver/settings.reg"; }

# start_saver ARGS...: the saver in the background, its output kept.
start_saver() {
  SAVER_RC=""
  # Descriptors 3 and up stay with the test (fd 4 feeds the parent window,
  # fd 5 a proxy display).
  "$VORLASH_SAVER" "$@" >"$E2E_TMP/saver.out" 2>"$E2E_TMP/saver.err" 4>&- 5>&- &
  SAVER_PID=$!
}

saver_running() { kill -0 "$SAVER_PID" 2>/dev/null; }
saver_stopped() { ! saver_running; }

# wait_saver_exit SECONDS: sets SAVER_RC; false (and kills it) on timeout.
wait_saver_exit() {
  if ! wait_until "$1" saver_stopped; then
    kill -KILL "$SAVER_PID" 2>/dev/null
    wait "$SAVER_PID" 2>/dev/null
    SAVER_RC="timeout"
    SAVER_PID=""
    return 1
  fi
  wait "$SAVER_PID"
  SAVER_RC=$?
  SAVER_PID=""
  return 0
}

# expect_exit_zero WHAT: the saver ends within 10 s with exit code 0.
expect_exit_zero() {
  if wait_saver_exit 10 && [ "$SAVER_RC" = 0 ]; then
    pass "$1: exits with 0"
  else
    fail "$1: exit code $SAVER_RC"
  fi
}

saver_stderr() { cat "$E2E_TMP/saver.err"; }

expect_quiet_stderr() {
  if [ -s "$E2E_TMP/saver.err" ]; then
    fail "$1: standard error not empty:"
    sed 's/^/    /' "$E2E_TMP/saver.err" >&2
  else
    pass "$1: nothing on standard error"
  fi
}

window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
window_visible() { [ -n "$(window_named "$1")" ]; }

# A hash of the pixels of a window (the root by default).
pixels_hash() {
  import -window "${1:-root}" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}

colour_count() {
  import -window "${1:-root}" png:- 2>/dev/null | convert - -format '%k' info: 2>/dev/null
}

has_content() {
  local colours
  colours=$(colour_count "${1:-root}")
  [ -n "$colours" ] && [ "$colours" -gt 50 ]
}

# frames_advance [WINDOW]: the picture changes three times in a row. The
# loop handles every pending message before each frame, so the saver has
# handled all input that reached the server before this was called and
# was still drawing after it; an order, not a timing.
frames_advance() {
  local target=${1:-root}
  local last changes=0 now deadline=$((SECONDS + 20))
  last=$(pixels_hash "$target")
  while [ "$changes" -lt 3 ]; do
    if [ "$SECONDS" -ge "$deadline" ] || ! saver_running; then return 1; fi
    now=$(pixels_hash "$target")
    if [ "$now" != "$last" ]; then
      changes=$((changes + 1))
      last=$now
    fi
  done
  saver_running
}

# expect_drawing WHAT: the saver just started shows its window and new
# frames; then it is stopped.
expect_drawing() {
  if wait_until 20 window_visible SaverWindow && frames_advance; then
    pass "$1"
  else
    fail "$1: no frames; standard error: $(saver_stderr)"
  fi
  kill "$SAVER_PID" 2>/dev/null
  wait_saver_exit 10
}

# Starts the full-screen saver with the pointer at X, Y and waits until it
# draws. The host takes its start position from the pointer at creation.
start_fullscreen_at() {
  "$E2E_X_HELPER" warp "$1" "$2"
  if [ "$("$E2E_X_HELPER" pointer)" != "$1 $2" ]; then
    fail "the pointer did not go to $1 $2"
    return 1
  fi
  start_saver /s
  if ! wait_until 20 window_visible SaverWindow || ! wait_until 20 has_content; then
    fail "/s did not come up drawing"
    return 1
  fi
  return 0
}

# start_parent X Y W H BORDER: sets PARENT_ID; "destroy" on fd 4 destroys it,
# closing fd 4 ends its program.
start_parent() {
  mkfifo "$E2E_TMP/parent.in"
  "$E2E_X_HELPER" parent "$@" <"$E2E_TMP/parent.in" >"$E2E_TMP/parent.out" &
  PARENT_PID=$!
  exec 4>"$E2E_TMP/parent.in"
  wait_until 10 grep -q '^[0-9]' "$E2E_TMP/parent.out" || { echo "no parent window" >&2; exit 1; }
  PARENT_ID=$(head -n1 "$E2E_TMP/parent.out")
}

end_parent() {
  exec 4>&-
  wait "$PARENT_PID" 2>/dev/null
  rm -f "$E2E_TMP/parent.in" "$E2E_TMP/parent.out"
}

# best_symmetry WINDOW LEVEL: the point symmetry of new frames of WINDOW,
# taken until one scores above LEVEL or 20 seconds pass; prints the best,
# and succeeds when it is above LEVEL.
# A frame in the middle of a change of wedge count is not symmetric however
# well it is placed, and the change lasts two seconds, so a few frames in a
# row may all fall inside it; an unmirrored or off-centre picture never
# scores.
best_symmetry() {
  local last="" now value best="0.000" deadline=$((SECONDS + 20)) n=0
  while [ "$SECONDS" -lt "$deadline" ]; do
    now=$(pixels_hash "$1")
    [ "$now" = "$last" ] && continue
    last=$now
    import -window "$1" "$E2E_TMP/sym$n.png"
    value=$("${E2E_PYTHON:-python3}" "$(dirname "${BASH_SOURCE[0]}")/point_symmetry.py" "$E2E_TMP/sym$n.png")
    rm -f "$E2E_TMP/sym$n.png"
    n=$((n + 1))
    awk -v a="$value" -v b="$best" 'BEGIN { exit !(a > b) }' && best=$value
    if awk -v a="$best" -v l="$2" 'BEGIN { exit !(a > l) }'; then
      echo "$best"
      return 0
    fi
  done
  echo "$best"
  return 1
}

# symmetry_median: point symmetry of three different frames, the median:
# for a picture that should not be symmetric.
symmetry_median() {
  local shots=() last="" now values=() deadline=$((SECONDS + 20))
  while [ "${#shots[@]}" -lt 3 ] && [ "$SECONDS" -lt "$deadline" ]; do
    now=$(pixels_hash)
    if [ "$now" != "$last" ]; then
      last=$now
      import -window root "$E2E_TMP/frame${#shots[@]}.png"
      shots+=("$E2E_TMP/frame${#shots[@]}.png")
    fi
  done
  for shot in "${shots[@]}"; do
    values+=("$("${E2E_PYTHON:-python3}" "$(dirname "${BASH_SOURCE[0]}")/point_symmetry.py" "$shot")")
  done
  printf '%s\n' "${values[@]}" | sort -n | sed -n 2p
}

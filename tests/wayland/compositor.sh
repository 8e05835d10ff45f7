# Shared set-up of the Wayland tests: a headless compositor (sway or
# Weston) run as an unprivileged user (sway refuses root), with a runtime
# folder of its own, the saver started as that user, and screenshots and
# input through the compositor's own tools: grim, wtype and swaymsg for
# sway, weston-screenshooter for Weston.
#
# Needs what tests/e2e/lib.sh needs, and POINTER_DEVICE (pointer_device).

# shellcheck source=../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

if [ -z "${POINTER_DEVICE:-}" ] || [ ! -x "$POINTER_DEVICE" ]; then
  echo "POINTER_DEVICE must name the pointer_device helper" >&2
  exit 2
fi

COMPOSITOR_PID=""
DEVICE_PIDS=()
WL_DISPLAY=""
SWAY_SOCK=""
XWAYLAND_DISPLAY=""

end_compositor() {
  if [ -n "$SAVER_PID" ] && kill -0 "$SAVER_PID" 2>/dev/null; then kill -KILL "$SAVER_PID" 2>/dev/null; fi
  for pid in "${DEVICE_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  DEVICE_PIDS=()
  exec 6>&-
  if [ -n "$COMPOSITOR_PID" ] && kill -0 "$COMPOSITOR_PID" 2>/dev/null; then
    kill "$COMPOSITOR_PID" 2>/dev/null
    wait_until 10 eval '! kill -0 "$COMPOSITOR_PID" 2>/dev/null' || kill -KILL "$COMPOSITOR_PID" 2>/dev/null
  fi
  wait "$COMPOSITOR_PID" 2>/dev/null
  COMPOSITOR_PID=""
  WL_DISPLAY=""
  SWAY_SOCK=""
  XWAYLAND_DISPLAY=""
}
trap 'end_compositor; e2e_cleanup' EXIT

# The user the compositor runs as: ourselves, or, as root, the hosting user.
run_as=()
ensure_hosting_user
if [ -n "$HOSTING_USER" ]; then
  user=$HOSTING_USER
  # setpriv, not runuser: it execs the program itself, so that a pid the
  # tests hold is the program's, and killing it leaves nothing behind.
  run_as=(setpriv --reuid="$user" --regid="$user" --init-groups --)
fi
USER_HOME="$E2E_TMP/user"
RUNTIME="$E2E_TMP/runtime"
SHOTS="$E2E_TMP/shots"
mkdir -p "$USER_HOME/.config" "$RUNTIME" "$SHOTS"
chmod 700 "$RUNTIME"
if [ ${#run_as[@]} -gt 0 ]; then chown -R "$user" "$USER_HOME" "$RUNTIME" "$SHOTS"; fi
if ! "${run_as[@]}" test -x "$VORLASH_SAVER"; then
  echo "the compositor's user cannot run $VORLASH_SAVER" >&2
  exit 1
fi

# as_user [exec] COMMAND...: as the compositor's user, in a clean
# environment with the compositor's variables; `as_user exec ... &` makes $!
# that process itself. Put `env -u NAME NAME=VALUE ...` first to change them.
as_user() {
  local how=()
  if [ "$1" = exec ]; then how=(exec); shift; fi
  local vars=(HOME="$USER_HOME" XDG_CONFIG_HOME="$USER_HOME/.config" XDG_RUNTIME_DIR="$RUNTIME"
              PATH=/usr/bin:/bin NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory)
  # The sanitizer build's settings reach the saver too.
  [ -n "${ASAN_OPTIONS:-}" ] && vars+=(ASAN_OPTIONS="$ASAN_OPTIONS")
  [ -n "${UBSAN_OPTIONS:-}" ] && vars+=(UBSAN_OPTIONS="$UBSAN_OPTIONS")
  [ -n "$WL_DISPLAY" ] && vars+=(WAYLAND_DISPLAY="$WL_DISPLAY")
  [ -n "$SWAY_SOCK" ] && vars+=(SWAYSOCK="$SWAY_SOCK")
  "${how[@]}" "${run_as[@]}" env -i "${vars[@]}" "$@"
}

# start_sway [CONFIG-LINE...]: sway on the headless backend with one
# 640x480 output, a keyboard and a mouse (as a desktop has them from the
# start), and the lines given; SWAY_XWAYLAND=1 starts XWayland with it.
start_sway() {
  local config="$USER_HOME/sway.conf"
  {
    echo "output HEADLESS-1 resolution 640x480 position 0 0"
    printf '%s\n' "$@"
    if [ "${SWAY_XWAYLAND:-0}" = 1 ]; then echo "xwayland force"; else echo "xwayland disable"; fi
    echo "exec env > $RUNTIME/compositor.env"
  } >"$config"
  rm -f "$RUNTIME/compositor.env"
  as_user exec env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$config" >"$E2E_TMP/compositor.log" 2>&1 &
  COMPOSITOR_PID=$!
  if ! wait_until 20 grep -q '^SWAYSOCK=' "$RUNTIME/compositor.env" 2>/dev/null; then
    echo "sway did not start:" >&2
    cat "$E2E_TMP/compositor.log" >&2
    exit 1
  fi
  WL_DISPLAY=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$RUNTIME/compositor.env")
  SWAY_SOCK=$(sed -n 's/^SWAYSOCK=//p' "$RUNTIME/compositor.env")
  XWAYLAND_DISPLAY=$(sed -n 's/^DISPLAY=//p' "$RUNTIME/compositor.env")
  # The mouse lasts while fd 6 is open; the keyboard while wtype sleeps.
  rm -f "$E2E_TMP/pointer.in"
  mkfifo "$E2E_TMP/pointer.in"
  as_user exec "$POINTER_DEVICE" <"$E2E_TMP/pointer.in" >"$E2E_TMP/pointer.out" 2>/dev/null &
  DEVICE_PIDS+=($!)
  exec 6>"$E2E_TMP/pointer.in"
  as_user exec wtype -s 86400000 6>&- 2>/dev/null &
  DEVICE_PIDS+=($!)
  if ! wait_until 20 seat_has_both; then
    echo "the seat got no keyboard and mouse: $(as_user swaymsg -t get_seats)" >&2
    exit 1
  fi
}
# start_weston ARG...: Weston with these arguments on a socket of its own.
start_weston() {
  WL_DISPLAY=""
  as_user exec weston --socket=vorlash-weston "$@" >"$E2E_TMP/compositor.log" 2>&1 &
  COMPOSITOR_PID=$!
  if ! wait_until 20 test -S "$RUNTIME/vorlash-weston"; then
    echo "weston did not start:" >&2
    cat "$E2E_TMP/compositor.log" >&2
    exit 1
  fi
  WL_DISPLAY=vorlash-weston
  # Its shell's own clients are up once it answers a client of ours.
  wait_until 20 as_user weston-info >/dev/null 2>&1
}

seat_has_both() { as_user swaymsg -t get_seats 2>/dev/null | grep -q '"capabilities": 3'; }

swaycmd() { as_user swaymsg "$@" >/dev/null; }
# A key by its name (wtype -k), with modifiers held: key [MOD...] NAME.
key() {
  local press=() release=()
  while [ $# -gt 1 ]; do press+=(-M "$1"); release+=(-m "$1"); shift; done
  as_user wtype "${press[@]}" -k "$1" "${release[@]}"
}
cursor_to() { swaycmd seat seat0 cursor set "$1" "$2"; }
click() {
  swaycmd seat seat0 cursor press "$1"
  swaycmd seat seat0 cursor release "$1"
}

# start_wl_saver [ENV-ARG...] -- ARGS...: the saver as the compositor's
# user, its output kept; ENV-ARGs go to env (-u NAME, NAME=VALUE).
start_wl_saver() {
  local envargs=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do envargs+=("$1"); shift; done
  shift
  SAVER_RC=""
  as_user exec env "${envargs[@]}" "$VORLASH_SAVER" "$@" \
    >"$E2E_TMP/saver.out" 2>"$E2E_TMP/saver.err" 6>&- &
  SAVER_PID=$!
}

# shot FILE [OUTPUT]: a screenshot of the layout or of one output (grim).
shot() {
  local args=()
  [ -n "${2:-}" ] && args=(-o "$2")
  rm -f "$SHOTS/shot.png"
  as_user grim "${args[@]}" "$SHOTS/shot.png" 2>/dev/null && cp "$SHOTS/shot.png" "$1"
}

# What tests/e2e/lib.sh reads off the screen, from grim: the pixels of
# the layout, or of the output named.
pixels_hash() {
  local args=()
  [ -n "${1:-}" ] && [ "$1" != root ] && args=(-o "$1")
  as_user grim "${args[@]}" -t ppm - 2>/dev/null | md5sum | cut -d' ' -f1
}
colour_count() {
  local args=()
  [ -n "${1:-}" ] && [ "$1" != root ] && args=(-o "$1")
  as_user grim "${args[@]}" -t ppm - 2>/dev/null | convert - -format '%k' info: 2>/dev/null
}

# The picture on the whole output: many colours in each quarter of it.
whole_output_drawn() {
  local file="$E2E_TMP/whole.png" w h quarter colours
  shot "$file" "${1:-}" || return 1
  read -r w h <<<"$(identify -format '%w %h' "$file" 2>/dev/null)"
  [ -n "$h" ] || return 1
  w=$((w / 2))
  h=$((h / 2))
  for quarter in "${w}x${h}+0+0" "${w}x${h}+${w}+0" "${w}x${h}+0+${h}" "${w}x${h}+${w}+${h}"; do
    colours=$(convert "$file" -crop "$quarter" +repage -format '%k' info: 2>/dev/null)
    [ -n "$colours" ] && [ "$colours" -gt 20 ] || return 1
  done
}

# One output all black, the cursor included (grim -c draws it in).
output_black() {
  [ "$(as_user grim -c -o "$1" -t ppm - 2>/dev/null | convert - -format '%k %[hex:p{0,0}]' info: 2>/dev/null)" = "1 000000" ]
}

saver_view_shown() { as_user swaymsg -t get_tree 2>/dev/null | grep -q '"app_id": "vorlash-saver"'; }

# start_native_at X Y: the pointer at X, Y, then /s on Wayland alone (no
# DISPLAY), waiting until it draws over the whole output.
start_native_at() {
  cursor_to "$1" "$2"
  start_wl_saver -- /s
  if wait_until 20 saver_view_shown && wait_until 20 whole_output_drawn HEADLESS-1; then
    return 0
  fi
  fail "/s did not come up drawing on Wayland: $(saver_stderr)"
  return 1
}

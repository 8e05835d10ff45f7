#!/usr/bin/env bash
# The GTK dialog and the failure box on a Wayland session without any X
# server: GTK takes its Wayland backend, and both show and answer there.
. "$(dirname "$0")/compositor.sh"
start_sway

window_titled() { as_user swaymsg -t get_tree 2>/dev/null | grep -q "\"name\": \"$1\""; }
settings="$USER_HOME/.config/vorlash-saver/settings.reg"

# The window's inside in the layout, "X Y WIDTH HEIGHT".
window_rect() {
  as_user swaymsg -t get_tree 2>/dev/null | "${E2E_PYTHON:-python3}" -c '
import json, sys
def walk(node):
    if node.get("name") == sys.argv[1]:
        r = node["rect"]
        print(r["x"], r["y"], r["width"], r["height"])
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}
# click_at X Y: the left button there.
click_at() {
  cursor_to "$1" "$2"
  click button1
}

# The title bar's close (xdg_toplevel.close) cancels.
start_wl_saver -- /c
if wait_until 20 window_titled "Config dialog"; then
  pass "/c shows the dialog on Wayland"
  shot "$E2E_TMP/dialog.png" && [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/dialog.png" "$E2E_SCREENSHOTS/"
else
  fail "/c showed no dialog: $(saver_stderr)"
fi
swaycmd '[title="Config dialog"] kill'
expect_exit_zero "closing the dialog's window"
[ ! -e "$settings" ] && pass "closing the dialog stores nothing" || fail "closing wrote $settings"

# The box, then OK, with the pointer (GTK 3 takes no keys from wtype's
# virtual keyboards here); Adwaita's layout of the dialog.
start_wl_saver -- /c
if wait_until 20 window_titled "Config dialog"; then
  read -r x y w h <<<"$(window_rect "Config dialog")"
  click_at $((x + 26)) $((y + 23))
  click_at $((x + w - 60)) $((y + h - 32))
else
  fail "/c showed no dialog the second time"
fi
expect_exit_zero "the dialog's OK"
grep -q '"UseMirrors"=dword:00000000' "$settings" 2>/dev/null && pass "OK stores the cleared box" \
  || fail "OK stored: $(cat "$settings" 2>/dev/null)"
expect_quiet_stderr "the dialog on Wayland"

# A standalone /s that cannot start, on a desktop: the box says so, in a
# process of its own, and stays until it is answered.
start_wl_saver XDG_CURRENT_DESKTOP=sway __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent -- /s
if wait_saver_exit 20 && [ "$SAVER_RC" = 1 ]; then
  pass "/s without EGL ends with exit code 1"
else
  fail "/s without EGL: exit code $SAVER_RC"
fi
if wait_until 20 window_titled Error; then
  pass "the failure box shows on Wayland"
  shot "$E2E_TMP/error-box.png" && [ -n "${E2E_SCREENSHOTS:-}" ] && cp "$E2E_TMP/error-box.png" "$E2E_SCREENSHOTS/"
  swaycmd '[title="Error"] kill'
  wait_until 10 eval '! window_titled Error' && pass "closing the box ends it" || fail "the box stayed"
else
  fail "no failure box: $(saver_stderr)"
fi

finish

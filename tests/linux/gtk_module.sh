#!/usr/bin/env bash
# GTK stays out of the executable: it links none of GTK's libraries and
# loads vorlash-saver-gtk.so only from its own folder, never through the
# library path or the working folder. Without the module the dialog fails
# with a message and exit code 1, and a box is skipped; so does the dialog
# when the file of that name is some other library. No display: the
# module's GTK then reports that instead, which tells a loaded module apart.
set -u
: "${VORLASH_SAVER:?}" "${VORLASH_GTK_MODULE:?}" "${OTHER_LIBRARY:?}"
failures=0
pass() { echo "ok: $1"; }
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

needed=$(readelf -d "$VORLASH_SAVER" | grep NEEDED)
if [ -z "$needed" ]; then
  fail "readelf shows no needed libraries at all"
elif grep -qiE 'lib(gtk|gdk|gio|gobject|glib)' <<<"$needed"; then
  fail "the executable links GTK: $(grep -iE 'gtk|gdk|gio|gobject|glib' <<<"$needed" | tr -s ' ')"
else
  pass "the executable needs no GTK library"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/alone" "$work/other" "$work/together" "$work/impostor"
cp "$VORLASH_SAVER" "$work/alone/"
cp "$VORLASH_GTK_MODULE" "$work/other/"
cp "$VORLASH_SAVER" "$VORLASH_GTK_MODULE" "$work/together/"
cp "$VORLASH_SAVER" "$work/impostor/"
cp "$OTHER_LIBRARY" "$work/impostor/vorlash-saver-gtk.so"

# run DIR [ENV...]: the dialog (no arguments) from DIR's copy, started in
# the folder that holds a module elsewhere; sets RC and ERR.
run() {
  local dir=$1
  shift
  ERR=$(cd "$work/other" && env -u DISPLAY -u XSCREENSAVER_WINDOW HOME="$work" \
    XDG_CONFIG_HOME="$work/config" "$@" timeout 20 "$work/$dir/vorlash-saver" 2>&1 >/dev/null)
  RC=$?
}

run together
if [ "$RC" = 1 ] && grep -q "configuration dialog (DISPLAY is not set)" <<<"$ERR"; then
  pass "beside the executable the module is loaded"
else
  fail "module beside the executable: exit $RC, $ERR"
fi

run alone LD_LIBRARY_PATH="$work/other"
if [ "$RC" = 1 ] && grep -q "^vorlash-saver: cannot show the configuration dialog (.*vorlash-saver-gtk.so" <<<"$ERR"; then
  pass "no module beside it: the dialog fails with the reason, not from the library path or working folder"
else
  fail "no module beside it: exit $RC, $ERR"
fi

run impostor
if [ "$RC" = 1 ] && grep -qx "vorlash-saver: cannot show the configuration dialog (vorlash-saver-gtk.so has no entry point)" <<<"$ERR"; then
  pass "another library under the module's name: the dialog fails with the reason"
else
  fail "another library under the module's name: exit $RC, $ERR"
fi

run alone VORLASH_SAVER_ERROR_BOX_TEXT="the text" VORLASH_SAVER_ERROR_BOX_CAPTION="Caption"
if [ "$RC" = 0 ] && [ -z "$ERR" ]; then
  pass "no module: the error box is skipped quietly"
else
  fail "error box without the module: exit $RC, $ERR"
fi

[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }

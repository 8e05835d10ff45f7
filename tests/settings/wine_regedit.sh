#!/usr/bin/env bash
# The settings file as Wine's regedit writes and reads it: a key exported
# with `regedit /E` (UTF-16LE with a byte-order mark, CRLF) is read by the
# store, saved back, and imported again by regedit, after which `reg query`
# shows the value the store wrote.
# Usage: wine_regedit.sh SETTINGS_TOOL   (exits 77, a skip, without Wine)
set -u
tool=${1:?usage: wine_regedit.sh SETTINGS_TOOL}
command -v wine >/dev/null 2>&1 || { echo "no wine here"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlash-wine-regedit.XXXXXX")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY  # nothing here needs a window
cleanup() {
  wineserver -k >/dev/null 2>&1  # this prefix's server only
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

key='HKEY_CURRENT_USER\Software\Kelm\Vorlash Saver'
file=$work/settings.reg
wine reg add "$key" /v UseMirrors /t REG_DWORD /d 0 /f >/dev/null || { echo "reg add failed" >&2; exit 1; }
wine reg add "$key" /v Comment /t REG_SZ /d 'Grüße 😀' /f >/dev/null || exit 1
wine regedit /E "$file" "$key" || { echo "regedit /E failed" >&2; exit 1; }

head=$(head -c 2 "$file" | od -An -tx1 | tr -d ' ')
[ "$head" = fffe ] && pass "regedit exports UTF-16LE with a byte-order mark" ||
  fail "the export starts with $head"
read=$("$tool" "$file")
[ "$read" = 0 ] && pass "the store reads UseMirrors 0 from the export" ||
  fail "the store read UseMirrors as $read"

why=$("$tool" "$file" 1) && pass "the store saves into the export" || fail "the save failed: $why"
[ "$("$tool" "$file")" = 1 ] && pass "and reads back 1" || fail "the saved value does not read back"
head=$(head -c 2 "$file" | od -An -tx1 | tr -d ' ')
text=$(tail -c +3 "$file" | iconv -f UTF-16LE -t UTF-8 2>/dev/null)
if [ "$head" = fffe ] && [ -n "$text" ] && printf '%s' "$text" | grep -q $'^"UseMirrors"=dword:00000001\r$' &&
   printf '%s' "$text" | grep -q $'^Windows Registry Editor Version 5.00\r$'; then
  pass "the saved file is still UTF-16LE with its header and CRLF"
else
  fail "the saved file lost its form: $(od -An -c "$file" | head -3)"
fi

# The key goes, so that only the import can bring the values back.
wine reg delete "$key" /f >/dev/null || fail "reg delete failed"
wine regedit /S "$file" || fail "regedit /S failed"
query=$(wine reg query "$key" 2>&1 | tr -d '\r')
printf '%s\n' "$query" | grep -Eq 'UseMirrors +REG_DWORD +0x1$' &&
  pass "regedit imports the saved file: UseMirrors is 1" || fail "after the import: $query"
# reg prints in the console's code page; a second export shows the string whole.
wine regedit /E "$work/again.reg" "$key" || fail "the second regedit /E failed"
comment=$(tail -c +3 "$work/again.reg" | iconv -f UTF-16LE -t UTF-8 2>/dev/null | grep '^"Comment"=')
[ "$comment" = $'"Comment"="Grüße 😀"\r' ] && pass "and keeps the other value as it was" ||
  fail "the other value after the import: $comment"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"

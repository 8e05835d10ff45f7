#!/usr/bin/env bash
# XScreenSaver's panel and the picture agree on "Use Mirrors", whatever the
# saver's own dialog stored: the command the panel builds from
# packaging/vorlash-saver.xml with the box ticked draws mirrored frames
# (point-symmetric), with it unticked unmirrored ones. A host without a
# panel (xsecurelock: no option at all) draws as the stored setting says.
here=$(dirname "$0")
. "$here/../e2e/lib.sh"
use_private_display
config="$here/../../packaging/vorlash-saver.xml"

# panel_command ticked|unticked: the options as xscreensaver-settings puts
# them together: the command's own, then, for a boolean, its arg-set when
# ticked and its arg-unset when not (neither: nothing).
panel_command() {
  "${E2E_PYTHON:-python3}" - "$config" "$1" <<'EOF'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
args = [c.get("arg") for c in root.iter("command")]
box = next(b for b in root.iter("boolean") if b.get("_label") == "Use Mirrors")
chosen = box.get("arg-set" if sys.argv[2] == "ticked" else "arg-unset")
print(" ".join(args + ([chosen] if chosen else [])))
EOF
}

store_mirrors() {
  mkdir -p "$(dirname "$(settings_file)")"
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelm\\Vorlash Saver]\n"UseMirrors"=dword:0000000%s\n' \
    "$1" >"$(settings_file)"
}

# The daemon hands the saver its window in XSCREENSAVER_WINDOW; this one
# covers the screen, so the screenshots of the root are the picture.
start_parent 0 0 640 480 0
window=$(printf '0x%x' "$PARENT_ID")

# expect_picture WHAT mirrored|unmirrored ARGS...
expect_picture() {
  local what=$1 want=$2 value
  shift 2
  # shellcheck disable=SC2068  # the panel's options, split as a shell splits them
  XSCREENSAVER_WINDOW=$window start_saver $@
  if ! wait_until 20 has_content "$PARENT_ID"; then
    fail "$what: nothing drawn; standard error: $(saver_stderr)"
  elif [ "$want" = mirrored ]; then
    value=$(best_symmetry root 0.3) && pass "$what: mirrored ($value)" \
      || fail "$what: not mirrored (symmetry $value)"
  else
    value=$(symmetry_median)
    awk -v s="$value" 'BEGIN { exit !(s < 0.3) }' && pass "$what: unmirrored ($value)" \
      || fail "$what: mirrored (symmetry $value)"
  fi
  kill -TERM "$SAVER_PID" 2>/dev/null
  wait_saver_exit 10
}

ticked=$(panel_command ticked)
unticked=$(panel_command unticked)
[ "$ticked" != "$unticked" ] && pass "the panel passes '$ticked' ticked, '$unticked' unticked" \
  || fail "the panel's command is the same either way: '$ticked'"
for stored in 0 1; do
  store_mirrors "$stored"
  expect_picture "box ticked, dialog stored $stored" mirrored $ticked
  expect_picture "box unticked, dialog stored $stored" unmirrored $unticked
done
store_mirrors 0
expect_picture "no option (xsecurelock), dialog stored 0" unmirrored
end_parent

finish

#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb of its own.
set -u
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -f "$numberFile"' EXIT
for _ in $(seq 200); do
  grep -q '^[0-9]' "$numberFile" && break
  sleep 0.05
done
grep -q '^[0-9]' "$numberFile" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$numberFile")" "$@"

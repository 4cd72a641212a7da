#!/usr/bin/env bash
# Clients that come and go while another is leaving, as readers and xdotool calls do in
# the window tests, all reach the display. Without -noreset in scripts/virtual_display.sh
# a few of every 150 rounds are turned away while the server resets.
# Usage: scripts/virtual_display.sh tests/window/virtual_display_test.sh
set -u
rounds=150
failed=0
for _ in $(seq 1 "$rounds"); do
  xdpyinfo >/dev/null 2>&1 &
  sleep "0.0$((RANDOM % 10))"
  xdpyinfo >/dev/null 2>&1 || failed=$((failed + 1))
  wait
done
echo "$((rounds - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/screenshot.png: the real program under Xvfb after a run of queries to a real
# chronyd, the two in network namespaces of their own (docs/lab.sh). Run as root from the
# repository after building (scripts/run.sh or scripts/test.sh): docs/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source docs/lab.sh
lab_start "${1:-build/run}"

lab_shoot docs/screenshot.png <<'DRIVE'
"$1" & program=$!
window=$(xdotool search --sync --name '^Horalith$' | head -1)
sleep 1
xdotool mousemove --window "$window" 5 5
# From Query, Shift+Tab reaches the server box, then six more the Repeat box.
xdotool key shift+Tab && xdotool type --delay 20 ntp.lab
for _ in 1 2 3 4 5 6; do xdotool key shift+Tab; done
xdotool key ctrl+a && xdotool type 4 && xdotool key Tab ctrl+a && xdotool type 400
xdotool key Return
sleep 3
import -window "$window" "$2"
kill "$program"
DRIVE

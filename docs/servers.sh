#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/servers.png: the graph window of the real program under Xvfb, on a screen of
# 1600 x 1000, after a run of queries to five servers side by side with "All addresses"
# (-a): three real chronyd, one of them on the IPv4 and one on the IPv6 address of
# pool.lab, and the tests' server whose clock runs 50 ms ahead, all in the server's network
# namespace (docs/lab.sh). The command line fills the dialog and presses Query; the window
# menu opens the graph. Run as root from the repository after building with the tests:
# docs/servers.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
lab_screen=1600x1000
source docs/lab.sh
lab_start "${1:-build/run}"
lab_chronyd 198.18.0.3
lab_ahead 198.18.0.4 50
lab_chronyd 198.18.0.5
lab_chronyd fd00:18::1234:5678:9abc:5

lab_graph docs/servers.png 13 -n 60 -d 200 -a -q ntp.lab,ntp2.lab,ahead.lab,pool.lab

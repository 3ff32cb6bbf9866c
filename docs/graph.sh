#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes docs/graph.png: the graph window of the real program under Xvfb after a run of
# queries to a real chronyd, the two in network namespaces of their own (docs/lab.sh). The
# command line fills the dialog and presses Query; the window menu opens the graph. Run as
# root from the repository after building: docs/graph.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source docs/lab.sh
lab_start "${1:-build/run}"

lab_graph docs/graph.png 7 -n 60 -d 100 -q ntp.lab

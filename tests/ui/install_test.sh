#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a build into a folder of its own, checks that everything the desktop looks for
# is in place and, where appstreamcli is installed, that the metainfo and the desktop entry
# it names validate together.
#   install_test.sh CMAKE BUILD_DIR STAGE_DIR
set -euo pipefail
cmake=$1 build=$2 stage=$3
rm -rf "$stage"
"$cmake" --install "$build" --prefix "$stage" >/dev/null
"$(dirname "$0")/../../scripts/check-installed.sh" "$stage"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --no-net "$stage"
fi

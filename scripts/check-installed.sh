#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that an installed Horalith is complete where the desktop looks for it:
#   scripts/check-installed.sh PREFIX      (for example /usr, /usr/local or a staging folder)
# the program in bin/, the desktop entry naming it and its icon, the metainfo naming the
# entry, the icon at every size in hicolor (each PNG as large as its folder says) and the
# compressed manual page. Names every fault and exits 1 when there is any.
set -euo pipefail
prefix=${1:?usage: check-installed.sh PREFIX}
share=$prefix/share
faults=0

fault() {
    echo "check-installed: $*" >&2
    faults=$((faults + 1))
}

# The value of KEY in the [Desktop Entry] group of desktop file $1.
desktop_value() {
    sed -n "/^\[Desktop Entry\]/,/^\[/s/^$2=//p" "$1" | head -n 1
}

# The width and height of PNG $1, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'
}

[ -x "$prefix/bin/horalith" ] || fault "no program $prefix/bin/horalith"

entry=$share/applications/horalith.desktop
icon=horalith
if [ -f "$entry" ]; then
    exec_name=$(desktop_value "$entry" Exec)
    [ -x "$prefix/bin/${exec_name%% *}" ] || fault "the entry runs '$exec_name', which is not in $prefix/bin"
    icon=$(desktop_value "$entry" Icon)
else
    fault "no desktop entry $entry"
fi

metainfo=$share/metainfo/io.github.horalith.Horalith.metainfo.xml
if [ -f "$metainfo" ]; then
    launchable=$(sed -n 's/.*<launchable type="desktop-id">\(.*\)<\/launchable>.*/\1/p' "$metainfo")
    [ "$launchable" = "$(basename "$entry")" ] || fault "the metainfo launches '$launchable', not $(basename "$entry")"
else
    fault "no metainfo $metainfo"
fi

for size in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$icon.png
    if [ ! -f "$png" ]; then
        fault "no icon $png"
    elif [ "$(png_size "$png")" != "${size}x${size}" ]; then
        fault "$png is $(png_size "$png") pixels"
    fi
done
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fault "no icon $share/icons/hicolor/scalable/apps/$icon.svg"

page=$share/man/man1/horalith.1.gz
if [ ! -f "$page" ]; then
    fault "no manual page $page"
elif ! gzip -dc "$page" | grep -q '^\.TH HORALITH 1 '; then
    fault "$page is not Horalith's manual page"
fi

[ "$faults" -eq 0 ] || exit 1
echo "check-installed: everything in place under $prefix"

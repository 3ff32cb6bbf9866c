#!/usr/bin/env bash
# Takes docs/screenshot.png: the real program under Xvfb after a run of queries to a real
# chronyd. The two run in network namespaces of their own, joined by a veth pair, so the
# program has port 123 to itself and no name lookup leaves the machine. Run as root from
# the repository after building (scripts/run.sh or scripts/test.sh): docs/screenshot.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
ensure_packages xvfb xauth xdotool imagemagick chrony iproute2

program="$(realpath "${1:-build/run}")/src/ui/horalith"
[ -x "$program" ] || { echo "No program at $program: build it first" >&2; exit 1; }

client=horalith-shot-client
server=horalith-shot-server
work=$(mktemp -d)
chronyd_pid=

cleanup() {
    [ -n "$chronyd_pid" ] && kill "$chronyd_pid" 2>/dev/null || true
    ip netns del "$client" 2>/dev/null || true
    ip netns del "$server" 2>/dev/null || true
    rm -rf "/etc/netns/$client" "$work"
}
trap cleanup EXIT

# Two hosts on a benchmarking network (198.18.0.0/15), reachable only from each other.
ip netns add "$client"
ip netns add "$server"
ip link add hl-shot0 netns "$client" type veth peer name hl-shot1 netns "$server"
ip -n "$client" addr add 198.18.0.1/24 dev hl-shot0
ip -n "$server" addr add 198.18.0.2/24 dev hl-shot1
for ns in "$client" "$server"; do ip -n "$ns" link set lo up; done
ip -n "$client" link set hl-shot0 up
ip -n "$server" link set hl-shot1 up
ip -n "$client" route add 224.0.0.0/4 dev hl-shot0

# Names for the program: the server and this host from a hosts file, nothing from DNS.
mkdir -p "/etc/netns/$client"
printf 'nameserver 127.0.0.1\n' >"/etc/netns/$client/resolv.conf"
printf '127.0.0.1 localhost\n198.18.0.1 %s\n198.18.0.2 ntp.lab\n' "$(hostname)" >"/etc/netns/$client/hosts"

cat >"$work/chrony.conf" <<CONF
bindaddress 198.18.0.2
allow 198.18.0.0/24
local stratum 8
cmdport 0
driftfile $work/drift
pidfile $work/chronyd.pid
logdir $work
CONF
ip netns exec "$server" chronyd -d -x -u root -f "$work/chrony.conf" >"$work/chronyd.log" 2>&1 &
chronyd_pid=$!

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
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
ip netns exec "$client" xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/drive.sh" "$program" "$work/shot.png"
cp "$work/shot.png" docs/screenshot.png
echo "docs/screenshot.png written"

# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the screenshot scripts: Horalith and a real chronyd in two network namespaces
# of their own, joined by a veth pair, so the program has port 123 to itself and no name
# lookup leaves the machine. Sourced from the repository's top folder; needs root.
#   lab_start BUILD_DIR       installs what is missing, finds the program built in BUILD_DIR
#                             ($lab_program) and sets both up; all is removed at exit
#   lab_chronyd ADDRESS       one more chronyd in the server's namespace, on ADDRESS (IPv4
#                             or IPv6)
#   lab_ahead ADDRESS MS      the tests' server whose clock runs MS ahead, on ADDRESS
#   lab_shoot PNG <<'DRIVE'   runs the script on its input under Xvfb in the program's
#                             namespace, with the program as $1 and the file to write the
#                             picture to as $2, then copies that picture to PNG; the screen
#                             is $lab_screen (1024x768 unless set)
#   lab_graph PNG SECONDS ARGS...  runs the program with ARGS, opens its graph from the
#                             window menu and takes the graph's picture SECONDS later
# Inside, the server is named ntp.lab; 198.18.0.3 is ntp2.lab and 198.18.0.4 ahead.lab, and
# pool.lab stands for 198.18.0.5 and fd00:18::1234:5678:9abc:5. The hosts also have the
# IPv6 addresses fd00:18::1 (program) and fd00:18::2 (server).
source scripts/deps.sh

lab_client=horalith-shot-client
lab_server=horalith-shot-server
lab_work=$(mktemp -d)
lab_pids=()
lab_screen=${lab_screen:-1024x768}

lab_cleanup() {
    local pid
    for pid in "${lab_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    ip netns del "$lab_client" 2>/dev/null || true
    ip netns del "$lab_server" 2>/dev/null || true
    rm -rf "/etc/netns/$lab_client" "$lab_work"
}

lab_start() {
    ensure_packages xvfb xauth xdotool imagemagick chrony iproute2
    lab_build=$(realpath "$1")
    lab_program="$lab_build/src/ui/horalith"
    [ -x "$lab_program" ] || { echo "No program at $lab_program: build it first" >&2; exit 1; }
    trap lab_cleanup EXIT
    # Two hosts on a benchmarking network (198.18.0.0/15), reachable only from each other.
    ip netns add "$lab_client"
    ip netns add "$lab_server"
    ip link add hl-shot0 netns "$lab_client" type veth peer name hl-shot1 netns "$lab_server"
    ip -n "$lab_client" addr add 198.18.0.1/24 dev hl-shot0
    ip -n "$lab_server" addr add 198.18.0.2/24 dev hl-shot1
    ip -n "$lab_client" addr add fd00:18::1/64 dev hl-shot0 nodad
    ip -n "$lab_server" addr add fd00:18::2/64 dev hl-shot1 nodad
    for ns in "$lab_client" "$lab_server"; do ip -n "$ns" link set lo up; done
    ip -n "$lab_client" link set hl-shot0 up
    ip -n "$lab_server" link set hl-shot1 up
    ip -n "$lab_client" route add 224.0.0.0/4 dev hl-shot0

    # Names for the program: the server and this host from a hosts file, nothing from DNS.
    mkdir -p "/etc/netns/$lab_client"
    printf 'nameserver 127.0.0.1\n' >"/etc/netns/$lab_client/resolv.conf"
    printf '127.0.0.1 localhost\n198.18.0.1 %s\n198.18.0.2 ntp.lab\n198.18.0.3 ntp2.lab\n198.18.0.4 ahead.lab\n%s\n' \
        "$(hostname)" '198.18.0.5 pool.lab
fd00:18::1234:5678:9abc:5 pool.lab' >"/etc/netns/$lab_client/hosts"
    lab_chronyd 198.18.0.2
}

# Each server address is one more on the server's end of the pair.
lab_address() {
    case "$1" in
        198.18.0.2) ;;
        *:*) ip -n "$lab_server" addr add "$1/64" dev hl-shot1 nodad ;;
        *) ip -n "$lab_server" addr add "$1/24" dev hl-shot1 ;;
    esac
}

lab_chronyd() {
    lab_address "$1"
    local dir="$lab_work/chronyd-$1"
    mkdir -p "$dir"
    cat >"$dir/chrony.conf" <<CONF
bindaddress $1
allow 198.18.0.0/24
allow fd00:18::/64
local stratum 8
cmdport 0
driftfile $dir/drift
pidfile $dir/chronyd.pid
logdir $dir
CONF
    # One family each, so that the server sockets of one never take the port from another's.
    local family=-4
    case "$1" in *:*) family=-6 ;; esac
    ip netns exec "$lab_server" chronyd "$family" -d -x -u root -f "$dir/chrony.conf" >"$dir/chronyd.log" 2>&1 &
    lab_pids+=($!)
}

lab_ahead() {
    lab_address "$1"
    local server="$lab_build/tests/shifted_ntp_server"
    [ -x "$server" ] || { echo "No shifted_ntp_server at $server: build with the tests first" >&2; exit 1; }
    ip netns exec "$lab_server" "$server" "$1" "$2" &
    lab_pids+=($!)
}

lab_shoot() {
    { echo 'set -euo pipefail'; cat; } >"$lab_work/drive.sh"
    ip netns exec "$lab_client" xvfb-run -a -s "-screen 0 ${lab_screen}x24" \
        bash "$lab_work/drive.sh" "$lab_program" "$lab_work/shot.png"
    cp "$lab_work/shot.png" "$1"
    echo "$1 written"
}

lab_graph() {
    local png=$1 seconds=$2
    shift 2
    lab_shoot "$png" <<DRIVE
"\$1" $(printf '%q ' "$@")& program=\$!
dialog=\$(xdotool search --sync --name '^Horalith\$' | head -1)
sleep 1
# A right click on the dialog opens its window menu; G chooses Graph...
xdotool mousemove --window "\$dialog" 20 20 click 3
sleep 0.5
xdotool key g
graph=\$(xdotool search --sync --name '^Horalith Graph\$' | head -1)
sleep $seconds
import -window "\$graph" "\$2"
kill "\$program"
DRIVE
}

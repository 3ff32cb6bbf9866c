# SPDX-License-Identifier: GPL-3.0-or-later
# The steps of bench/compare: the namespace, the two servers, the measurements and the
# report. Sourced by bench/compare, which sets ns, work, ntpload, report_bench, horalith,
# requests and the PIDs of the two servers and of a load in the background; bench/profile and
# bench/soak use the namespace, Horalith and the helpers.

chronyd_address=127.0.0.2
chronyd_port=11123
horalith_address=127.0.0.1
horalith_port=123
load_source=127.0.0.3
# The chronyd client that measures each server's offset sends from here.
client_source=127.0.0.4
# How long each closed-loop measurement and each open-loop trial sends.
closed_seconds=5
trial_seconds=2
# Open-loop trials per search: ramp up or down from the window-64 rate, then bisect.
ramp_steps=4
bisect_steps=4
# The steady load: open loop at this rate for this long.
steady_rate=1000
steady_seconds=4
# The fast steady load: open loop at this rate, as long as the steady one.
fast_rate=50000
# The chronyd client gives up after this many seconds without a measurement.
client_timeout=10

# How long Horalith may go on working after a load before its CPU time is read.
settle_seconds=20

declare -A p50 p99 rate64 p99w64 openmax steady50 steady99 fast50 fast99 offset fine_idle fine_loaded
# CPU clock ticks and answers, summed over the rounds, with one and with 64 requests in flight.
declare -A cpu_ticks cpu_answers cpu1_ticks cpu1_answers
# Messages Horalith left out of its report, counted by its record, per round.
not_reported_steady=
not_reported_64=
not_reported_fast=
# Messages per second the report stage formats and records on its own, per round.
report_rate=
clock_ticks=$(getconf CLK_TCK)

# Stops what this run started, by PID, and removes the namespace and its files.
cleanup() {
    local pid
    for pid in $background_pid $horalith_pid $chronyd_pid ${reader_pid:-}; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $background_pid $horalith_pid $chronyd_pid ${reader_pid:-}; do
        wait "$pid" 2>/dev/null || true
    done
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "/etc/netns/$ns" "$work"
}

# A namespace with loopback only. Its resolver is 127.0.0.1, where nothing listens, so a
# lookup that misses its hosts file fails at once. The host name is 127.0.0.1, Horalith's
# own address, which is not the load's source.
start_namespace() {
    ip netns add "$ns"
    mkdir -p "/etc/netns/$ns"
    printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"/etc/netns/$ns/resolv.conf"
    printf '127.0.0.1 localhost %s\n%s chronyd.bench\n%s load.bench\n' \
        "$(hostname)" "$chronyd_address" "$load_source" >"/etc/netns/$ns/hosts"
    ip netns exec "$ns" ip link set lo up
}

# Any arguments are more lines of chronyd's configuration.
start_chronyd() {
    cat >"$work/chrony.conf" <<EOF
port $chronyd_port
bindaddress $chronyd_address
allow 127.0.0.0/8
local stratum 8
cmdport 0
driftfile $work/chrony.drift
pidfile $work/chronyd.pid
logdir $work
EOF
    [ $# -eq 0 ] || printf '%s\n' "$@" >>"$work/chrony.conf"
    # ip netns exec replaces itself with the command, so $! is the server's own PID.
    ip netns exec "$ns" chronyd -d -x -u root -f "$work/chrony.conf" >"$work/chronyd.log" 2>&1 &
    chronyd_pid=$!
    wait_ready chronyd
}

# Starts Horalith's window (offscreen) in the namespace, with any further arguments.
start_horalith() {
    ip netns exec "$ns" env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" "$horalith" "$@" \
        >"$work/horalith.log" 2>&1 &
    horalith_pid=$!
    wait_ready horalith
}

address_of() { [ "$1" = chronyd ] && echo "$chronyd_address" || echo "$horalith_address"; }
port_of() { [ "$1" = chronyd ] && echo "$chronyd_port" || echo "$horalith_port"; }
pid_of() { [ "$1" = chronyd ] && echo "$chronyd_pid" || echo "$horalith_pid"; }

# The ntpload options that aim it at SERVER.
aim_at() { echo --label "$1" --source "$load_source" --target "$(address_of "$1")" --port "$(port_of "$1")"; }

# ntpload against SERVER with the remaining arguments; prints its result line.
load() {
    local server=$1
    shift
    ip netns exec "$ns" "$ntpload" $(aim_at "$server") "$@" 2>/dev/null
}

# The value of KEY in a result line.
field() { sed -n "s/.* $2=\([^ ]*\).*/\1/p" <<<" $1"; }

# Waits up to ten seconds for SERVER to answer a request.
wait_ready() {
    local attempt
    for ((attempt = 0; attempt < 50; attempt++)); do
        kill -0 "$(pid_of "$1")" 2>/dev/null || { echo "$1 did not start; its log:" >&2; cat "$work/$1.log" >&2; exit 1; }
        [ "$(field "$(load "$1" --count 1 --timeout 200)" answered)" = 1 ] && return 0
    done
    echo "$1 does not answer; its log:" >&2
    cat "$work/$1.log" >&2
    exit 1
}

# A line of /proc/PID/status, in kB.
status_kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }

# Datagrams that the namespace's UDP (IPv4 and IPv6) has dropped so far because a socket's
# receive buffer was full: requests a server never saw.
receive_drops() {
    ip netns exec "$ns" awk '
        $1 == "Udp:" && !named { for (i = 2; i <= NF; i++) key[i] = $i; named = 1; next }
        $1 == "Udp:" { for (i = 2; i <= NF; i++) if (key[i] == "RcvbufErrors") v4 = $i }
        $1 == "Udp6RcvbufErrors" { v6 = $2 }
        END { print v4 + v6 }' /proc/net/snmp /proc/net/snmp6
}

# User plus system CPU time of PID so far, in clock ticks: of all its threads, those that
# have ended included (the process's line of /proc, not a thread's). The command name in
# field 2 has no spaces here, so the fields can be counted.
cpu_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# The CPU time of PID (as cpu_of) once it has gone idle: a server whose report runs behind
# its answers goes on working for them after the load has stopped. Idle is no tick in
# 0.3 s; it waits settle_seconds at most.
settled_cpu() {
    local last now step
    last=$(cpu_of "$1")
    for ((step = 0; step < settle_seconds * 10 / 3; step++)); do
        sleep 0.3
        now=$(cpu_of "$1")
        [ "$now" = "$last" ] && break
        last=$now
    done
    echo "$last"
}

# Horalith's peak memory once it has settled, before any load.
measure_idle() {
    sleep 1
    idle_hwm=$(status_kb "$horalith_pid" VmHWM)
}

# Peak memory and CPU time over `requests` answered requests from one sender.
measure_memory() {
    local before line
    before=$(settled_cpu "$horalith_pid")
    line=$(load horalith --window 64 --count "$requests" --duration 3600 --timeout 2000)
    memory_answered=$(field "$line" answered)
    local after
    after=$(settled_cpu "$horalith_pid")
    busy_hwm=$(status_kb "$horalith_pid" VmHWM)
    busy_rss=$(status_kb "$horalith_pid" VmRSS)
    memory_cpu_ms=$(awk -v t=$((after - before)) -v hz="$clock_ticks" -v n="$memory_answered" \
        'BEGIN { printf "%.1f", (n > 0 ? t * 1000 / hz / n * 1000 : 0) }')
    echo "answered $memory_answered of $requests at $(field "$line" answers_per_s) answers/s"
}

# True when SERVER lost under 1 % of an open-loop trial at RATE requests per second.
keeps_up() {
    local line
    line=$(load "$1" --rate "$2" --duration "$trial_seconds" --count 100000000)
    sleep 0.3  # let a server that fell behind empty its queue before the next trial
    awk -v loss="$(field "$line" loss_pct)" 'BEGIN { exit !(loss < 1) }'
}

# The highest open-loop rate with under 1 % loss, searched from START requests per second:
# doubling or halving until the answer changes, then bisecting. Bounded in trials.
open_loop_limit() {
    local server=$1 start=$2 good=0 bad=0 rate step
    rate=$start
    for ((step = 0; step < ramp_steps; step++)); do
        if keeps_up "$server" "$rate"; then
            good=$rate
            [ "$bad" -ne 0 ] && break
            rate=$((rate * 2))
        else
            bad=$rate
            [ "$good" -ne 0 ] && break
            rate=$((rate / 2))
            [ "$rate" -lt 10 ] && break
        fi
    done
    if [ "$good" -ne 0 ] && [ "$bad" -ne 0 ]; then
        for ((step = 0; step < bisect_steps; step++)); do
            rate=$(((good + bad) / 2))
            if keeps_up "$server" "$rate"; then good=$rate; else bad=$rate; fi
        done
    fi
    echo "$good"
}

# The offset in ms, without its sign, that a chronyd client (chronyd -Q: measure, print,
# leave the clock alone) finds against SERVER while ntpload keeps 64 requests in flight
# to it, or with "idle" as the second argument without the load. Both run on one clock,
# so all of it is error. Empty when the client got no measurement in time.
measure_offset() {
    local server=$1 output
    if [ "${2:-}" != idle ]; then
        # ip netns exec replaces itself with ntpload, so background_pid is the load's own PID.
        ip netns exec "$ns" "$ntpload" $(aim_at "$server") --window 64 --count 100000000 \
            --duration $((client_timeout + 1)) >/dev/null 2>&1 &
        background_pid=$!
        sleep 0.5  # the load is under way before the client's first request
    fi
    output=$(ip netns exec "$ns" chronyd -Q -t "$client_timeout" \
        "server $(address_of "$server") port $(port_of "$server") iburst maxsamples 8" \
        "bindacqaddress $client_source" "pidfile $work/client.pid" 2>&1) || true
    [ -z "$background_pid" ] || wait "$background_pid" || true
    background_pid=
    sed -n 's/.*System clock wrong by \([-+0-9.e]*\) seconds.*/\1/p' <<<"$output" |
        awk '{ printf "%.3f\n", ($1 < 0 ? -$1 : $1) * 1000 }'
}

# Latency of SERVER at the fast steady rate.
measure_fast() {
    local line
    line=$(load "$1" --rate "$fast_rate" --duration "$steady_seconds" --count 100000000)
    fast50[$1]+=" $(field "$line" p50_us)"
    fast99[$1]+=" $(field "$line" p99_us)"
}

# One round against SERVER: latency at window 1 and at a steady rate, throughput at window
# 64, open-loop limit, and a client's offset under window-64 load.
measure_round() {
    local server=$1 pid line before answered
    pid=$(pid_of "$server")
    before=$(settled_cpu "$pid")
    line=$(load "$server" --window 1 --count 20000 --duration "$closed_seconds")
    cpu1_ticks[$server]=$((${cpu1_ticks[$server]:-0} + $(settled_cpu "$pid") - before))
    cpu1_answers[$server]=$((${cpu1_answers[$server]:-0} + $(field "$line" answered)))
    p50[$server]+=" $(field "$line" p50_us)"
    p99[$server]+=" $(field "$line" p99_us)"

    line=$(load "$server" --rate "$steady_rate" --duration "$steady_seconds" --count 100000000)
    steady50[$server]+=" $(field "$line" p50_us)"
    steady99[$server]+=" $(field "$line" p99_us)"
    measure_fast "$server"

    before=$(settled_cpu "$pid")
    line=$(load "$server" --window 64 --count 100000000 --duration "$closed_seconds")
    answered=$(field "$line" answered)
    cpu_ticks[$server]=$((${cpu_ticks[$server]:-0} + $(settled_cpu "$pid") - before))
    cpu_answers[$server]=$((${cpu_answers[$server]:-0} + answered))
    rate64[$server]+=" $(field "$line" answers_per_s)"
    p99w64[$server]+=" $(field "$line" p99_us)"

    local start
    start=$(awk -v r="$(field "$line" answers_per_s)" 'BEGIN { r = int(r); print (r > 100 ? r : 100) }')
    openmax[$server]+=" $(open_loop_limit "$server" "$start")"
    offset[$server]+=" $(measure_offset "$server")"
}

# Horalith again with --fine, and in each of `rounds` rounds the offset a chronyd client
# finds against it and against chronyd, idle and under window-64 load.
measure_fine_offsets() {
    local round server
    kill "$horalith_pid"
    wait "$horalith_pid" 2>/dev/null || true
    horalith_pid=
    start_horalith --fine
    for ((round = 1; round <= rounds; round++)); do
        for server in chronyd horalith; do
            fine_idle[$server]+=" $(measure_offset "$server" idle)"
            fine_loaded[$server]+=" $(measure_offset "$server")"
            echo "round $round $server: offset ${fine_idle[$server]##* } ms idle," \
                "${fine_loaded[$server]##* } ms under window-64 load"
        done
    done
}

# Messages left out of the report so far, by the record's "not-reported" lines that the
# reader kept in $work/not-reported.jsonl.
not_reported_so_far() {
    sed -n 's/.*"messages":\([0-9]*\).*/\1/p' "$work/not-reported.jsonl" | awk '{ n += $1 } END { print n + 0 }'
}

# Waits until Horalith's report has caught up with a load that has ended. The engine hands
# on its count of messages left out with the next datagram it takes in once the report has
# room again, so one more request follows the load; without it the count would wait for
# the next load.
report_left_out() {
    settled_cpu "$horalith_pid" >/dev/null
    load horalith --count 1 --timeout 200 >/dev/null
    settled_cpu "$horalith_pid" >/dev/null
}

# The messages left out of the report under a load of ntpload's ARGUMENTS, once the report
# has caught up; the load's result line goes to $work/left-out-load.txt.
left_out_under() {
    local before
    before=$(not_reported_so_far)
    load horalith "$@" --count 100000000 >"$work/left-out-load.txt"
    report_left_out
    echo $(($(not_reported_so_far) - before))
}

# Horalith again, now keeping a record, in a pipe that a reader keeps only the record's
# "not-reported" lines of; then in each of `rounds` rounds, the messages left out of the
# report at the steady rate, with 64 in flight and at the fast steady rate (with ONLY
# "fast", at that rate alone). The record is how these are counted: the window shows them
# only on screen. A record takes the report more work than the window alone, so these are
# counted with that work added.
measure_not_reported() {
    local round line only=${1:-}
    kill "$horalith_pid"
    wait "$horalith_pid" 2>/dev/null || true
    horalith_pid=
    mkfifo "$work/record.pipe"
    grep --line-buffered -F '"kind":"not-reported"' <"$work/record.pipe" >"$work/not-reported.jsonl" &
    reader_pid=$!
    start_horalith --record "$work/record.pipe"
    for ((round = 1; round <= rounds; round++)); do
        if [ "$only" != fast ]; then
            not_reported_steady+=" $(left_out_under --rate "$steady_rate" --duration "$steady_seconds")"
            echo "round $round: ${not_reported_steady##* } of $(field "$(<"$work/left-out-load.txt")" sent)" \
                "not reported at $steady_rate/s"
            not_reported_64+=" $(left_out_under --window 64 --duration "$closed_seconds")"
            echo "round $round: ${not_reported_64##* } of $(field "$(<"$work/left-out-load.txt")" sent)" \
                "not reported with 64 in flight"
        fi
        not_reported_fast+=" $(left_out_under --rate "$fast_rate" --duration "$steady_seconds")"
        line=$(<"$work/left-out-load.txt")
        echo "round $round: ${not_reported_fast##* } of $(field "$line" sent) not reported at $fast_rate/s" \
            "(p50 $(field "$line" p50_us) us, p99 $(field "$line" p99_us) us with the record kept)"
    done
}

# The report stage's own rate: report_bench, once per round.
measure_report_rate() {
    local round
    for ((round = 1; round <= rounds; round++)); do
        report_rate+=" $("$report_bench" --benchmark_format=csv 2>/dev/null |
            awk -F, '$1 ~ /ReportStage/ { printf "%.0f\n", $7 }')"
        echo "round $round: the report stage alone: ${report_rate##* } messages/s"
    done
}

# The median of the values in $1; nothing when there are none.
median() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END {
    if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# One row: the two medians with DECIMALS places (default 1) and their ratio
# Horalith/chronyd; "-" for a value or ratio there is none of.
row() {
    local h c
    c=$(median "$2")
    h=$(median "$3")
    awk -v name="$1" -v c="$c" -v h="$h" -v unit="$4" -v places="${5:-1}" 'BEGIN {
        fmt = "%12." places "f"
        cs = c == "" ? sprintf("%12s", "-") : sprintf(fmt, c)
        hs = h == "" ? sprintf("%12s", "-") : sprintf(fmt, h)
        r = c > 0 && h != "" ? h / c : 0
        rs = r == 0 ? sprintf("%8s", "-") : sprintf(r < 1000 ? "%8.3g" : "%8.0f", r)
        printf "  %-36s %s %s %s  %s\n", name, cs, hs, rs, unit }'
}

# The rows of the fast steady rate and the report stage's own rate.
fast_rows() {
    row "latency p50, $fast_rate requests/s" "${fast50[chronyd]}" "${fast50[horalith]}" us
    row "latency p99, $fast_rate requests/s" "${fast99[chronyd]}" "${fast99[horalith]}" us
    row "not reported, $fast_rate requests/s" "" "$not_reported_fast" "messages (record kept)" 0
    row "report stage alone" "" "$report_rate" "messages/s (record kept)" 0
}

# The medians and ratios; with ONLY "fast", those of the fast steady rate alone.
report() {
    local only=${1:-}
    echo
    echo "== medians of $rounds rounds"
    printf '  %-36s %12s %12s %8s\n' "" chronyd Horalith ratio
    if [ "$only" = fast ]; then
        fast_rows
        echo "result rounds=$rounds fast_p50_ratio=$(ratio_of fast50) fast_p99_ratio=$(ratio_of fast99)" \
            "not_reported_fast=$(median "$not_reported_fast") report_rate=$(median "$report_rate")"
        return
    fi
    row "latency p50, window 1" "${p50[chronyd]}" "${p50[horalith]}" us
    row "latency p99, window 1" "${p99[chronyd]}" "${p99[horalith]}" us
    row "answers/s, window 64" "${rate64[chronyd]}" "${rate64[horalith]}" "answers/s"
    row "latency p99, window 64" "${p99w64[chronyd]}" "${p99w64[horalith]}" us
    row "open-loop rate with under 1 % loss" "${openmax[chronyd]}" "${openmax[horalith]}" "requests/s"
    row "latency p50, $steady_rate requests/s" "${steady50[chronyd]}" "${steady50[horalith]}" us
    row "latency p99, $steady_rate requests/s" "${steady99[chronyd]}" "${steady99[horalith]}" us
    row "client offset under window-64 load" "${offset[chronyd]}" "${offset[horalith]}" "ms (chronyd -Q)" 3
    row "client offset, --fine" "${fine_idle[chronyd]}" "${fine_idle[horalith]}" "ms (chronyd -Q, idle)" 3
    row "client offset, --fine, window-64 load" "${fine_loaded[chronyd]}" "${fine_loaded[horalith]}" \
        "ms (chronyd -Q)" 3
    row "not reported, $steady_rate requests/s" "" "$not_reported_steady" "messages (record kept)" 0
    row "not reported, window 64" "" "$not_reported_64" "messages (record kept)" 0
    fast_rows
    cpu_row "CPU per 1000 answers, window 1" cpu1_ticks cpu1_answers
    cpu_row "CPU per 1000 answers, window 64" cpu_ticks cpu_answers
    echo
    echo "== Horalith memory and CPU"
    printf '  %-36s %12s kB\n' "peak RSS idle (VmHWM)" "$idle_hwm"
    printf '  %-36s %12s kB (%+d kB; RSS now %s kB)\n' "peak RSS after rounds + $memory_answered" "$busy_hwm" \
        $((busy_hwm - idle_hwm)) "$busy_rss"
    printf '  %-36s %12s ms\n' "CPU per 1000 answers" "$memory_cpu_ms"
    echo "result rounds=$rounds p50_ratio=$(ratio_of p50) p99_ratio=$(ratio_of p99)" \
        "rate64_ratio=$(ratio_of rate64) p99w64_ratio=$(ratio_of p99w64) open_ratio=$(ratio_of openmax) steady_p50_ratio=$(ratio_of steady50)" \
        "steady_p99_ratio=$(ratio_of steady99) offset_ratio=$(ratio_of offset)" \
        "fast_p50_ratio=$(ratio_of fast50) fast_p99_ratio=$(ratio_of fast99)" \
        "fine_offset_ms=$(median "${fine_idle[horalith]}") fine_offset_loaded_ms=$(median "${fine_loaded[horalith]}")" \
        "idle_hwm_kb=$idle_hwm" \
        "busy_hwm_kb=$busy_hwm answered=$memory_answered cpu_ms_per_1000=$memory_cpu_ms" \
        "not_reported_steady=$(median "$not_reported_steady") not_reported_64=$(median "$not_reported_64")" \
        "not_reported_fast=$(median "$not_reported_fast") report_rate=$(median "$report_rate")"
}

# One row of CPU time per 1000 answers over all rounds: NAME, then the names of the arrays of
# clock ticks and of answers.
cpu_row() {
    local -n ticks=$2 answers=$3
    awk -v name="$1" -v ct="${ticks[chronyd]:-0}" -v ca="${answers[chronyd]:-0}" -v ht="${ticks[horalith]:-0}" \
        -v ha="${answers[horalith]:-0}" -v hz="$clock_ticks" 'BEGIN {
        c = ca > 0 ? ct * 1e6 / hz / ca : 0; h = ha > 0 ? ht * 1e6 / hz / ha : 0
        printf "  %-36s %12.1f %12.1f %8.3g  %s\n", name, c, h, (c > 0 ? h / c : 0), "ms" }'
}

# Horalith's median over chronyd's for the array named NAME.
ratio_of() {
    local -n values=$1
    awk -v c="$(median "${values[chronyd]}")" -v h="$(median "${values[horalith]}")" \
        'BEGIN { r = c > 0 ? h / c : 0; printf (r < 1000 ? "%.3g" : "%.0f"), r }'
}

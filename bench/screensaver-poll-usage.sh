#!/usr/bin/env bash
# Measures the cost of the screen saver's idle-time poll, the input ages on KDE Plasma
# without an idle protocol: a private session bus with a scripted screen saver
# (python3-dbusmock) answering GetSessionIdleTime, and `plomvex-bench screensaver-poll`
# against it, which prints its CPU with the event loop idle and then with the poll
# running. Also prints the bus daemon's CPU, all of it charged to the poll's spell (the
# idle spell sends nothing), and the load averages.
# Usage: bench/screensaver-poll-usage.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(cd "${1:-build}" && pwd)"
seconds="${2:-60}"
bench="$build_dir/bin/plomvex-bench"
[ -x "$bench" ] || { echo "no plomvex-bench in $build_dir/bin (build first)" >&2; exit 2; }

work="$(mktemp -d)"
bus_pid=""
mock_pid=""
cleanup() {
  [ -n "$mock_pid" ] && kill -TERM "$mock_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill -TERM "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

dbus-daemon --session --nofork --print-address=1 >"$work/address" &
bus_pid=$!
for _ in $(seq 100); do [ -s "$work/address" ] && break; sleep 0.05; done
address="$(head -n 1 "$work/address")"
[ -n "$address" ] || { echo "the bus daemon did not start" >&2; exit 2; }
export DBUS_SESSION_BUS_ADDRESS="$address"

service=org.freedesktop.ScreenSaver
path=/org/freedesktop/ScreenSaver
/usr/bin/python3 -m dbusmock --session "$service" "$path" "$service" >/dev/null 2>&1 &
mock_pid=$!
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest="$service" "$path" org.freedesktop.DBus.Mock.AddMethod \
    string:"$service" string:GetSessionIdleTime string: string:u string:'ret = dbus.UInt32(1500)' \
    >/dev/null 2>&1 && break
  sleep 0.1
done

ticks="$(getconf CLK_TCK)"
bus_start="$(awk '{print $14 + $15}' "/proc/$bus_pid/stat")"
result="$(QT_QPA_PLATFORM=offscreen "$bench" screensaver-poll --seconds "$seconds")"
bus_end="$(awk '{print $14 + $15}' "/proc/$bus_pid/stat")"
bus_cpu="$(awk -v t="$((bus_end - bus_start))" -v hz="$ticks" -v s="$seconds" \
  'BEGIN { printf "%.3f", 100 * t / hz / s }')"
echo "$result bus_daemon_cpu_percent=$bus_cpu (load $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores)"

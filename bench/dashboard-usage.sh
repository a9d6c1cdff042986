#!/usr/bin/env bash
# Lives with the dashboard on a five-year history as a user would and checks the goals:
# the session log opens within 300 ms; with it shown and a session running the program
# stays under 2 % of a core over a minute and answers a click within 100 ms; the work
# menu stays open while the session runs; closed again, it leaves the program under 0.5 %.
# Runs on the X server in DISPLAY, else under xvfb-run.
# Usage: bench/dashboard-usage.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
seconds="${2:-60}"
bench="$build_dir/bin/plomvex-bench"
[ -x "$bench" ] || { echo "no bench program at $bench (build first)" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build_dir" "$seconds"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

run() {
  env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$bench" dashboard --seconds "$seconds" "$@" 2>/dev/null
}
out="$(run)"
echo "$out"
# The same minute after the session log was looked at and the window closed: the
# Tracker's own ticks and saves, without clicks or the stall probe, so the dashboard's
# share is the difference less the probe's own wake-ups; a closed dashboard must cost no
# more than the idle program's goal.
closed_out="$(run --closed)"
echo "$closed_out"
value() { echo "$out" | tr ' ' '\n' | awk -F= -v k="$1" '$1 == k { print $2 }'; }
closed_cpu="$(echo "$closed_out" | tr ' ' '\n' | awk -F= '$1 == "closed_cpu_percent" { print $2 }')"
open_ms="$(value session_log_open_ms)"
cpu="$(value cpu_percent)"
click="$(value click_worst_ms)"
menu="$(value menu_stayed_open)"
failed=0
awk -v v="$open_ms" 'BEGIN { exit !(v < 300) }' || { echo "the session log took ${open_ms} ms to open (goal 300 ms)" >&2; failed=1; }
awk -v v="$cpu" 'BEGIN { exit !(v < 2) }' || { echo "CPU ${cpu} % of a core with the session log shown (goal 2 %)" >&2; failed=1; }
awk -v v="$click" 'BEGIN { exit !(v < 100) }' || { echo "a click waited ${click} ms (goal 100 ms)" >&2; failed=1; }
awk -v v="$closed_cpu" 'BEGIN { exit !(v < 0.5) }' || { echo "CPU ${closed_cpu} % of a core with the dashboard closed (goal 0.5 %)" >&2; failed=1; }
[ "$menu" = yes ] || { echo "the work menu closed while the session ran" >&2; failed=1; }
exit "$failed"

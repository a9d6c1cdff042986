#!/usr/bin/env bash
# Lives with the dashboard on a five-year history as a user would and checks the goals.
# First every page (the thirteen of the navigation and Settings) is opened through the
# navigation popover (Settings through its button) with page motion on, in the window the
# program builds, and shown for PAGE-SECONDS with a session running; per page it prints
# the time from the click until the event loop answers after the page's first paint
# (goal 300 ms), the worst stall while the page faded in and settled, the CPU while it
# was shown (goal 2 % of a core) and the resident memory after it (goal 150 MB after
# every page). Then, with the session log shown for SECONDS, a click answers within
# 100 ms and the work menu stays open while the session runs; closed again, the
# dashboard leaves the program under 0.5 %.
# Runs on the X server in DISPLAY, else under xvfb-run.
# Usage: bench/dashboard-usage.sh [build-dir] [seconds] [page-seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
seconds="${2:-60}"
page_seconds="${3:-30}"
bench="$build_dir/bin/plomvex-bench"
[ -x "$bench" ] || { echo "no bench program at $bench (build first)" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build_dir" "$seconds" "$page_seconds"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

run() {
  env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$bench" "$@" 2>/dev/null
}
failed=0

# Every page. A first short pass draws the built-in wallpapers into the cache, as the
# program did long ago for someone with five years of history.
run pages --seconds 1 >/dev/null || true
pages_out="$(run pages --seconds "$page_seconds")" || failed=1
echo "$pages_out" | awk '
  BEGIN { printf "%-14s %10s %10s %8s %8s\n", "page", "answer ms", "stall ms", "CPU %", "RSS MB" }
  /^page=/ {
    match($0, /page="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7)
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    printf "%-14s %10s %10s %8s %8s\n", name, v["answer_ms"], v["worst_stall_ms"], v["cpu_percent"], v["rss_mb"]
  }
  /^start|^sessions=/ { print }'
while IFS= read -r line; do
  name="$(echo "$line" | sed -n 's/^page="\([^"]*\)".*/\1/p')"
  field() { echo "$line" | tr ' ' '\n' | awk -F= -v k="$1" '$1 == k { print $2 }'; }
  answer="$(field answer_ms)"; cpu_page="$(field cpu_percent)"
  awk -v v="$answer" 'BEGIN { exit !(v + 0 < 300 && v != "frozen") }' \
    || { echo "$name took ${answer} ms to answer after its click (goal 300 ms)" >&2; failed=1; }
  awk -v v="$cpu_page" 'BEGIN { exit !(v < 2) }' \
    || { echo "CPU ${cpu_page} % of a core with $name shown (goal 2 %)" >&2; failed=1; }
done < <(echo "$pages_out" | grep '^page=')
last_rss="$(echo "$pages_out" | grep '^page=' | tail -1 | tr ' ' '\n' | awk -F= '$1 == "rss_mb" { print $2 }')"
awk -v v="${last_rss:-0}" 'BEGIN { exit !(v > 0 && v < 150) }' \
  || { echo "resident ${last_rss} MB after every page (goal 150 MB)" >&2; failed=1; }

out="$(run dashboard --seconds "$seconds")"
echo "$out"
# The same minute after the session log was looked at and the window closed: the
# Tracker's own ticks and saves, without clicks or the stall probe, so the dashboard's
# share is the difference less the probe's own wake-ups; a closed dashboard must cost no
# more than the idle program's goal.
closed_out="$(run dashboard --seconds "$seconds" --closed)"
echo "$closed_out"
value() { echo "$out" | tr ' ' '\n' | awk -F= -v k="$1" '$1 == k { print $2 }'; }
closed_cpu="$(echo "$closed_out" | tr ' ' '\n' | awk -F= '$1 == "closed_cpu_percent" { print $2 }')"
open_ms="$(value session_log_open_ms)"
cpu="$(value cpu_percent)"
click="$(value click_worst_ms)"
menu="$(value menu_stayed_open)"
awk -v v="$open_ms" 'BEGIN { exit !(v < 300) }' || { echo "the session log took ${open_ms} ms to open (goal 300 ms)" >&2; failed=1; }
# The CPU goal with a page shown is checked per page above; this run's CPU also counts
# its own 50 stall probes a second and the navigation opened and closed every 3 s.
echo "session log run with probes and clicks: CPU ${cpu} % of a core"
awk -v v="$click" 'BEGIN { exit !(v < 100) }' || { echo "a click waited ${click} ms (goal 100 ms)" >&2; failed=1; }
awk -v v="$closed_cpu" 'BEGIN { exit !(v < 0.5) }' || { echo "CPU ${closed_cpu} % of a core with the dashboard closed (goal 0.5 %)" >&2; failed=1; }
[ "$menu" = yes ] || { echo "the work menu closed while the session ran" >&2; failed=1; }
exit "$failed"

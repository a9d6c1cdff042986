#!/usr/bin/env bash
# Measures the program's idle cost: a session running, the dashboard closed, one minute.
# Prints CPU % of one core and the largest resident set; fails when over the goals
# (0.5 % of a core, 100 MB). Usage: bench/idle-usage.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
seconds="${2:-60}"
program="$build_dir/bin/plomvex"
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"

# A session of "Essay" paused on quit a moment ago: the program continues it at start
# and, with the continue option, does not open the dashboard.
/usr/bin/python3 - "$work/tracking.json" <<'PY'
import json, sys, time, uuid
now = time.time() - 978307200
item, session = str(uuid.uuid4()).upper(), str(uuid.uuid4()).upper()
json.dump({"items": [{"id": item, "name": "Essay", "group": "Other"}],
           "completed": [{"id": session, "itemID": item, "start": now - 600, "end": now - 5,
                          "endReason": "Paused · app closed"}],
           "pausedItemID": item, "pausedReason": "Paused · app closed", "onboarded": True},
          open(sys.argv[1], "w"), ensure_ascii=False)
PY
session_id="$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["completed"][0]["id"])' "$work/tracking.json")"

env QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
    PLOMVEX_DATA_FILE="$work/tracking.json" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    "$program" --continue-after-update "$session_id" &
pid=$!
sleep 3 # start-up is not idle time
/usr/bin/python3 -c 'import json,sys; sys.exit(0 if json.load(open(sys.argv[1])).get("active") else 1)' \
  "$work/tracking.json" || { echo "the session did not continue; nothing to measure" >&2; kill -TERM "$pid"; exit 2; }

ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }

start_ticks="$(cpu_ticks)"
start_time="$(date +%s.%N)"
max_rss=0
for _ in $(seq "$seconds"); do
  sleep 1
  rss="$(rss_kb)"; [ "$rss" -gt "$max_rss" ] && max_rss="$rss"
done
end_ticks="$(cpu_ticks)"
end_time="$(date +%s.%N)"
kill -TERM "$pid"; wait "$pid" || true

cpu_percent="$(awk -v t="$((end_ticks - start_ticks))" -v hz="$ticks" -v a="$start_time" -v b="$end_time" \
  'BEGIN { printf "%.3f", 100 * t / hz / (b - a) }')"
rss_mb="$(awk -v k="$max_rss" 'BEGIN { printf "%.1f", k / 1024 }')"
echo "idle with a session running: CPU ${cpu_percent} % of one core, resident ${rss_mb} MB (over ${seconds} s)"
awk -v c="$cpu_percent" -v r="$rss_mb" 'BEGIN { exit !(c < 0.5 && r < 100) }' \
  || { echo "over the goal (0.5 % of a core, 100 MB)" >&2; exit 1; }

#!/usr/bin/env bash
# Measures the program's idle cost on a real X display under a window manager: a session
# running, the dashboard and the panels closed, one minute each on a fresh data file and
# on a five-year history, then a minute with the status clock open on the history, then
# the desktop pet on a fresh file: roaming, resting (its figure bobbing, swaying and
# blinking on the slow resting timeline), and resting with the session's time shown above
# it, which counts every second.
# Prints CPU % of one core and the largest resident set with the load averages; fails when
# an idle run is over the goals (0.5 % of a core, 100 MB; 1 % while the pet roams, 0.4 %
# while it rests, 0.5 % while it rests under the running time). Runs on the X server in DISPLAY, else under xvfb-run; starts openbox
# when no window manager runs.
# Usage: bench/idle-usage.sh [build-dir] [seconds] [runs]
#   runs: a pattern (grep -E) of the run names to do, for example 'pet-resting'; all by default.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(cd "${1:-build}" && pwd)"
seconds="${2:-60}"
runs="${3:-.}"
program="$build_dir/bin/plomvex"
bench="$build_dir/bin/plomvex-bench"
[ -x "$program" ] && [ -x "$bench" ] || { echo "no program in $build_dir/bin (build first)" >&2; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build_dir" "$seconds" "$runs"
fi

work="$(mktemp -d)"
window_manager=""
cleanup() {
  [ -n "$window_manager" ] && kill -TERM "$window_manager" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  openbox --sm-disable >/dev/null 2>&1 &
  window_manager=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
fi

# Makes the data file's last session a pause on quit of a moment ago, so the program
# continues it at start and, with the continue option, does not open the dashboard.
# Prints the session's id.
pause_on_quit() {
  /usr/bin/python3 - "$1" <<'PY'
import json, sys, time, uuid
path = sys.argv[1]
try:
    data = json.load(open(path))
except FileNotFoundError:
    data = {"items": [{"id": str(uuid.uuid4()).upper(), "name": "Essay", "group": "Other"}],
            "completed": [], "onboarded": True}
now = time.time() - 978307200
item = data["items"][0]["id"]
session = str(uuid.uuid4()).upper()
data.pop("active", None)
data.pop("checkIn", None)
data.setdefault("completed", []).append({"id": session, "itemID": item, "start": now - 600, "end": now - 5,
                                         "endReason": "Paused · app closed"})
data["pausedItemID"], data["pausedReason"] = item, "Paused · app closed"
json.dump(data, open(path, "w"), ensure_ascii=False)
print(session)
PY
}

ticks="$(getconf CLK_TCK)"
failed=0

# with_companion DATA-FILE ROAM [time]: the floating layer is the desktop pet, roaming or
# not, with the work time above it when asked.
with_companion() {
  /usr/bin/python3 - "$1" "$2" "${3:-}" <<'PY'
import json, sys, uuid
path, roam, time_shown = sys.argv[1], sys.argv[2] == "roam", sys.argv[3] == "time"
data = {"items": [{"id": str(uuid.uuid4()).upper(), "name": "Essay", "group": "Other"}],
        "completed": [], "onboarded": True}
data["floatingPreferences"] = {"style": "Floating companion", "anchor": "Bottom right", "opacity": 90,
                               "size": 100, "showWhileIdle": False, "roam": roam}
if time_shown:
    data["desktopClockEnabled"] = True
json.dump(data, open(path, "w"), ensure_ascii=False)
PY
}

# measure NAME DATA-FILE [open-clock] [goal]: one run of the program.
measure() {
  local name="$1" file="$2" open_clock="${3:-}" goal="${4:-0.5}"
  grep -qE "$runs" <<<"$name" || return 0
  local runtime="$work/runtime-$name"
  mkdir -m 700 "$runtime"
  local session
  session="$(pause_on_quit "$file")"
  env QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
      PLOMVEX_DATA_FILE="$file" XDG_RUNTIME_DIR="$runtime" \
      XDG_CONFIG_HOME="$work/config-$name" XDG_DATA_HOME="$work/data-$name" \
      "$program" --continue-after-update "$session" 2>/dev/null &
  local pid=$!
  local started=""
  for _ in $(seq 100); do
    if /usr/bin/python3 -c 'import json,sys; sys.exit(0 if json.load(open(sys.argv[1])).get("active") else 1)' \
         "$file" 2>/dev/null; then started=yes; break; fi
    sleep 0.2
  done
  [ -n "$started" ] || { echo "$name: the session did not continue; nothing to measure" >&2; kill -TERM "$pid"; exit 2; }
  if [ -n "$open_clock" ]; then
    xdotool mousemove 960 400 key ctrl+alt+super+w
    for _ in $(seq 50); do
      xdotool search --onlyvisible --name '^PLOMVEX Clock$' >/dev/null 2>&1 && break
      sleep 0.2
    done
    xdotool search --onlyvisible --name '^PLOMVEX Clock$' >/dev/null 2>&1 \
      || { echo "$name: the status clock did not open" >&2; kill -TERM "$pid"; exit 2; }
  fi
  sleep 3 # start-up is not idle time

  local start_ticks start_time end_ticks end_time max_rss=0 rss
  start_ticks="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
  start_time="$(date +%s.%N)"
  for _ in $(seq "$seconds"); do
    sleep 1
    rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")"
    [ "$rss" -gt "$max_rss" ] && max_rss="$rss"
  done
  end_ticks="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
  end_time="$(date +%s.%N)"
  kill -TERM "$pid"; wait "$pid" || true

  local cpu rss_mb
  cpu="$(awk -v t="$((end_ticks - start_ticks))" -v hz="$ticks" -v a="$start_time" -v b="$end_time" \
    'BEGIN { printf "%.3f", 100 * t / hz / (b - a) }')"
  rss_mb="$(awk -v k="$max_rss" 'BEGIN { printf "%.1f", k / 1024 }')"
  echo "$name: CPU ${cpu} % of one core, resident ${rss_mb} MB over ${seconds} s (load $(cut -d' ' -f1-3 /proc/loadavg))"
  if [ -z "$open_clock" ]; then
    awk -v c="$cpu" -v r="$rss_mb" -v g="$goal" 'BEGIN { exit !(c < g && r < 100) }' \
      || { echo "$name: over the goal ($goal % of a core, 100 MB)" >&2; failed=1; }
  fi
}

measure idle-fresh-file "$work/fresh.json"
if grep -qE "$runs" <<<$'idle-five-year-history\nstatus-clock-open-five-year-history'; then
  QT_QPA_PLATFORM=offscreen "$bench" datafile --keep "$work/history.json" >/dev/null
  cp "$work/history.json" "$work/history-clock.json"
fi
measure idle-five-year-history "$work/history.json"
measure status-clock-open-five-year-history "$work/history-clock.json" open-clock
with_companion "$work/pet-roaming.json" roam
measure pet-roaming "$work/pet-roaming.json" "" 1
with_companion "$work/pet-resting.json" rest
measure pet-resting "$work/pet-resting.json" "" 0.4
with_companion "$work/pet-resting-time-shown.json" rest time
measure pet-resting-time-shown "$work/pet-resting-time-shown.json" "" 0.5
exit "$failed"

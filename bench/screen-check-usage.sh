#!/usr/bin/env bash
# What screen checks cost the running program: a session running, checks every 15 s on
# the front window, the editor fixture in front, for two minutes each way: checks off,
# checks on with the window unchanged, with only the editor's cursor blinking, and with
# the cursor blinking and a line typed every 5 s. Prints CPU % of one core for each;
# fails when over the goals (unchanged and blinking under 1 %, typing under 3 %).
# Runs under its own Xvfb with openbox. Usage: bench/screen-check-usage.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
seconds="${2:-120}"
program="$build_dir/bin/plomvex"
bench="$build_dir/bin/plomvex-bench"
[ -x "$program" ] && [ -x "$bench" ] || { echo "no program or bench in $build_dir (build first)" >&2; exit 2; }
if [ -z "${PLOMVEX_BENCH_DISPLAY_READY:-}" ]; then
  export PLOMVEX_BENCH_DISPLAY_READY=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$build_dir" "$seconds"
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

ticks="$(getconf CLK_TCK)"

# One measured run: $1 names it, $2 turns the checks on (true/false), $3 the typing period
# (0: no typing), $4 "blink" to blink the editor's cursor. Prints the CPU % of one core
# the program used.
measure() {
  local name="$1" checks="$2" typing="$3" blink="${4:-}" run="$work/$1"
  mkdir -p "$run/runtime" && chmod 700 "$run/runtime"
  # A session of "Ledger reconciliation" paused on quit a moment ago: the program continues
  # it at start without opening the dashboard.
  /usr/bin/python3 - "$run/tracking.json" "$checks" <<'PY'
import json, sys, time, uuid
now = time.time() - 978307200
item, session = str(uuid.uuid4()).upper(), str(uuid.uuid4()).upper()
json.dump({"items": [{"id": item, "name": "Ledger reconciliation", "group": "Other"}],
           "completed": [{"id": session, "itemID": item, "start": now - 600, "end": now - 5,
                          "endReason": "Paused · app closed"}],
           "pausedItemID": item, "pausedReason": "Paused · app closed", "onboarded": True,
           "preferences": {"checkIns": False, "idleMinutes": 30, "replySeconds": 90,
                           "screenChecks": sys.argv[2] == "true", "cameraChecks": False,
                           "automaticScreenScope": "Follow foreground app", "screenSeconds": 15}},
          open(sys.argv[1], "w"), ensure_ascii=False)
PY
  local session_id
  session_id="$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["completed"][0]["id"])' "$run/tracking.json")"

  local window_options=(--fixture editor --type-every "$typing")
  [ "$blink" = blink ] && window_options+=(--blink-cursor)
  QT_QPA_PLATFORM=xcb "$bench" window "${window_options[@]}" >/dev/null 2>&1 &
  local window_pid=$!
  pids+=("$window_pid")
  local window=""
  for _ in $(seq 50); do
    window="$(xdotool search --name '^Bench window: editor$' 2>/dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "the bench window did not appear" >&2; exit 2; }

  env QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
      PLOMVEX_DATA_FILE="$run/tracking.json" XDG_RUNTIME_DIR="$run/runtime" \
      XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" \
      "$program" --continue-after-update "$session_id" >"$run/log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  sleep 3
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  # Start-up and the first check, which reads the whole window once, are not the steady
  # cost: the first check comes within one period (15 s) of the session continuing.
  sleep 20
  /usr/bin/python3 -c 'import json,sys; sys.exit(0 if json.load(open(sys.argv[1])).get("active") else 1)' \
    "$run/tracking.json" || { echo "$name: the session did not continue; nothing to measure" >&2; exit 2; }

  local start_ticks end_ticks start_time end_time
  start_ticks="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
  start_time="$(date +%s.%N)"
  sleep "$seconds"
  end_ticks="$(awk '{print $14 + $15}' "/proc/$pid/stat")"
  end_time="$(date +%s.%N)"
  kill -TERM "$pid" "$window_pid" 2>/dev/null || true
  wait "$pid" "$window_pid" 2>/dev/null || true
  awk -v t="$((end_ticks - start_ticks))" -v hz="$ticks" -v a="$start_time" -v b="$end_time" \
    'BEGIN { printf "%.3f", 100 * t / hz / (b - a) }'
}

off="$(measure off false 0)"
echo "screen checks off: CPU ${off} % of one core (over ${seconds} s)"
unchanged="$(measure unchanged true 0)"
echo "screen checks on, window unchanged: CPU ${unchanged} % of one core"
blinking="$(measure blinking true 0 blink)"
echo "screen checks on, the cursor blinking: CPU ${blinking} % of one core"
typing="$(measure typing true 5 blink)"
echo "screen checks on, the cursor blinking and a line typed every 5 s: CPU ${typing} % of one core"
failed=0
awk -v c="$unchanged" 'BEGIN { exit !(c < 1) }' || { echo "unchanged window over the goal (1 %)" >&2; failed=1; }
awk -v c="$blinking" 'BEGIN { exit !(c < 1) }' || { echo "blinking cursor over the goal (1 %)" >&2; failed=1; }
awk -v c="$typing" 'BEGIN { exit !(c < 3) }' || { echo "typing over the goal (3 %)" >&2; failed=1; }
exit "$failed"

#!/usr/bin/env bash
# Resident memory of the running program around a "Remind me" read from the front window:
# a five-year history, clocked out, the editor fixture in front; the status clock opened
# with its hot key and "Remind me" clicked, which loads the text engine and reads the
# window. Prints resident memory before, the most within 30 s after, and at 3 and 10
# minutes after (the engine is let go after its idle spell of 3 minutes), then every
# half minute between. Runs under its own Xvfb with
# openbox. Usage: bench/reminder-memory.sh [build-dir] [history-file]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
history="${2:-}"
program="$build_dir/bin/plomvex"
bench="$build_dir/bin/plomvex-bench"
[ -x "$program" ] && [ -x "$bench" ] || { echo "no program or bench in $build_dir (build first)" >&2; exit 2; }
if [ -z "${PLOMVEX_BENCH_DISPLAY_READY:-}" ]; then
  export PLOMVEX_BENCH_DISPLAY_READY=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "$build_dir" "$history"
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

if [ -n "$history" ]; then
  cp "$history" "$work/tracking.json"
else
  "$bench" datafile --keep "$work/tracking.json" >/dev/null
fi
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
# The first visible window named exactly $1, waited for up to 10 s; empty when none came.
shown_window() {
  local found=""
  for _ in $(seq 50); do
    found="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)"
    [ -n "$found" ] && break
    sleep 0.2
  done
  echo "$found"
}
QT_QPA_PLATFORM=xcb "$bench" window --fixture editor >/dev/null 2>&1 &
pids+=($!)
editor="$(shown_window 'Bench window: editor')"
[ -n "$editor" ] || { echo "the bench window did not appear" >&2; exit 2; }
env QT_QPA_PLATFORM=xcb PLOMVEX_DATA_FILE="$work/tracking.json" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$program" >"$work/log" 2>&1 &
pid=$!
pids+=("$pid")
resident() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status"; }

# Settled, with the editor in front long enough to be the window a reminder reads.
sleep 30
xdotool windowactivate --sync "$editor" >/dev/null 2>&1 || true
sleep 15
before="$(resident)"
xdotool key --clearmodifiers ctrl+alt+super+w
clock="$(shown_window 'PLOMVEX Clock')"
[ -n "$clock" ] || { echo "the status clock did not open: $(cat "$work/log")" >&2; exit 2; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$clock")"
# "Remind me" sits in the clock's footer, left of the middle.
xdotool mousemove $((X + WIDTH * 47 / 100)) $((Y + HEIGHT - 26)) click 1
clicked="$(date +%s)"
peak=0
for _ in $(seq 30); do
  sleep 1
  now="$(resident)"
  awk -v a="$now" -v b="$peak" 'BEGIN { exit !(a > b) }' && peak="$now"
done
import -window root "$work/after-click.png" 2>/dev/null && cp "$work/after-click.png" "${PLOMVEX_BENCH_SHOT:-/dev/null}" 2>/dev/null || true
# Every half minute to 10 minutes; "3 min" is read 20 s after the engine's idle spell of
# 3 minutes has ended, once it has been let go.
sleep_until() { local left=$(($1 - $(date +%s))); [ "$left" -le 0 ] || sleep "$left"; }
series=""
three=""
for at in $(seq 60 30 600); do
  if [ -z "$three" ] && [ "$at" -gt 200 ]; then
    sleep_until $((clicked + 200))
    three="$(resident)"
  fi
  sleep_until $((clicked + at))
  series+=" ${at}s:$(resident)"
done
ten="$(resident)"
echo "resident before ${before} MB, at most ${peak} MB in the 30 s after Remind me, ${three} MB at 3 min, ${ten} MB at 10 min"
echo "MB after the click:${series}"

#!/usr/bin/env bash
# Shows what a user of a bare window manager without a notification daemon sees: a
# reminder that fell due, scheduled by the last run, and no notification server on the
# session bus. The program runs under openbox on a display of its own, on a private
# session bus nobody serves notifications on; the script opens the reminders page from
# the navigation and saves a screenshot of it, which should show the waiting line
# ("Waiting for a notification service: …"). Also prints the windows and the log.
# Usage: bench/reminder-waiting-screenshot.sh [build-dir] [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"
out="${2:-reminder-waiting.png}"
program="$PWD/$build_dir/bin/plomvex"
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 2; }
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "$build_dir" "$out"
fi
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$build_dir" "$out"
fi
if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.freedesktop.Notifications 2>/dev/null | grep -q "boolean true"; then
  echo "a notification server runs on this session bus; run the script on a bus of its own" >&2
  exit 2
fi

work="$(mktemp -d /tmp/plomvex-reminder-waiting.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

# One reminder due half a minute ago (dates count from 2001-01-01 UTC), and the
# request the last run's save left for it.
python3 - "$work/tracking.json" <<'EOF'
import json, sys, time, uuid
path = sys.argv[1]
due = time.time() - 978307200.0 - 30
rid = str(uuid.uuid4()).upper()
with open(path, "w") as f:
    json.dump({"items": [], "completed": [], "onboarded": True, "presetsInstalled": True,
               "reminders": [{"id": rid, "title": "Stretch break", "date": due}]}, f)
with open(path + ".reminder-notifications", "w") as f:
    json.dump({"requests": [{"identifier": rid, "title": "PLOMVEX reminder", "body": "Stretch break", "due": due}]}, f)
EOF

env QT_QPA_PLATFORM=xcb PLOMVEX_DATA_FILE="$work/tracking.json" XDG_RUNTIME_DIR="$work/runtime" \
  XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  "$program" >"$work/log" 2>&1 &
pids+=($!)

window=""
for _ in $(seq 100); do
  window="$(xdotool search --onlyvisible --name '^PLOMVEX$' 2>/dev/null | head -1 || true)"
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the dashboard did not open" >&2; cat "$work/log" >&2; exit 1; }
sleep 2
# The window's inside on the screen (xdotool counts openbox's frame in twice).
X="$(xwininfo -id "$window" | awk -F: '/Absolute upper-left X/ { print $2 + 0 }')"
Y="$(xwininfo -id "$window" | awk -F: '/Absolute upper-left Y/ { print $2 + 0 }')"
echo "dashboard at $X,$Y"
xdotool windowactivate --sync "$window" 2>/dev/null || true
# The navigation opens from its button at the top left; "Reminders" is its fifth item.
xdotool mousemove $((X + 44)) $((Y + 75)) click 1
sleep 1
xdotool mousemove $((X + 20)) $((Y + 232)) click 1
sleep 1.5
import -window root "$out"
echo "screenshot: $out"
echo "log:"
cat "$work/log"

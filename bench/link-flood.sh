#!/usr/bin/env bash
# Measures the built program's phone link under a flood of connections on loopback: the
# program paired with a code in a GNOME Keyring of its own on a private session bus, and
# for ten seconds (by default) a host that redials at once whenever it is closed, first
# from one address (40 connections), then from twenty (4 each), while the phone (at
# 127.0.0.2, tests/link/phone_peer.py) connects ten times. After each flood the phone
# connects once at once, the program is left alone for three seconds, then the phone
# connects nine times more.
# Prints per flood: the phone's seconds to the clock during the flood and after it, the
# flood's connections, when after the flood's end the program's CPU was last over idle
# (over half a second: busier than 2 % of a core and than the busiest half second of five
# idle seconds before the floods; its threads' run time, /proc/PID/task/*/schedstat,
# sampled every 100 ms), its CPU from one to three seconds after the end against its idle
# figure, and
# its resident memory against where it started. Fails when the phone waits 2 s or more,
# the CPU is not back within 1 s or memory grew by 20 MB or more.
# The program runs on PROGRAM_CPUS (default 6,7), the phone and the flood on FLOOD_CPUS
# (default 0-5). Only loopback addresses are used.
# Usage: bench/link-flood.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(cd "${1:-build}" && pwd)"
seconds="${2:-10}"
program="$build_dir/bin/plomvex"
[ -x "$program" ] || { echo "no program in $build_dir/bin (build first)" >&2; exit 2; }
if [ -z "${LINK_FLOOD_SESSION:-}" ]; then
  export LINK_FLOOD_SESSION=1
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "$build_dir" "$seconds"
  fi
  exec dbus-run-session -- "$0" "$build_dir" "$seconds"
fi
program_cpus="${PROGRAM_CPUS:-6,7}"
flood_cpus="${FLOOD_CPUS:-0-5}"

work="$(mktemp -d)"
keyring="" pid=""
cleanup() {
  [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true
  [ -n "$keyring" ] && kill -TERM "$keyring" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"

# A keyring of the run's own, unlocked with an empty password, holding the pairing code.
env HOME="$work" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
  gnome-keyring-daemon --unlock --components=secrets --foreground < <(printf '\n') >/dev/null 2>&1 &
keyring=$!
for _ in $(seq 100); do
  gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true && break
  sleep 0.1
done
code="$(/usr/bin/python3 -c 'import os; print(os.urandom(32).hex())')"
/usr/bin/python3 - "$code" <<'PY'
import sys
import dbus
bus = dbus.SessionBus()
service = dbus.Interface(bus.get_object("org.freedesktop.secrets", "/org/freedesktop/secrets"),
                         "org.freedesktop.Secret.Service")
_, session = service.OpenSession("plain", dbus.String("", variant_level=1))
collection = dbus.Interface(bus.get_object("org.freedesktop.secrets", "/org/freedesktop/secrets/aliases/default"),
                            "org.freedesktop.Secret.Collection")
properties = {
    "org.freedesktop.Secret.Item.Label": dbus.String("PLOMVEX phone pairing"),
    "org.freedesktop.Secret.Item.Attributes": dbus.Dictionary(
        {"service": "com.plomvex.local-clock", "account": "pairing-v1"}, signature="ss"),
}
secret = dbus.Struct((session, dbus.ByteArray(b""), dbus.ByteArray(bytes.fromhex(sys.argv[1])),
                      "application/octet-stream"), signature="oayays")
_, prompt = collection.CreateItem(properties, secret, True)
if prompt != "/":
    sys.exit("the keyring asked for a prompt")
PY

# A set-up record whose last session paused on quit a moment ago: the program continues
# it and opens no window. The default data file: the link does not start on another.
mkdir -p "$work/data/PLOMVEX"
file="$work/data/PLOMVEX/tracking.json"
session="$(/usr/bin/python3 - "$file" <<'PY'
import json, sys, time, uuid
now = time.time() - 978307200
item = str(uuid.uuid4()).upper()
session = str(uuid.uuid4()).upper()
data = {"items": [{"id": item, "name": "Deck", "group": "Other"}], "onboarded": True,
        "completed": [{"id": session, "itemID": item, "start": now - 600, "end": now - 5,
                       "endReason": "Paused · app closed"}],
        "pausedItemID": item, "pausedReason": "Paused · app closed"}
json.dump(data, open(sys.argv[1], "w"), ensure_ascii=False)
print(session)
PY
)"
port="$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
env -u PLOMVEX_DATA_FILE QT_QPA_PLATFORM=xcb HOME="$work" PLOMVEX_LINK_PORT="$port" \
    XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    taskset -c "$program_cpus" "$program" --continue-after-update "$session" 2>"$work/program.log" &
pid=$!
for _ in $(seq 300); do
  ss -ltnH "sport = :$port" | grep -q . && break
  sleep 0.1
done
ss -ltnH "sport = :$port" | grep -q . || { echo "the program does not listen on port $port" >&2; cat "$work/program.log" >&2; exit 2; }
sleep 3 # start-up is not idle time

echo "phone link under a ${seconds} s flood on loopback: the program on CPUs $program_cpus, the flood and the phone on $flood_cpus (load $(cut -d' ' -f1-3 /proc/loadavg))"
taskset -c "$flood_cpus" python3 - "$PWD/tests/link" "$port" "$code" "$pid" "$seconds" <<'PY'
import multiprocessing, os, sys, threading, time
sys.path.insert(0, sys.argv[1])
import phone_peer as peer

host, port, secret, pid, seconds = "127.0.0.1", int(sys.argv[2]), bytes.fromhex(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
SAMPLE = 0.1          # seconds between samples of the program's CPU and memory
WINDOW = 5            # samples: CPU is judged over half a second
BUSY = 0.02           # share of a core over which such a window is not idle (at least)
PROMISE = 2.0         # seconds to the phone's clock
SETTLE = 1.0          # seconds after a flood within which the CPU is back at idle
GROWTH_MB = 20        # resident memory a flood may leave behind

def cpu_seconds():
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            total += int(open("/proc/%d/task/%s/schedstat" % (pid, task)).read().split()[0])
        except OSError:
            pass
    return total / 1e9

def resident_mb():
    for line in open("/proc/%d/status" % pid):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0

samples = []  # (time, CPU seconds, resident MB)
stop = threading.Event()
def sample():
    while not stop.is_set():
        samples.append((time.monotonic(), cpu_seconds(), resident_mb()))
        time.sleep(SAMPLE)
threading.Thread(target=sample, daemon=True).start()

def cpu_share(start, end):
    inside = [s for s in samples if start <= s[0] <= end]
    if len(inside) < 2:
        return 0.0
    return (inside[-1][1] - inside[0][1]) / (inside[-1][0] - inside[0][0])

def clock(bound=10.0):
    try:
        return peer.clock_within(host, port, secret, "127.0.0.2", bound)
    except AssertionError:
        return None

time.sleep(5 * SAMPLE)
clock()  # the phone's address is the one it last came from, as after a first pairing
time.sleep(3)
idle_start = time.monotonic()
time.sleep(5)
idle_end = time.monotonic()
idle = cpu_share(idle_start, idle_end)

def half_seconds(start, end):
    """(end of the window - start, share of a core) of each half second within start..end."""
    inside = [s for s in samples if start <= s[0] <= end]
    return [(b[0] - start, (b[1] - a[1]) / (b[0] - a[0])) for a, b in zip(inside, inside[WINDOW:])]

# Idle has short periodic jobs of its own: a half second is back at idle when it is no
# busier than the busiest of idle's, or than BUSY.
busy_share = max([BUSY] + [share for _, share in half_seconds(idle_start, idle_end)])
start_mb = resident_mb()
print("idle: CPU %.2f %% of a core (its busiest half second %.1f %%), resident %.1f MB" % (
    100 * idle, 100 * busy_share, start_mb))

failed = False
def flood(name, sources, per_source):
    global failed
    counter = multiprocessing.Value("l", 0, lock=False)
    attacker = multiprocessing.get_context("fork").Process(
        target=peer.redial_flood, args=(host, port, sources, per_source, seconds, counter), daemon=True)
    began = time.monotonic()
    attacker.start()
    during = []
    for attempt in range(10):
        time.sleep(max(0.0, began + 0.5 + attempt * (seconds - 1.5) / 10 - time.monotonic()))
        during.append(clock())
    attacker.join()
    ended = time.monotonic()
    after = [clock()]
    time.sleep(3)
    quiet = [s for s in samples if ended <= s[0] <= ended + 3]
    last_busy = 0.0
    busy = []
    for at, share in half_seconds(ended, ended + 3):
        if share > busy_share:
            last_busy = at
            busy.append("%.1f s: %.1f %%" % (at, 100 * share))
    settled = cpu_share(ended + 1, ended + 3)
    for _ in range(9):
        after.append(clock())
        time.sleep(0.1)
    peak_mb = max(s[2] for s in samples if s[0] >= began)
    end_mb = resident_mb()
    shown = lambda times: " ".join("-" if t is None else "%.3f" % t for t in times)
    print("%s: %d connections in %.1f s, CPU during it %.0f %% of a core" % (
        name, counter.value, ended - began, 100 * cpu_share(began, ended)))
    print("  phone's seconds to the clock during it: %s" % shown(during))
    print("  and after it: %s" % shown(after))
    print("  CPU last over %.1f %% of a core (in 0.5 s) %.1f s after its end; from 1 to 3 s after: %.2f %% of a core (idle %.2f %%)" % (
        100 * busy_share, last_busy, 100 * settled, 100 * idle))
    if busy:
        print("  half seconds over it after the end (their ends): %s" % ", ".join(busy))
    print("  resident %.1f MB at most, %.1f MB after (%.1f MB at the start)" % (peak_mb, end_mb, start_mb))
    if any(t is None or t >= PROMISE for t in during + after):
        print("  the phone waited %.0f s or more" % PROMISE); failed = True
    if last_busy > SETTLE:
        print("  the CPU was not back within %.0f s" % SETTLE); failed = True
    if end_mb - start_mb >= GROWTH_MB:
        print("  memory grew by %d MB or more" % GROWTH_MB); failed = True

flood("one address", ["127.0.0.1"], 40)
flood("twenty addresses", ["127.0.1.%d" % i for i in range(1, 21)], 4)
stop.set()
sys.exit(1 if failed else 0)
PY

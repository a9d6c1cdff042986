#!/usr/bin/env bash
# Measures the built program's phone link under floods of connections, in a network
# namespace of its own (unshare -rn: loopback only, with the test range 2001:db8::/32
# routed to it so a flooder can bind any IPv6 address of it). The program is paired with
# a code in a GNOME Keyring of its own on a private session bus. Each flood runs for ten
# seconds (by default). Paced floods ask for 20,000 new connections a second (the program
# takes what it can), each held silent until the program closes it: from one address;
# from twenty and from 250 IPv4 addresses; from a fresh IPv6 /64 per connection of a site
# other than the phone's; from a fresh IPv6 address per connection in two /64s of other
# sites; from a pool of 250 IPv4 addresses at 50, 150 and 300 a second; sending one byte
# every 4 s (800 a second); sending wrong proofs; and from the phone's saved address
# while the phone comes from new ones. One more redials at once whenever a connection is
# closed: 200 IPv6 /64s, one each. During each the phone connects twenty times,
# alternately from an address never seen before and from its saved one (for IPv6 floods
# in its own /64, 2001:db8:f::/64); after each it connects once at once, the program is
# left alone for three seconds, then the phone connects nine times more.
# Prints per flood: the phone's seconds to the clock during the flood (new and saved
# address apart) and after it, the flood's connections, when after the flood's end the
# program's CPU was last over idle (over half a second: busier than 2 % of a core and than
# the busiest half second of five idle seconds before the floods; its threads' run time,
# /proc/PID/task/*/schedstat, sampled every 100 ms), its CPU from one to three seconds
# after the end against its idle figure, and its resident memory against where it
# started. Then: a phone with a client at its own address that reconnects the moment it
# is dropped (its saved address, and four new ones); a phone from an address that just
# sent hostile frames; and, for the record, a phone at new addresses of its own /64 while
# a host there mints a fresh address per connection (at 20,000 and 4,000 a second) or uses
# each 2, 4 or 8 times (at 20,000 a second).
# Then, for the record, the accept capacity: paced floods of LINK_FLOOD_RATES connections a
# second (default 4000,8000,12000,16000,24000,32000) from 250 IPv4 addresses over flooders of
# up to 8,000 a second each, with what they really dialled, what the kernel completed, its
# listen-queue overflows and SYN cookies (the namespace's own /proc/net counters) and the
# phone's seconds to the clock at new addresses and at its saved one.
# Fails when the phone waits 2 s or more in a flood (3 s beside the client at its address,
# 1 s after hostile frames), the CPU is not back within 1 s or memory grew by 30 MB or more.
# The program runs on PROGRAM_CPUS (default 6,7), the phone and the flood on FLOOD_CPUS
# (default 0-5). LINK_FLOOD_ONLY=TEXT runs only the floods and measurements whose name holds
# TEXT ("minting": the host in the phone's own /64; "capacity": the accept capacity).
# Usage: bench/link-flood.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(cd "${1:-build}" && pwd)"
seconds="${2:-10}"
program="$build_dir/bin/plomvex"
[ -x "$program" ] || { echo "no program in $build_dir/bin (build first)" >&2; exit 2; }
if [ -z "${LINK_FLOOD_NETNS:-}" ]; then
  export LINK_FLOOD_NETNS=1
  exec unshare -rn -- "$0" "$build_dir" "$seconds"
fi
if [ -z "${LINK_FLOOD_SESSION:-}" ]; then
  # The namespace's own loopback, and the test range routed to it.
  ip link set lo up
  ip -6 addr add 2001:db8::1/128 dev lo
  ip -6 route add local 2001:db8::/32 dev lo
  sysctl -qw net.ipv6.ip_nonlocal_bind=1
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

echo "phone link under ${seconds} s floods in a network namespace of its own: the program on CPUs $program_cpus, the flood and the phone on $flood_cpus (load $(cut -d' ' -f1-3 /proc/loadavg))"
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
GROWTH_MB = 30        # resident memory a flood may leave behind (a full table of handshakes is most of it)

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
SAVED = {4: "127.0.0.2", 6: "2001:db8:f::2"}
fresh_phone = [0]

def new_address(family):
    fresh_phone[0] += 1
    n = fresh_phone[0]
    return "127.0.3.%d" % (n % 250 + 1) if family == 4 else "2001:db8:f::%x" % (0x1000 + n)

def target(family):
    return host if family == 4 else "2001:db8::1"

def clock_from(source, bound=10.0):
    family = 6 if ":" in source else 4
    try:
        return peer.clock_within(target(family), port, secret, source, bound)
    except AssertionError:
        return None

shown = lambda times: " ".join("-" if t is None else "%.3f" % t for t in times)

def start_flood(sources, per_source, seconds, behaviour, family, rate=None):
    counter = multiprocessing.Value("l", 0, lock=False)
    attacker = multiprocessing.get_context("fork").Process(
        target=peer.redial_flood, args=(target(family), port, sources, per_source, seconds, counter, behaviour, rate),
        daemon=True)
    attacker.start()
    return attacker, counter

ONLY = os.environ.get("LINK_FLOOD_ONLY", "")

def flood(name, sources, per_source=1, behaviour="hold", family=4, rate=None, saved_too=True):
    """`saved_too`: the phone tries from its saved address too (not while the flood itself
    comes from there: nothing tells the phone from a host at its very address)."""
    global failed
    if ONLY not in name:
        return
    clock_from(SAVED[family])  # the saved address is the one the phone proved last
    began = time.monotonic()
    attacker, counter = start_flood(sources, per_source, seconds, behaviour, family, rate)
    new, saved = [], []
    for attempt in range(20):
        time.sleep(max(0.0, began + 0.5 + attempt * (seconds - 1.5) / 20 - time.monotonic()))
        if attempt % 2 == 0 or not saved_too:
            new.append(clock_from(new_address(family)))
        else:
            saved.append(clock_from(SAVED[family]))
    attacker.join()
    ended = time.monotonic()
    after = [clock_from(SAVED[family])]
    time.sleep(3)
    last_busy = 0.0
    busy = []
    for at, share in half_seconds(ended, ended + 3):
        if share > busy_share:
            last_busy = at
            busy.append("%.1f s: %.1f %%" % (at, 100 * share))
    settled = cpu_share(ended + 1, ended + 3)
    for _ in range(9):
        after.append(clock_from(SAVED[family]))
        time.sleep(0.1)
    peak_mb = max(s[2] for s in samples if s[0] >= began)
    end_mb = resident_mb()
    print("%s: %d connections in %.1f s, CPU during it %.0f %% of a core" % (
        name, counter.value, ended - began, 100 * cpu_share(began, ended)))
    print("  phone's seconds to the clock during it, at new addresses: %s" % shown(new))
    print("  at its saved address: %s" % shown(saved))
    print("  and after it: %s" % shown(after))
    print("  CPU last over %.1f %% of a core (in 0.5 s) %.1f s after its end; from 1 to 3 s after: %.2f %% of a core (idle %.2f %%)" % (
        100 * busy_share, last_busy, 100 * settled, 100 * idle))
    if busy:
        print("  half seconds over it after the end (their ends): %s" % ", ".join(busy))
    print("  resident %.1f MB at most, %.1f MB after (%.1f MB at the start)" % (peak_mb, end_mb, start_mb))
    if any(t is None or t >= PROMISE for t in new + saved + after):
        print("  the phone waited %.0f s or more" % PROMISE); failed = True
    if last_busy > SETTLE:
        print("  the CPU was not back within %.0f s" % SETTLE); failed = True
    if end_mb - start_mb >= GROWTH_MB:
        print("  memory grew by %d MB or more" % GROWTH_MB); failed = True

def fresh_in(prefixes):
    """The n-th of ever new addresses across the /64s `prefixes`: the same n gives the same
    address, so a caller using each address k times passes n // k."""
    base = int.from_bytes(os.urandom(3), "big") << 24  # new addresses in every run
    def address(n):
        host = base + n // len(prefixes)
        return "%s:%x:%x:%x:%x" % (prefixes[n % len(prefixes)], (host >> 48) & 0xffff, (host >> 32) & 0xffff,
                                   (host >> 16) & 0xffff, host & 0xffff)
    return address

TOP = 20000  # connections a second a paced flood asks for: the program takes what it can
flood("one address redialling", ["127.0.0.1"], rate=TOP)
flood("twenty IPv4 addresses", ["127.0.1.%d" % i for i in range(1, 21)], rate=TOP)
flood("250 IPv4 addresses", ["127.0.4.%d" % i for i in range(1, 251)], rate=TOP)
flood("200 IPv6 /64s", ["2001:db8:1:%x::1" % n for n in range(200)], 1, family=6)
flood("fresh /64s of another site", lambda n: "2001:db8:a:%x::1" % (n % 0xffff), family=6, rate=TOP)
flood("a fresh IPv6 address per connection in two other /64s", fresh_in(["2001:db8:b:0", "2001:db8:c:0"]),
      family=6, rate=TOP)
for paced in (50, 150, 300):
    flood("a paced pool of 250 IPv4 addresses at %d a second" % paced, ["127.0.5.%d" % i for i in range(1, 251)],
          rate=paced)
flood("one byte every 4 s", ["127.0.6.%d" % i for i in range(1, 21)], behaviour="trickle", rate=800)
flood("wrong proofs", ["127.0.7.%d" % i for i in range(1, 21)], behaviour="wrong", rate=TOP)
flood("the phone's saved address flooded", [SAVED[4]], rate=TOP, saved_too=False)

# A client at the phone's own address that reconnects the moment it is dropped.
NEIGHBOUR = 3.0
def beside_a_client(address):
    attacker, _ = start_flood([address], 1, 30, "hold", 4)
    time.sleep(0.5)
    try:
        return clock_from(address, 10.0)
    finally:
        attacker.terminate()
        attacker.join()
if ONLY in "a client at the phone's address":
    clock_from(SAVED[4])
    at_saved = [beside_a_client(SAVED[4]) for _ in range(4)]
    at_new = [beside_a_client("127.0.8.%d" % i) for i in range(1, 5)]
    print("a client at the phone's address reconnecting the moment it is dropped: the phone's seconds to the clock")
    print("  at its saved address: %s; at new addresses: %s" % (shown(at_saved), shown(at_new)))
    if any(t is None or t >= NEIGHBOUR for t in at_saved + at_new):
        print("  the phone waited %.0f s or more" % NEIGHBOUR); failed = True

# Hostile frames from an address, then the phone from it.
AT_ONCE = 1.0
if ONLY in "hostile frames":
    hostile = []
    for i in range(1, 5):
        address = "127.0.9.%d" % i
        for _ in range(20):
            try:
                stranger = peer.Phone(host, port, os.urandom(32), source=address)
                stranger.take_salt()
                stranger.send({"handshake": {}})
                stranger.dropped()
                stranger.close()
            except (peer.Dropped, OSError):
                pass
        hostile.append(clock_from(address, 10.0))
    print("a phone from an address that just sent 20 wrong proofs: %s s to the clock" % shown(hostile))
    if any(t is None or t >= AT_ONCE for t in hostile):
        print("  the phone waited %.0f s or more" % AT_ONCE); failed = True

# Not a promise: a host in the phone's own /64 minting an address per connection (or using
# each a few times), the phone at addresses of that /64 it never used before.
def minting(rate, tries, bound, uses=1):
    fresh = fresh_in(["2001:db8:f:0"])
    attacker, counter = start_flood(lambda n: fresh(n // uses), 1, tries * (bound + 1) + 2, "hold", 6, rate)
    time.sleep(1)
    began = time.monotonic()
    own = [clock_from(new_address(6), bound) for _ in range(tries)]
    taken = counter.value / (time.monotonic() - began + 1)
    attacker.terminate()
    attacker.join()
    clock_from(SAVED[6])
    return own, taken

if ONLY in "minting":
    for rate, uses in ((TOP, 1), (4000, 1), (TOP, 2), (TOP, 4), (TOP, 8)):
        own, taken = minting(rate, 10, 10.0, uses)
        print("for the record, a host in the phone's own /64 using each address %s, asking %d connections a second (%.0f a second dialled), the phone at new addresses there: %s s to the clock (-: not within 10 s)" % (
            "once" if uses == 1 else "%d times" % uses, rate, taken, shown(own)))
    print("  resident %.1f MB after (%.1f MB at the start)" % (resident_mb(), start_mb))

# Where the program's accept capacity lies: paced floods of rising rates from 250 IPv4
# addresses, split over flooders of up to 8,000 a second each, and what the kernel did
# with them (this namespace's own counters, so nothing else on the machine counts). Not
# a promise: a flood the link does not keep up with fills the kernel's queue of
# connections waiting to be taken, which then drops SYNs and final ACKs alike.
def kernel_counters():
    counters = {}
    for path in ("/proc/net/netstat", "/proc/net/snmp"):
        lines = open(path).read().splitlines()
        for names, values in zip(lines[::2], lines[1::2]):
            group, names = names.split(":", 1)
            for name, value in zip(names.split(), values.split(":", 1)[1].split()):
                counters[group + "." + name] = int(value)
    return counters

KERNEL = ("Tcp.PassiveOpens", "TcpExt.ListenOverflows", "TcpExt.ListenDrops", "TcpExt.TCPReqQFullDoCookies",
          "TcpExt.SyncookiesSent", "TcpExt.SyncookiesRecv")
CAPACITY_RATES = [int(r) for r in os.environ.get("LINK_FLOOD_RATES", "4000,8000,12000,16000,24000,32000").split(",")]
if ONLY in "capacity":
    print("accept capacity: %.0f s paced floods from 250 IPv4 addresses, the phone trying 3 times from new"
          " addresses and 3 times from its saved one (load %s)" % (seconds, open("/proc/loadavg").read().split()[0]))
    for rate in CAPACITY_RATES:
        clock_from(SAVED[4])
        parts = max(1, -(-rate // 8000))
        before = kernel_counters()
        began = time.monotonic()
        floods = [start_flood(["127.%d.%d.%d" % (20 + i, n // 250, n % 250 + 1) for n in range(250)], 1, seconds, "hold",
                              4, rate / parts) for i in range(parts)]
        new, saved = [], []
        for attempt in range(6):
            time.sleep(max(0.0, began + 0.5 + attempt * (seconds - 1.5) / 6 - time.monotonic()))
            (new if attempt % 2 == 0 else saved).append(clock_from(new_address(4) if attempt % 2 == 0 else SAVED[4]))
        for attacker, _ in floods:
            attacker.join()
        ended = time.monotonic()
        after = kernel_counters()
        delta = {name: after.get(name, 0) - before.get(name, 0) for name in KERNEL}
        dialled = sum(counter.value for _, counter in floods)
        print("asked %d a second (%d flooders): %d dialled in %.1f s (%.0f a second), the kernel completed %.0f a second;"
              " CPU %.0f %% of a core" % (rate, parts, dialled, ended - began, dialled / (ended - began),
                                          delta["Tcp.PassiveOpens"] / (ended - began), 100 * cpu_share(began, ended)))
        print("  " + ", ".join("%s %d" % (name.split(".")[1], delta[name]) for name in KERNEL[1:]))
        print("  phone's seconds to the clock, at new addresses: %s; at its saved address: %s" % (shown(new), shown(saved)))
        time.sleep(2)

stop.set()
sys.exit(1 if failed else 0)
PY

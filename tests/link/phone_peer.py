#!/usr/bin/env python3
"""An independent phone for the desktop's link, written from the wire format alone.

Usage: phone_peer.py HOST PORT CODE_HEX SCENARIO
Prints "ok" and exits 0 when the scenario went as expected, else prints why and exits 1.
Only loopback addresses are accepted as HOST. Every wait is bounded.
"""
import errno
import json
import multiprocessing
import os
import selectors
import socket
import struct
import sys
import threading
import time
import uuid

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

TO_PHONE = b"plomvex-link v1 mac->phone"
TO_DESKTOP = b"plomvex-link v1 phone->mac"
WAIT = 10.0  # seconds for any one answer
# Set by the test runner: how many times longer a bound on the program's pace may be where
# the program runs slower by build (the sanitizers), never where it runs as shipped.
PATIENCE = float(os.environ.get("PHONE_PEER_PATIENCE", "1"))


class Dropped(Exception):
    pass


def derive(secret, salt, label):
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=salt, info=label).derive(secret)


class Phone:
    def __init__(self, host, port, secret, source=None):
        self.sock = socket.create_connection((host, port), timeout=WAIT,
                                             source_address=(source, 0) if source else None)
        self.secret = secret
        self.sent = 0
        self.received = 0

    def read_exactly(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise Dropped("connection closed")
            data += chunk
        return data

    def read_frame(self):
        (n,) = struct.unpack(">I", self.read_exactly(4))
        return self.read_exactly(n)

    def write_frame(self, body):
        self.sock.sendall(struct.pack(">I", len(body)) + body)

    def take_salt(self):
        salt = self.read_frame()
        if len(salt) != 32:
            raise Dropped("salt of %d bytes" % len(salt))
        self.seal_key = derive(self.secret, salt, TO_DESKTOP)
        self.open_key = derive(self.secret, salt, TO_PHONE)

    def sealed(self, message, counter=None):
        if counter is None:
            self.sent += 1
            counter = self.sent
        nonce = os.urandom(12)
        plain = json.dumps(message, separators=(",", ":")).encode()
        return nonce + AESGCM(self.seal_key).encrypt(nonce, plain, counter.to_bytes(8, "big"))

    def send(self, message):
        self.write_frame(self.sealed(message))

    def receive(self):
        body = self.read_frame()
        self.received += 1
        plain = AESGCM(self.open_key).decrypt(body[:12], body[12:], self.received.to_bytes(8, "big"))
        return json.loads(plain)

    def handshake(self):
        self.take_salt()
        self.send({"handshake": {}})
        answer = self.receive()
        if answer != {"handshake": {}}:
            raise Dropped("answer %r" % answer)

    def receive_until(self, key):
        """Messages up to the first with the case key; the clock is sent every 5 s too."""
        seen = []
        while True:
            message = self.receive()
            seen.append(message)
            if key in message:
                return seen

    def dropped(self):
        """True when the desktop closes the connection within the wait."""
        try:
            while self.sock.recv(65536):
                pass
            return True
        except (ConnectionResetError, BrokenPipeError):
            return True
        except socket.timeout:
            return False

    def close(self):
        self.sock.close()


def check(condition, why):
    if not condition:
        raise AssertionError(why)


def upper_uuid(text):
    return text == str(uuid.UUID(text)).upper()


def clock_in(host, port, secret):
    phone = Phone(host, port, secret)
    phone.handshake()
    first = phone.receive_until("clock")[-1]["clock"]["_0"]
    check(first["phase"] == "idle", "first clock %r" % first)
    check(isinstance(first["quarnelItems"], list) and first["quarnelItems"], "no Quarnel items in %r" % first)
    check(all(upper_uuid(i["id"]) for i in first["quarnelItems"]), "ids not upper case: %r" % first)
    revision = first["revision"]

    request = str(uuid.uuid4()).upper()
    phone.send({"action": {"id": request, "action": "quarnel", "revision": revision}})
    answer = phone.receive_until("result")
    check(answer[-1] == {"result": {"id": request, "accepted": True}}, "answer %r" % answer[-1])
    clock = [m for m in answer if "clock" in m][-1]["clock"]["_0"]
    check(clock["phase"] == "running" and clock["revision"] != revision, "clock after clocking in %r" % clock)
    check(clock["currentItemID"] == first["quarnelItems"][0]["id"], "current item %r" % clock)

    stale = str(uuid.uuid4()).upper()
    phone.send({"action": {"id": stale, "action": "stop", "revision": revision}})
    answer = phone.receive_until("result")
    check(answer[-1] == {"result": {"id": stale, "accepted": False}}, "stale answer %r" % answer[-1])
    check([m for m in answer if "clock" in m][-1]["clock"]["_0"]["phase"] == "running", "stale request acted")
    phone.close()


def expect_dropped(host, port, secret, what, after_salt, authenticate=False, source=None):
    phone = Phone(host, port, secret, source=source)
    if authenticate:
        phone.handshake()
    else:
        phone.take_salt()
    after_salt(phone)
    check(phone.dropped(), what + ": not dropped")
    phone.close()


def malformed(host, port, secret):
    def replay(p):
        body = p.sealed({"result": {"id": str(uuid.uuid4()).upper(), "accepted": True}})
        p.write_frame(body)
        p.write_frame(body)

    cases = [
        ("zero length", lambda p: p.sock.sendall(struct.pack(">I", 0)), False),
        ("oversized length", lambda p: p.sock.sendall(struct.pack(">I", 2000001)), False),
        ("short body", lambda p: p.write_frame(b"x" * 27), False),
        ("message before the handshake", lambda p: p.send({"clock": {"_0": {"revision": "r", "phase": "idle", "elapsed": 0}}}), False),
        ("handshake with the wrong counter", lambda p: p.write_frame(p.sealed({"handshake": {}}, counter=2)), False),
        ("a second handshake", lambda p: p.send({"handshake": {}}), True),
        ("a replayed frame", replay, True),
        ("end of stream mid-frame", lambda p: (p.sock.sendall(struct.pack(">I", 100) + b"x"), p.sock.shutdown(socket.SHUT_WR)), True),
    ]
    # Each from an address of its own: an address whose handshakes keep failing is
    # refused for a while, which is not what these cases look at.
    for number, (what, after_salt, authenticate) in enumerate(cases):
        expect_dropped(host, port, secret, what, after_salt, authenticate, source="127.0.2.%d" % (number + 1))
    expect_dropped(host, port, bytes(32), "wrong secret", lambda p: p.send({"handshake": {}}), source="127.0.2.99")
    # After all of it a real phone still pairs.
    phone = Phone(host, port, secret)
    phone.handshake()
    phone.close()


def silence(host, port, secret):
    phone = Phone(host, port, secret)
    phone.take_salt()
    started = time.monotonic()
    check(phone.dropped(), "silent phone kept")
    elapsed = time.monotonic() - started
    check(4.0 <= elapsed <= 9.0, "dropped after %.1f s" % elapsed)


def second_connection(host, port, secret):
    first = Phone(host, port, secret)
    first.handshake()
    first.receive_until("clock")
    second = Phone(host, port, secret)
    started = time.monotonic()
    check(second.dropped() and time.monotonic() - started < 2.0, "second connection not closed at once")
    request = str(uuid.uuid4()).upper()
    first.send({"action": {"id": request, "action": "stop", "revision": "stale"}})
    check(first.receive_until("result")[-1]["result"]["id"] == request, "first connection lost")
    first.close()


def flood(host, port, secret):
    silent = [socket.create_connection((host, port), timeout=WAIT) for _ in range(50)]
    # Big unfinished frames on whatever got the slot; the rest are shed at once.
    for s in silent:
        try:
            s.sendall(struct.pack(">I", 2000000) + b"\0" * 65536)
        except OSError:
            pass
    deadline = time.monotonic() + 20.0
    while True:
        try:
            phone = Phone(host, port, secret)
            phone.handshake()
            phone.close()
            break
        except (Dropped, OSError):
            check(time.monotonic() < deadline, "no phone got through the flood")
            time.sleep(0.5)
    for s in silent:
        s.close()


def squatters(host, port, secret):
    """Three strangers on another host connect and hold on until dropped, again and again,
    as fast as they can; the phone still gets in within two seconds, every time."""
    stop = threading.Event()

    def squat():
        while not stop.is_set():
            try:
                with socket.create_connection((host, port), timeout=WAIT, source_address=("127.0.0.3", 0)) as s:
                    s.settimeout(0.2)
                    while not stop.is_set():
                        try:
                            if not s.recv(65536):
                                break
                        except socket.timeout:
                            continue
            except OSError:
                pass
            time.sleep(0.05)

    threads = [threading.Thread(target=squat, daemon=True) for _ in range(3)]
    for thread in threads:
        thread.start()
    try:
        for attempt in range(1, 7):
            # The strangers take their places again, and their deadlines fall at other moments.
            time.sleep(0.4 + 0.3 * attempt)
            started = time.monotonic()
            phone = Phone(host, port, secret)
            phone.handshake()
            elapsed = time.monotonic() - started
            phone.close()
            check(elapsed < 2.0 * PATIENCE, "attempt %d: in after %.1f s" % (attempt, elapsed))
    finally:
        stop.set()
        for thread in threads:
            thread.join(WAIT)


def one_host_flood(host, port, secret):
    """Twenty connections from 127.0.0.1, each replaced as soon as it is dropped, while the
    phone connects from 127.0.0.2: it has the clock within two seconds, ten times of ten."""
    stop = threading.Event()
    connects = [0]

    def cycle():
        while not stop.is_set():
            try:
                with socket.create_connection((host, port), timeout=WAIT, source_address=("127.0.0.1", 0)) as s:
                    connects[0] += 1
                    s.settimeout(0.2)
                    while not stop.is_set():
                        try:
                            if not s.recv(65536):
                                break
                        except socket.timeout:
                            continue
            except OSError:
                time.sleep(0.05)

    threads = [threading.Thread(target=cycle, daemon=True) for _ in range(20)]
    for thread in threads:
        thread.start()
    try:
        for attempt in range(1, 11):
            time.sleep(0.3)
            started = time.monotonic()
            phone = Phone(host, port, secret, source="127.0.0.2")
            phone.handshake()
            phone.receive_until("clock")
            elapsed = time.monotonic() - started
            phone.close()
            check(elapsed < 2.0 * PATIENCE, "attempt %d: the clock after %.1f s" % (attempt, elapsed))
        # The flood did cycle: far more connections than the twenty places it kept.
        check(connects[0] > 40, "only %d flooding connections" % connects[0])
    finally:
        stop.set()
        for thread in threads:
            thread.join(WAIT)


# Sockets one flood keeps at most: a paced flood faster than the program accepts would
# otherwise pile up connections waiting in the kernel until the flooder runs out of files.
MAX_FLOOD_SOCKETS = 12000


def redial_flood(host, port, sources, per_source, seconds, counter, behaviour="hold", rate=None):
    """Keeps `per_source` connections open from each source address, dialling again at once
    whenever one is closed, from one loop, for at most `seconds`. `sources` is a list of
    addresses, or a function giving the address of the n-th connection (a host minting
    one per connection). With a `rate`, paced instead: that many new connections a second,
    round the sources in turn, each held until the program closes it, none dialled again.
    What each connection does after the salt: "hold" reads and never answers; "trickle"
    sends one byte every 4 s; "wrong" sends a proof made with another code, 44 bytes like
    the phone's."""
    open_sockets = {}  # socket -> [slot, time of its next byte or None]
    events = selectors.DefaultSelector()  # epoll: more sockets than select() can watch
    minted = [0]

    def address_for(slot):
        if callable(sources):
            minted[0] += 1
            return sources(minted[0])
        if rate is not None:
            minted[0] += 1
            return sources[minted[0] % len(sources)]
        return sources[slot // per_source]

    def dial(slot):
        source = address_for(slot)
        family = socket.AF_INET6 if ":" in source else socket.AF_INET
        if len(open_sockets) >= MAX_FLOOD_SOCKETS:
            return
        try:
            s = socket.socket(family, socket.SOCK_STREAM)
        except OSError:
            return  # out of files: the next turn, once the program has closed some
        s.setblocking(False)
        try:
            if family == socket.AF_INET6:
                s.setsockopt(socket.IPPROTO_IPV6, 75, 1)  # IPV6_FREEBIND: any address of the test's own range
            s.bind((source, 0))
            s.connect_ex((host, port))
        except OSError:
            s.close()
            return
        open_sockets[s] = [slot, time.monotonic() + 4.0 if behaviour == "trickle" else None]
        events.register(s, selectors.EVENT_READ)
        counter.value += 1

    def forget(s):
        events.unregister(s)
        s.close()
        return open_sockets.pop(s)[0]

    slots = 0 if rate is not None else per_source * (1 if callable(sources) else len(sources))
    for slot in range(slots):
        dial(slot)
    began = time.monotonic()
    deadline = began + seconds
    paced = 0
    wrong = b"\0\0\0\x2c" + os.urandom(44)
    while time.monotonic() < deadline:
        ready = events.select(0.001 if rate is not None else 0.05)
        now = time.monotonic()
        if rate is not None:
            # Bounded per turn, so the loop still reads what the program sends.
            owed = min(int((now - began) * rate) - paced, 2000)
            for _ in range(max(0, owed)):
                dial(None)
            paced += max(0, owed)
        if behaviour == "trickle":
            for s, state in list(open_sockets.items()):
                if state[1] is not None and now >= state[1]:
                    try:
                        s.send(b"\0")
                    except OSError:
                        pass
                    state[1] = now + 4.0
        for key, _ in ready:
            s = key.fileobj
            try:
                if s.recv(65536):
                    if behaviour == "wrong":
                        try:
                            s.send(wrong)
                        except OSError:
                            pass
                    continue  # a salt: held, never answered
            except BlockingIOError:
                continue
            except OSError as error:
                if error.errno in (errno.EAGAIN, errno.EINPROGRESS):
                    continue
            slot = forget(s)
            if rate is None:
                dial(slot)
        if PATIENCE > 1:
            # A build that runs the program several times slower meets a flood slowed as
            # much: the promise is about the program's share, not the machine's.
            time.sleep(0.05 * (PATIENCE - 1))
    for s in list(open_sockets):
        forget(s)


def clock_within(host, port, secret, source, seconds):
    """The phone tries again at once whenever it is dropped; seconds until it has the clock."""
    started = time.monotonic()
    while True:
        try:
            phone = Phone(host, port, secret, source=source)
            try:
                phone.sock.settimeout(max(0.1, started + seconds - time.monotonic()))
                phone.handshake()
                phone.receive_until("clock")
                return time.monotonic() - started
            finally:
                phone.close()
        except (Dropped, OSError):
            if time.monotonic() - started >= seconds:
                raise AssertionError("no clock within %.1f s" % seconds)
            time.sleep(0.1)  # a phone pauses before it tries again


def many_host_flood(host, port, secret):
    """Twenty addresses keep four connections each, redialling at once as each is closed,
    while the phone, at a new address at first, connects ten times: it has the clock within
    two seconds each time, and again once the flood has stopped."""
    counter = multiprocessing.Value("l", 0, lock=False)
    sources = ["127.0.1.%d" % i for i in range(1, 21)]
    attacker = multiprocessing.get_context("fork").Process(
        target=redial_flood, args=(host, port, sources, 4, 20.0, counter), daemon=True)
    attacker.start()
    try:
        time.sleep(0.5)  # the flood holds every place before the phone comes
        for attempt in range(1, 11):
            time.sleep(0.2)
            try:
                elapsed = clock_within(host, port, secret, "127.0.0.2", 2.0 * PATIENCE)
            except AssertionError as error:
                raise AssertionError("attempt %d: %s" % (attempt, error))
            check(elapsed < 2.0 * PATIENCE, "attempt %d: the clock after %.1f s" % (attempt, elapsed))
        flooded = counter.value
    finally:
        attacker.terminate()
        attacker.join(WAIT)
    check(flooded > 200, "only %d flooding connections" % flooded)
    for source in ("127.0.0.2", "127.0.0.3"):
        try:
            clock_within(host, port, secret, source, 2.0 * PATIENCE)
        except AssertionError as error:
            raise AssertionError("after the flood, from %s: %s" % (source, error))


def partial_header(host, port, secret):
    """A paired phone sends one byte of a header and stops: dropped at the frame deadline."""
    phone = Phone(host, port, secret)
    phone.handshake()
    phone.sock.sendall(b"\0")
    phone.sock.settimeout(20.0)  # nothing else may come before the deadline
    started = time.monotonic()
    check(phone.dropped(), "a phone stuck in a header kept")
    elapsed = time.monotonic() - started
    check(14.0 <= elapsed <= 18.0, "dropped after %.1f s" % elapsed)


def from_saved_address(host, port, secret):
    """The phone proves the pairing from 127.0.0.2, so that address is kept with it."""
    clock_within(host, port, secret, "127.0.0.2", 10.0 * PATIENCE)


def saved_address_under_minting_flood(host, port, secret):
    """A host mints a fresh loopback address per connection, forty at once, redialling at
    once; the phone at its saved address 127.0.0.2 has the clock within two seconds, five
    times of five."""
    counter = multiprocessing.Value("l", 0, lock=False)
    fresh = lambda n: "127.%d.%d.%d" % (16 + (n >> 16) % 200, (n >> 8) & 0xff, n & 0xff or 1)
    attacker = multiprocessing.get_context("fork").Process(
        target=redial_flood, args=(host, port, fresh, 40, 15.0, counter), daemon=True)
    attacker.start()
    try:
        time.sleep(1.0)
        for attempt in range(1, 6):
            try:
                elapsed = clock_within(host, port, secret, "127.0.0.2", 2.0 * PATIENCE)
            except AssertionError as error:
                raise AssertionError("attempt %d: %s" % (attempt, error))
            check(elapsed < 2.0 * PATIENCE, "attempt %d: the clock after %.1f s" % (attempt, elapsed))
            time.sleep(0.3)
        flooded = counter.value
    finally:
        attacker.terminate()
        attacker.join(WAIT)
    check(flooded > 200, "only %d flooding connections" % flooded)


def held_thousands(host, port, secret):
    """3,000 connections from twenty addresses are opened and held, none dialled again when
    the program closes it; the phone, at a new address, has the clock beside them, clocks
    in once they are gone, and the program answers as before."""
    held = []
    for n in range(3000):
        try:
            held.append(socket.create_connection(
                (host, port), timeout=WAIT, source_address=("127.0.1.%d" % (1 + n % 20), 0)))
        except OSError:
            pass
    check(len(held) > 2000, "only %d connections opened" % len(held))
    try:
        clock_within(host, port, secret, "127.0.0.2", 10.0 * PATIENCE)
    finally:
        for s in held:
            s.close()
    clock_in(host, port, secret)


SCENARIOS = {
    "clock-in": clock_in,
    "malformed": malformed,
    "silence": silence,
    "second-connection": second_connection,
    "flood": flood,
    "squatters": squatters,
    "one-host-flood": one_host_flood,
    "many-host-flood": many_host_flood,
    "partial-header": partial_header,
    "from-saved-address": from_saved_address,
    "saved-address-under-minting-flood": saved_address_under_minting_flood,
    "held-thousands": held_thousands,
}


def main():
    host, port, code, scenario = sys.argv[1:5]
    if host not in ("127.0.0.1", "::1", "localhost"):
        print("only loopback addresses")
        return 2
    try:
        SCENARIOS[scenario](host, int(port), bytes.fromhex(code))
    except Exception as error:  # the reason is the test's failure message
        print("%s: %s: %s" % (scenario, type(error).__name__, error))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Measures the whole program against GNOME Keyring with its unlock prompt open.

Each try runs on a private session bus (with the machine's service files, so the
keyring's own prompter, gcr-prompter, is started on demand and shows its dialog on the
X display in DISPLAY) a gnome-keyring-daemon whose login keyring, in a temporary home,
holds the phone pairing and is locked; the program starts, its first lookup raises the
unlock prompt, and nobody answers it.

  quit     SIGTERM once the prompt shows: the exit status and the milliseconds until the
           program ended. Goal: status 0 within 1000 ms, and the keyring still running
           and answering 2 s later (it aborts when a prompt waiting for its password is
           dismissed, which the program must never do).
  ctrlq    the same, quitting by Ctrl+Q (the menu's Quit) in the program's window.
  bound    the same by SIGTERM, the prompt left open past the program's keyring call
           bound (shortened to 2 s through PLOMVEX_KEYRING_CALL_BOUND_MS).
  restart  the keyring killed while its prompt shows, then started again (locked): the
           milliseconds from the new keyring taking its name on the bus to the program's
           lookup being answered by it (the page then offers "Unlock" on the same turn).
           Goal: within 5000 ms, without a relaunch.

Usage: bench/keyring-prompt.py BUILD_DIR quit|ctrlq|bound|restart [TRIES]
Needs DISPLAY (an X server with a window manager, for the prompt), gnome-keyring,
gcr-prompter (package gcr) and python3-dbus. Prints one line a try; exits 1 when a try
misses its goal.
"""
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import dbus

LOGIN = '/org/freedesktop/secrets/collection/login'
SECRETS = 'org.freedesktop.secrets'
GOAL_MS = {'quit': 1000, 'ctrlq': 1000, 'bound': 1000, 'restart': 5000}
BOUND_MS = 2000


def free_port():
    probe = socket.socket()
    probe.bind(('127.0.0.1', 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


class Monitor(threading.Thread):
    """dbus-monitor on the bus, each line with the time it arrived."""

    def __init__(self, address):
        super().__init__(daemon=True)
        self.process = subprocess.Popen(['dbus-monitor', '--address', address], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)
        self.lines = []
        self.lock = threading.Lock()
        self.start()

    def run(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append((time.monotonic(), line.rstrip()))

    def wait(self, pattern, after, timeout):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            with self.lock:
                for at, line in self.lines:
                    if at >= after and re.search(pattern, line):
                        return at, line
            time.sleep(0.005)
        return None, None

    def stop(self):
        self.process.kill()
        self.process.wait()


def start_keyring(environment, create):
    arguments = ['gnome-keyring-daemon', '--components=secrets', '--foreground']
    if create:
        arguments.insert(1, '--unlock')  # the password on standard input: one newline
    keyring = subprocess.Popen(arguments, env=environment, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    if create:
        keyring.stdin.write(b'\n')
    keyring.stdin.close()
    return keyring


def wait_for_name(bus, present, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if bool(bus.name_has_owner(SECRETS)) == present:
            return True
        time.sleep(0.01)
    return False


def answers(bus):
    """The keyring answers org.freedesktop.Secret.Service within 2 s."""
    try:
        bus.get_object(SECRETS, '/org/freedesktop/secrets').OpenSession(
            'plain', dbus.String('', variant_level=1), dbus_interface='org.freedesktop.Secret.Service', timeout=2)
        return True
    except dbus.exceptions.DBusException:
        return False


def save_locked_pairing(bus):
    service = bus.get_object(SECRETS, '/org/freedesktop/secrets')
    _, session = service.OpenSession('plain', dbus.String('', variant_level=1),
                                     dbus_interface='org.freedesktop.Secret.Service')
    properties = {
        'org.freedesktop.Secret.Item.Label': 'PLOMVEX phone pairing',
        'org.freedesktop.Secret.Item.Attributes': dbus.Dictionary(
            {'service': 'com.plomvex.local-clock', 'account': 'pairing-v1'}, signature='ss'),
    }
    secret = (session, dbus.ByteArray(b''), dbus.ByteArray(os.urandom(32)), 'application/octet-stream')
    bus.get_object(SECRETS, LOGIN).CreateItem(properties, secret, True,
                                              dbus_interface='org.freedesktop.Secret.Collection')
    service.Lock([dbus.ObjectPath(LOGIN)], dbus_interface='org.freedesktop.Secret.Service')


def one_try(program_path, mode):
    home = tempfile.mkdtemp(prefix='plomvex-keyring-bench-')
    for folder in ('runtime', 'config', 'data', 'cache'):
        os.makedirs(os.path.join(home, folder), mode=0o700)
    daemon = subprocess.Popen(['dbus-daemon', '--session', '--nofork', '--print-address=1'],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    address = daemon.stdout.readline().strip()
    processes = []
    monitor = None
    try:
        environment = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address, HOME=home,
                           XDG_DATA_HOME=home + '/data', XDG_RUNTIME_DIR=home + '/runtime',
                           XDG_CONFIG_HOME=home + '/config', XDG_CACHE_HOME=home + '/cache')
        environment.pop('PLOMVEX_DATA_FILE', None)  # the default data file: the link starts
        bus = dbus.bus.BusConnection(address)
        keyring = start_keyring(environment, True)
        processes.append(keyring)
        if not wait_for_name(bus, True):
            return 'the keyring did not start', None
        save_locked_pairing(bus)
        monitor = Monitor(address)
        time.sleep(0.2)
        started = time.monotonic()
        program_environment = dict(environment, PLOMVEX_LINK_PORT=str(free_port()), QT_QPA_PLATFORM='xcb')
        if mode == 'bound':
            program_environment['PLOMVEX_KEYRING_CALL_BOUND_MS'] = str(BOUND_MS)
        program = subprocess.Popen([program_path], env=program_environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(program)
        # The prompt shows once the keyring has asked its prompter for the password.
        shown, _ = monitor.wait(r'member=PerformPrompt', started, 30)
        if shown is None:
            return 'no prompt showed', None
        time.sleep(1.0)
        if mode == 'bound':
            time.sleep(BOUND_MS / 1000 + 1.0)
        if mode in ('quit', 'ctrlq', 'bound'):
            if mode == 'ctrlq':
                windows = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(program.pid)],
                                         capture_output=True, text=True).stdout.split()
                if not windows:
                    return 'no window of the program', None
                sent = time.monotonic()
                # Sent to the window itself: the prompt may hold the keyboard.
                subprocess.run(['xdotool', 'key', '--window', windows[-1], 'ctrl+q'])
            else:
                sent = time.monotonic()
                program.send_signal(signal.SIGTERM)
            try:
                status = program.wait(10)
            except subprocess.TimeoutExpired:
                return 'still running 10 s after the quit', None
            took = (time.monotonic() - sent) * 1000
            time.sleep(2.0)
            alive = keyring.poll() is None and answers(bus)
            what = 'status %d, keyring %s' % (status, 'alive' if alive else 'GONE')
            return (what, took) if status == 0 and alive else (what, None)
        keyring.kill()
        keyring.wait()
        if not wait_for_name(bus, False):
            return 'the keyring did not leave the bus', None
        time.sleep(0.5)
        restarted = time.monotonic()
        processes.append(start_keyring(environment, False))
        # From the new daemon's first appearance on the bus (its connection, then its name).
        owned, _ = monitor.wait(r'member=NameOwnerChanged', restarted, 10)
        search, line = monitor.wait(r'member=SearchItems', owned or restarted, 15)
        if search is None:
            return 'the program never looked at the new keyring', None
        call = re.search(r'sender=(\S+) -> destination=(\S+) serial=(\d+)', line)
        answered, _ = monitor.wait(r'^method return .*sender=%s -> destination=%s .*reply_serial=%s$' % (
            re.escape(call.group(2)), re.escape(call.group(1)), call.group(3)), search, 5)
        if answered is None or program.poll() is not None:
            return 'no answer, or the program ended', None
        return 'answered by the new keyring', (answered - owned) * 1000
    finally:
        for process in processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        if monitor:
            monitor.stop()
        daemon.kill()  # the prompter started on demand ends with its bus
        daemon.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in GOAL_MS:
        sys.exit(__doc__)
    program_path = os.path.join(sys.argv[1], 'bin', 'plomvex')
    mode = sys.argv[2]
    tries = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    if not os.environ.get('DISPLAY'):
        sys.exit('needs DISPLAY: an X server with a window manager, for the prompt')
    missed = 0
    for number in range(tries):
        what, took = one_try(program_path, mode)
        ok = took is not None and took < GOAL_MS[mode]
        missed += not ok
        print('%2d  %-30s %s' % (number, what, '%.0f ms' % took if took is not None else '-'), flush=True)
    print('%d of %d within %d ms' % (tries - missed, tries, GOAL_MS[mode]))
    sys.exit(1 if missed else 0)


if __name__ == '__main__':
    main()

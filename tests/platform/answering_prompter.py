#!/usr/bin/python3
"""A stand-in for the desktop's system prompter: the service GNOME Keyring asks to show
its unlock dialog. It plays a user who types the password read from standard input into
every password prompt, and answers the way the real prompter does, so the keyring unlocks
through its own prompt path.

The conversation, on the bus given as the only argument:
  keyring  -> prompter  BeginPrompting(callback)
  prompter -> keyring   callback.PromptReady("", {}, our public key)
  keyring  -> prompter  PerformPrompt(callback, "password", {title, warning, ...}, its public key)
  prompter -> keyring   callback.PromptReady("yes", {}, the password, sealed)
  keyring  -> prompter  StopPrompting(callback)  (or PerformPrompt again, a warning set)

The password travels sealed ("sx-aes-1"): Diffie-Hellman over the 1536-bit MODP group
(RFC 3526, generator 2) agrees a secret, HKDF-SHA256 (no salt, no info) makes a 16-byte
key of it (the secret as its shortest big-endian bytes: a secret whose top byte is zero
is 191 bytes, not padded to the prime's 192; padded, one unlock in 256 fails; a new
keyring's password is the exception, below), and
AES-128-CBC with PKCS#7 padding and a random IV seals the password. Each message is a
key file group "[sx-aes-1]" with base64 fields public, secret and iv.

Every call it receives is printed on standard output, one line each, for the test to count.
A second argument, in milliseconds, is how long the user takes to type the password: the
prompt stays open that long first. A third, "cancel", plays a user who presses Cancel
instead, after that long: the prompter answers "no".
"""
import base64
import secrets
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from cryptography.hazmat.primitives import hashes, padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from gi.repository import GLib

NAME = 'org.gnome.keyring.SystemPrompter'
PATH = '/org/gnome/keyring/Prompter'
INTERFACE = 'org.gnome.keyring.internal.Prompter'
CALLBACK = 'org.gnome.keyring.internal.Prompter.Callback'
PROTOCOL = 'sx-aes-1'

# RFC 3526, group 5: the 1536-bit MODP group.
PRIME = int(
    'FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74'
    '020BBEA63B139B22514A08798E3404DDEF9519B3CD3A431B302B0A6DF25F1437'
    '4FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED'
    'EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF05'
    '98DA48361C55D39A69163FA8FD24CF5F83655D23DCA3AD961C62F356208552BB'
    '9ED529077096966D670C354E4ABC9804F1746C08CA237327FFFFFFFFFFFFFFFF', 16)
GENERATOR = 2
PRIME_BYTES = 192


def unsigned(number, length=None):
    return number.to_bytes(length or (number.bit_length() + 7) // 8, 'big')


def fields(exchange):
    """The key=value lines of the exchange's group."""
    lines = exchange.splitlines()
    if not lines or lines[0].strip() != '[%s]' % PROTOCOL:
        raise ValueError('not a %s exchange: %r' % (PROTOCOL, lines[:1]))
    return dict(line.split('=', 1) for line in lines[1:] if '=' in line)


class Exchange:
    """Our side of one prompt's secret exchange."""

    def __init__(self):
        self.private = secrets.randbelow(PRIME - 3) + 2
        self.public = pow(GENERATOR, self.private, PRIME)

    def begin(self):
        return '[%s]\npublic=%s\n' % (PROTOCOL, base64.b64encode(unsigned(self.public)).decode())

    def seal(self, their_exchange, secret, padded=False):
        theirs = int.from_bytes(base64.b64decode(fields(their_exchange)['public']), 'big')
        if not 1 < theirs < PRIME - 1:
            raise ValueError('their public key is out of range')
        shared = unsigned(pow(theirs, self.private, PRIME), PRIME_BYTES if padded else None)
        key = HKDF(algorithm=hashes.SHA256(), length=16, salt=None, info=None).derive(shared)
        iv = secrets.token_bytes(16)
        padder = padding.PKCS7(128).padder()
        plain = padder.update(secret) + padder.finalize()
        encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
        sealed = encryptor.update(plain) + encryptor.finalize()
        return '[%s]\npublic=%s\nsecret=%s\niv=%s\n' % (
            PROTOCOL, base64.b64encode(unsigned(self.public)).decode(),
            base64.b64encode(sealed).decode(), base64.b64encode(iv).decode())


class Prompter(dbus.service.Object):
    def __init__(self, bus, password, typing_ms, cancels=False):
        super().__init__(bus, PATH)
        self.bus = bus
        self.password = password
        self.typing_ms = typing_ms
        self.cancels = cancels
        self.exchanges = {}

    def callback(self, sender, path, method, *arguments, after_ms=0):
        # Called back from the main loop, after our reply to the keyring's call went out.
        def call():
            getattr(self.bus.get_object(sender, path, introspect=False), method)(
                *arguments, dbus_interface=CALLBACK,
                reply_handler=lambda *_: None,
                error_handler=lambda error: print('callback failed', method, error, flush=True))
            return False
        if after_ms:
            GLib.timeout_add(after_ms, call)
        else:
            GLib.idle_add(call)

    @dbus.service.method(INTERFACE, in_signature='o', out_signature='', sender_keyword='sender')
    def BeginPrompting(self, path, sender=None):
        print('BeginPrompting', flush=True)
        exchange = Exchange()
        self.exchanges[(sender, path)] = exchange
        self.callback(sender, path, 'PromptReady', '', dbus.Dictionary({}, signature='sv'), exchange.begin())

    @dbus.service.method(INTERFACE, in_signature='osa{sv}s', out_signature='', sender_keyword='sender')
    def PerformPrompt(self, path, kind, properties, their_exchange, sender=None):
        warning = str(properties.get('warning', ''))
        print('PerformPrompt', kind, warning, flush=True)
        exchange = self.exchanges.get((sender, path))
        if exchange is None:
            raise dbus.exceptions.DBusException('no prompt begun', name='org.freedesktop.DBus.Error.Failed')
        typing_ms = 0
        answer = 'yes'
        if kind == 'password' and self.cancels:
            reply = exchange.begin()
            typing_ms = self.typing_ms
            answer = 'no'
        elif kind == 'password':
            # Where the keyring asks for a new keyring's password it reads the secret at the
            # prime's full length (its unlock prompt, as gcr's prompter, without leading zero
            # bytes): sealed the other way, one new keyring in 256 is refused ("Cannot import
            # an invalid key"), which the real prompter meets too but the tests must not.
            reply = exchange.seal(their_exchange, self.password, padded=bool(properties.get('password-new')))
            typing_ms = self.typing_ms
        else:
            reply = exchange.begin()
        self.callback(sender, path, 'PromptReady', answer, dbus.Dictionary({}, signature='sv'), reply,
                      after_ms=typing_ms)

    @dbus.service.method(INTERFACE, in_signature='o', out_signature='', sender_keyword='sender')
    def StopPrompting(self, path, sender=None):
        print('StopPrompting', flush=True)
        self.exchanges.pop((sender, path), None)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    password = sys.stdin.buffer.read()
    bus = dbus.bus.BusConnection(sys.argv[1])
    prompter = Prompter(bus, password, int(sys.argv[2]) if len(sys.argv) > 2 else 0,
                        len(sys.argv) > 3 and sys.argv[3] == 'cancel')
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    print('ready', flush=True)
    GLib.MainLoop().run()


if __name__ == '__main__':
    main()

'''A scripted desktop portal offering ScreenCast, for the Wayland screen-capture tests.

Parameters (JSON):
  "answer"         the Response code of the Start request: 0 granted (default), 1 cancelled, 2 failed;
  "restore_token"  the token Start hands back (default "token-1"; empty for none);
  "hold_start"     true: Start's Response waits until the test calls Respond();
  "node_id"        the PipeWire node of the shared monitor (default 42);
  "size"           the monitor's [width, height] (default [1920, 1080]);
  "pipewire_socket"  a PipeWire daemon's socket: OpenPipeWireRemote hands over a connection
                   to it (default: a descriptor of /dev/null, which is no PipeWire).
Every request answers with a Response signal from its Request object, sent after the
method's reply, as the portal does. Calls are logged (GetMethodCalls) with their options.
'''

import os
import socket

import dbus
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.ScreenCast'
SYSTEM_BUS = False

REQUEST_IFACE = 'org.freedesktop.portal.Request'
SESSION_IFACE = 'org.freedesktop.portal.Session'
MOCK_PORTAL_IFACE = 'org.freedesktop.portal.Mock'
NODE_ID = 42


def load(mock, parameters):
    mock.answer = int(parameters.get('answer', 0))
    mock.restore_token = str(parameters.get('restore_token', 'token-1'))
    mock.hold_start = bool(parameters.get('hold_start', False))
    mock.node_id = int(parameters.get('node_id', NODE_ID))
    mock.size = [int(side) for side in parameters.get('size', [1920, 1080])]
    mock.pipewire_socket = str(parameters.get('pipewire_socket', ''))
    mock.held = None
    mock.AddProperties(MAIN_IFACE, {
        'AvailableSourceTypes': dbus.UInt32(1 | 2),
        'AvailableCursorModes': dbus.UInt32(1 | 2),
        'version': dbus.UInt32(4),
    })
    mock.AddMethods(MOCK_PORTAL_IFACE, [
        ('Respond', '', '', 'self.respond_held()'),
        ('SetAnswer', 'us', '', 'self.answer = int(args[0])\nself.restore_token = str(args[1])'),
    ])
    mock.respond_held = lambda: respond_held(mock)


def caller_path(kind, sender, token):
    return '/org/freedesktop/portal/desktop/%s/%s/%s' % (kind, sender[1:].replace('.', '_'), token)


def request(mock, sender, options, code, results, hold=False):
    path = caller_path('request', sender, str(options.get('handle_token', 'request')))
    if path not in dbusmock_objects():
        mock.AddObject(path, REQUEST_IFACE, {}, [('Close', '', '', '')])

    def answer():
        dbusmock_objects()[path].EmitSignal(REQUEST_IFACE, 'Response', 'ua{sv}',
                                            [dbus.UInt32(code), dbus.Dictionary(results, signature='sv')])
        return False

    if hold:
        mock.held = answer
    else:
        GLib.timeout_add(5, answer)
    return dbus.ObjectPath(path)


def respond_held(mock):
    held, mock.held = mock.held, None
    if held:
        held()


def dbusmock_objects():
    from dbusmock import mockobject
    return mockobject.objects


@dbus.service.method(MAIN_IFACE, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
def CreateSession(self, options, sender):
    session = caller_path('session', sender, str(options.get('session_handle_token', 'session')))
    if session not in dbusmock_objects():
        self.AddObject(session, SESSION_IFACE, {}, [('Close', '', '', '')])
    return request(self, sender, options, 0, {'session_handle': dbus.String(session)})


@dbus.service.method(MAIN_IFACE, in_signature='oa{sv}', out_signature='o', sender_keyword='sender')
def SelectSources(self, session, options, sender):
    return request(self, sender, options, 0, {})


@dbus.service.method(MAIN_IFACE, in_signature='osa{sv}', out_signature='o', sender_keyword='sender')
def Start(self, session, parent_window, options, sender):
    results = {}
    if self.answer == 0:
        stream = dbus.Struct((dbus.UInt32(self.node_id), dbus.Dictionary({
            'position': dbus.Struct((dbus.Int32(0), dbus.Int32(0)), signature=None),
            'size': dbus.Struct((dbus.Int32(self.size[0]), dbus.Int32(self.size[1])), signature=None),
            'source_type': dbus.UInt32(1),
        }, signature='sv')), signature=None)
        results['streams'] = dbus.Array([stream], signature='(ua{sv})')
        if self.restore_token:
            results['restore_token'] = dbus.String(self.restore_token)
    return request(self, sender, options, self.answer, results, hold=self.hold_start)


@dbus.service.method(MAIN_IFACE, in_signature='oa{sv}', out_signature='h')
def OpenPipeWireRemote(self, session, options):
    if self.pipewire_socket:
        connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        connection.connect(self.pipewire_socket)
        fd = connection.detach()
    else:
        fd = os.open('/dev/null', os.O_RDWR)
    try:
        return dbus.types.UnixFd(fd)
    finally:
        os.close(fd)

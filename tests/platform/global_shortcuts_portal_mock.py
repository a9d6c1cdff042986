'''A scripted desktop portal offering global shortcuts, for the hot-key tests.

Parameters (JSON): "client" (the unique bus name of the program under test, which
names its request objects), "version" (the interface's version; absent: the portal
does not offer global shortcuts), "bind_response" (the answer to BindShortcuts: 0
granted, 1 declined by the user; default 0).
Besides the portal's methods the mock answers Press(s shortcut_id), which emits
Activated for the last bound session, as the portal does when the user presses the key.
'''

import dbus
import dbus.lowlevel
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.GlobalShortcuts'
SYSTEM_BUS = False


def request_path(mock, options):
    sender = mock.client.lstrip(':').replace('.', '_')
    return dbus.ObjectPath(f'{MAIN_OBJ}/request/{sender}/{options["handle_token"]}')


def respond(mock, path, response, results):
    def send():
        message = dbus.lowlevel.SignalMessage(path, 'org.freedesktop.portal.Request', 'Response')
        message.append(dbus.UInt32(response), dbus.Dictionary(results, signature='sv'), signature='ua{sv}')
        mock.connection.send_message(message)
        return False
    # After the method's reply, as the portal answers once the user chose.
    GLib.timeout_add(20, send)


def create_session(self, options):
    path = request_path(self, options)
    sender = self.client.lstrip(':').replace('.', '_')
    self.session = f'{MAIN_OBJ}/session/{sender}/{options["session_handle_token"]}'
    respond(self, path, 0, {'session_handle': dbus.String(self.session)})
    return path


def bind_shortcuts(self, session, shortcuts, parent_window, options):
    path = request_path(self, options)
    self.bound = [(str(s[0]), dict(s[1])) for s in shortcuts]
    respond(self, path, self.bind_response,
            {'shortcuts': dbus.Array(shortcuts, signature='(sa{sv})')} if self.bind_response == 0 else {})
    return path


def press(self, shortcut_id):
    self.EmitSignal(MAIN_IFACE, 'Activated', 'osta{sv}',
                    [dbus.ObjectPath(self.session), shortcut_id, dbus.UInt64(1), dbus.Dictionary({}, signature='sv')])


def load(mock, parameters):
    mock.client = parameters['client']
    mock.bind_response = int(parameters.get('bind_response', 0))
    mock.session = ''
    mock.bound = []
    if 'version' in parameters:
        mock.AddProperties(MAIN_IFACE, {'version': dbus.UInt32(parameters['version'])})
    mock.AddMethod(MAIN_IFACE, 'CreateSession', 'a{sv}', 'o', create_session)
    mock.AddMethod(MAIN_IFACE, 'BindShortcuts', 'oa(sa{sv})sa{sv}', 'o', bind_shortcuts)
    mock.AddMethod(MAIN_IFACE, 'Press', 's', '', press)

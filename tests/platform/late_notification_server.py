'''A notification server for the reminder tests that shows at once and answers late.

Parameters (JSON): "delay_ms" (int): how long each `Notify` waits before it answers, 0
unless given; "first_id" (int): the first id it gives, 1 unless given, so a server
started again hands out the same ids again, as real daemons do; "refusals" (int): how
many `Notify` calls it answers with an error first (after the delay), showing nothing;
"delays_ms" (list of int): the delay of each `Notify` call in turn, refused ones included,
"delay_ms" being that of the calls after them (a server that hung on one call and answers
the next at once).

What it did is read from its test object at /org/plomvex/NotificationTest
(org.plomvex.NotificationTest): `Shown()` gives (id, sender, body) of every
notification it showed, in order; `Closed()` the ids it was asked to close;
`Dismiss(id)` closes one as the user does, with its NotificationClosed signal;
`LetNameGo()` gives up the notification name and `TakeName()` takes it again, while the
server stays on the bus and keeps answering the calls it holds (reach it by its unique name
in between).
'''

import dbus
import dbus.service
from gi.repository import GLib

BUS_NAME = 'org.freedesktop.Notifications'
MAIN_OBJ = '/org/plomvex/NotificationTest'
MAIN_IFACE = 'org.plomvex.NotificationTest'
SYSTEM_BUS = False

PATH = '/org/freedesktop/Notifications'
IFACE = 'org.freedesktop.Notifications'


class Server(dbus.service.Object):
    # dbusmock looks methods up in these first; empty, dbus-python's own lookup finds ours.
    methods = {}
    interface = IFACE

    def __init__(self, connection, delay_ms, first_id, refusals, delays_ms):
        super().__init__(connection, PATH)
        self.delay_ms = delay_ms
        self.delays_ms = list(delays_ms)
        self.refusals = refusals
        self.next_id = first_id
        self.shown = []
        self.closed = []

    @dbus.service.method(IFACE, in_signature='susssasa{sv}i', out_signature='u', sender_keyword='sender',
                         async_callbacks=('reply', 'error'))
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout, sender=None, reply=None,
               error=None):
        delay_ms = self.delays_ms.pop(0) if self.delays_ms else self.delay_ms
        if self.refusals:
            self.refusals -= 1

            def refuse():
                error(dbus.exceptions.DBusException('too many notifications',
                                                    name='org.freedesktop.Notifications.Error.Busy'))
                return False

            GLib.timeout_add(delay_ms, refuse)
            return
        # On screen at once; only the answer is late, as from a server busy elsewhere.
        nid = self.next_id
        self.next_id += 1
        self.shown.append((dbus.UInt32(nid), sender, body))

        def answer():
            reply(dbus.UInt32(nid))
            return False

        if delay_ms:
            GLib.timeout_add(delay_ms, answer)
        else:
            answer()

    @dbus.service.method(IFACE, in_signature='u')
    def CloseNotification(self, nid):
        self.closed.append(dbus.UInt32(nid))
        if any(shown[0] == nid for shown in self.shown):
            self.NotificationClosed(dbus.UInt32(nid), dbus.UInt32(3))

    @dbus.service.method(IFACE, out_signature='as')
    def GetCapabilities(self):
        return ['body', 'actions']

    @dbus.service.method(IFACE, out_signature='ssss')
    def GetServerInformation(self):
        return ('late-notify', 'plomvex tests', '1.0', '1.2')

    @dbus.service.signal(IFACE, signature='uu')
    def NotificationClosed(self, nid, reason):
        pass


def load(mock, parameters):
    mock.notification_server = Server(mock.connection, int(parameters.get('delay_ms', 0)),
                                      int(parameters.get('first_id', 1)), int(parameters.get('refusals', 0)),
                                      [int(delay) for delay in parameters.get('delays_ms', [])])
    mock.AddMethod(MAIN_IFACE, 'Shown', '', 'a(uss)', 'ret = self.notification_server.shown')
    mock.AddMethod(MAIN_IFACE, 'Closed', '', 'au', 'ret = self.notification_server.closed')
    mock.AddMethod(MAIN_IFACE, 'Dismiss', 'u', '',
                   'self.notification_server.NotificationClosed(dbus.UInt32(args[0]), dbus.UInt32(2))')
    mock.AddMethod(MAIN_IFACE, 'LetNameGo', '', '', 'self.connection.release_name("%s")' % BUS_NAME)
    mock.AddMethod(MAIN_IFACE, 'TakeName', '', '', 'self.connection.request_name("%s")' % BUS_NAME)

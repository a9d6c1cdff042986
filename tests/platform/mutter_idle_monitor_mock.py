'''A scripted GNOME Shell idle monitor for the Wayland idle tests.

Parameters (JSON): "idletime" (milliseconds without input at start, default 0).
Besides the shell's methods the mock answers two of its own on the same interface,
for the test to play the user: UserIdle(t milliseconds) fires every idle watch whose
interval has passed; UserActive() fires every active watch (each once, as the shell
does) and resets the idle time.
'''

import dbus

BUS_NAME = 'org.gnome.Mutter.IdleMonitor'
MAIN_OBJ = '/org/gnome/Mutter/IdleMonitor/Core'
MAIN_IFACE = 'org.gnome.Mutter.IdleMonitor'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.idletime = int(parameters.get('idletime', 0))
    mock.next_watch = 1
    mock.idle_watches = {}
    mock.active_watches = set()
    mock.AddMethods(MAIN_IFACE, [
        ('GetIdletime', '', 't', 'ret = dbus.UInt64(self.idletime)'),
        ('AddIdleWatch', 't', 'u',
         'ret = dbus.UInt32(self.next_watch)\n'
         'self.idle_watches[self.next_watch] = int(args[0])\n'
         'self.next_watch += 1'),
        ('AddUserActiveWatch', '', 'u',
         'ret = dbus.UInt32(self.next_watch)\n'
         'self.active_watches.add(self.next_watch)\n'
         'self.next_watch += 1'),
        ('RemoveWatch', 'u', '',
         'self.idle_watches.pop(int(args[0]), None)\n'
         'self.active_watches.discard(int(args[0]))'),
        ('UserIdle', 't', '',
         'self.idletime = int(args[0])\n'
         'for watch, interval in sorted(self.idle_watches.items()):\n'
         '    if interval <= self.idletime:\n'
         '        self.EmitSignal("%s", "WatchFired", "u", [dbus.UInt32(watch)])' % MAIN_IFACE),
        ('UserActive', '', '',
         'self.idletime = 0\n'
         'fired = sorted(self.active_watches)\n'
         'self.active_watches.clear()\n'
         'for watch in fired:\n'
         '    self.EmitSignal("%s", "WatchFired", "u", [dbus.UInt32(watch)])' % MAIN_IFACE),
    ])

'''A scripted Avahi daemon for the service advertiser tests.

Parameters (JSON): "deny" (bool): AddService fails with NotPermittedError, as Avahi
answers a client its policy refuses. "state" (int): what GetState answers, 2 (running)
unless given; the test emits StateChanged itself when it moves on. "collisions" (int):
the first that many AddService calls fail with CollisionError, as when another service
of the type holds the name; GetAlternativeServiceName answers as Avahi does ("name #2",
then "name #3", ...). "hang_ms" (int): the first GetState answers only this long after it
came, the whole daemon stuck meanwhile, as a daemon hung at start that recovers.

SetCollisions(n) on org.plomvex.AvahiTest at / sets how many AddService calls still fail
from now on: 0 when the host that held every name has left.
'''

import dbus

BUS_NAME = 'org.freedesktop.Avahi'
MAIN_OBJ = '/'
MAIN_IFACE = 'org.freedesktop.Avahi.Server'
SYSTEM_BUS = False

GROUP_PATH = '/Client1/EntryGroup1'
GROUP_IFACE = 'org.freedesktop.Avahi.EntryGroup'


def load(mock, parameters):
    mock.AddMethod(MAIN_IFACE, 'GetState', '', 'i',
                   'import time\n'
                   'if not getattr(self, "hung", False):\n'
                   '    self.hung = True\n'
                   f'    time.sleep({int(parameters.get("hang_ms", 0))} / 1000)\n'
                   f'ret = {int(parameters.get("state", 2))}')
    mock.AddMethod('org.plomvex.AvahiTest', 'SetCollisions', 'i', '',
                   f'objects["{GROUP_PATH}"].collisions = args[0]')
    mock.AddMethod(MAIN_IFACE, 'GetHostName', '', 's', 'ret = "deskhost"')
    mock.AddMethod(MAIN_IFACE, 'EntryGroupNew', '', 'o', f'ret = dbus.ObjectPath("{GROUP_PATH}")')
    mock.AddMethod(MAIN_IFACE, 'GetAlternativeServiceName', 's', 's',
                   'import re\n'
                   'm = re.match(r"^(.*) #([0-9]+)$", args[0])\n'
                   'ret = f"{m.group(1)} #{int(m.group(2)) + 1}" if m else args[0] + " #2"')
    add_service = ''
    if parameters.get('deny'):
        add_service = ('raise dbus.exceptions.DBusException("Not permitted", '
                       'name="org.freedesktop.Avahi.NotPermittedError")')
    else:
        add_service = (f'self.collisions = getattr(self, "collisions", {int(parameters.get("collisions", 0))})\n'
                       'if self.collisions > 0:\n'
                       '    self.collisions -= 1\n'
                       '    raise dbus.exceptions.DBusException("Local name collision", '
                       'name="org.freedesktop.Avahi.CollisionError")')
    mock.AddObject(GROUP_PATH, GROUP_IFACE, {}, [
        ('AddService', 'iiussssqaay', '', add_service),
        ('Commit', '', '', ''),
        ('Free', '', '', ''),
    ])

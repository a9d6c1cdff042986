'''A scripted Avahi daemon for the service advertiser tests.

Parameters (JSON): "deny" (bool): AddService fails with NotPermittedError, as Avahi
answers a client its policy refuses. "state" (int): what GetState answers, 2 (running)
unless given; the test emits StateChanged itself when it moves on.
'''

import dbus

BUS_NAME = 'org.freedesktop.Avahi'
MAIN_OBJ = '/'
MAIN_IFACE = 'org.freedesktop.Avahi.Server'
SYSTEM_BUS = False

GROUP_PATH = '/Client1/EntryGroup1'
GROUP_IFACE = 'org.freedesktop.Avahi.EntryGroup'


def load(mock, parameters):
    mock.AddMethod(MAIN_IFACE, 'GetState', '', 'i', f'ret = {int(parameters.get("state", 2))}')
    mock.AddMethod(MAIN_IFACE, 'GetHostName', '', 's', 'ret = "deskhost"')
    mock.AddMethod(MAIN_IFACE, 'EntryGroupNew', '', 'o', f'ret = dbus.ObjectPath("{GROUP_PATH}")')
    add_service = ''
    if parameters.get('deny'):
        add_service = ('raise dbus.exceptions.DBusException("Not permitted", '
                       'name="org.freedesktop.Avahi.NotPermittedError")')
    mock.AddObject(GROUP_PATH, GROUP_IFACE, {}, [
        ('AddService', 'iiussssqaay', '', add_service),
        ('Commit', '', '', ''),
        ('Free', '', '', ''),
    ])

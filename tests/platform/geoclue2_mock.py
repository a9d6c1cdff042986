'''A scripted GeoClue2 for the location tests.

Parameters (JSON): "deny" (bool): Start fails with AccessDenied; "fix" (object with
latitude, longitude, accuracy, seconds): the location reported after Start; without it
Start succeeds and no location ever comes.
'''

import dbus

BUS_NAME = 'org.freedesktop.GeoClue2'
MAIN_OBJ = '/org/freedesktop/GeoClue2/Manager'
MAIN_IFACE = 'org.freedesktop.GeoClue2.Manager'
SYSTEM_BUS = False

CLIENT_PATH = '/org/freedesktop/GeoClue2/Client/1'
CLIENT_IFACE = 'org.freedesktop.GeoClue2.Client'
LOCATION_PATH = '/org/freedesktop/GeoClue2/Client/1/Location/1'
LOCATION_IFACE = 'org.freedesktop.GeoClue2.Location'


def load(mock, parameters):
    mock.AddMethod(MAIN_IFACE, 'GetClient', '', 'o', f'ret = dbus.ObjectPath("{CLIENT_PATH}")')

    if parameters.get('deny'):
        start = ('raise dbus.exceptions.DBusException("Agent refused", '
                 'name="org.freedesktop.DBus.Error.AccessDenied")')
    elif 'fix' in parameters:
        fix = parameters['fix']
        start = (
            'self.Set("%s", "Active", True)\n'
            'self.AddObject("%s", "%s", {"Latitude": dbus.Double(%r), "Longitude": dbus.Double(%r), '
            '"Accuracy": dbus.Double(%r), "Timestamp": dbus.Struct((dbus.UInt64(%d), dbus.UInt64(500000)), '
            'signature="tt")}, []) if "%s" not in objects else None\n'
            'self.EmitSignal("%s", "LocationUpdated", "oo", [dbus.ObjectPath("/"), dbus.ObjectPath("%s")])'
            % (CLIENT_IFACE, LOCATION_PATH, LOCATION_IFACE, fix['latitude'], fix['longitude'],
               fix['accuracy'], fix['seconds'], LOCATION_PATH, CLIENT_IFACE, LOCATION_PATH))
    else:
        start = f'self.Set("{CLIENT_IFACE}", "Active", True)'

    mock.AddObject(CLIENT_PATH, CLIENT_IFACE, {
        'DesktopId': '',
        'DistanceThreshold': dbus.UInt32(0),
        'TimeThreshold': dbus.UInt32(0),
        'RequestedAccuracyLevel': dbus.UInt32(0),
        'Active': False,
        'Location': dbus.ObjectPath('/'),
    }, [
        ('Start', '', '', start),
        ('Stop', '', '', f'self.Set("{CLIENT_IFACE}", "Active", False)'),
    ])

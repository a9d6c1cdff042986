'''A scripted KWin scripting interface for the KDE front-application tests.

It loads nothing: loadScript records the file and the name and answers an id, start
and unloadScript answer as KWin does. For the test to play the loaded script, the mock
answers one method of its own on the same interface: Report(s destination, s report)
calls WindowsChanged(report) on the destination's window object from KWin's connection,
as the script's callDBus does.
'''

import dbus

BUS_NAME = 'org.kde.KWin'
MAIN_OBJ = '/Scripting'
MAIN_IFACE = 'org.kde.kwin.Scripting'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.next_script = 0
    mock.scripts = {}
    mock.AddMethods(MAIN_IFACE, [
        ('loadScript', 'ss', 'i',
         'ret = dbus.Int32(self.next_script)\n'
         'self.scripts[args[1]] = args[0]\n'
         'self.next_script += 1'),
        ('unloadScript', 's', 'b', 'ret = dbus.Boolean(self.scripts.pop(args[0], None) is not None)'),
        ('isScriptLoaded', 's', 'b', 'ret = dbus.Boolean(args[0] in self.scripts)'),
        ('start', '', '', ''),
        ('Report', 'ss', '',
         'self.connection.call_async(args[0], "/com/plomvex/KWinWindows", "com.plomvex.KWinWindows",\n'
         '                           "WindowsChanged", "s", [args[1]], lambda *a: None, lambda *a: None)'),
    ])

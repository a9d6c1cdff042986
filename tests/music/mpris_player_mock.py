'''A scripted MPRIS media player standing in for Spotify in the music tests.

Parameters (JSON): "title", "artist", "artUrl" (strings; no title and no artist means
no current track), "playing" (bool), "position" (microseconds), "hang" (bool: every
player method blocks the mock for a minute, so no call is ever answered in time).
'''

import dbus

BUS_NAME = 'org.mpris.MediaPlayer2.spotify'
MAIN_OBJ = '/org/mpris/MediaPlayer2'
MAIN_IFACE = 'org.mpris.MediaPlayer2.Player'
SYSTEM_BUS = False

TRACK_ID = '/com/spotify/track/1'


def metadata(title, artist, art_url):
    if not title and not artist:
        return dbus.Dictionary({}, signature='sv')
    return dbus.Dictionary({
        'mpris:trackid': dbus.ObjectPath(TRACK_ID),
        'xesam:title': dbus.String(title),
        'xesam:artist': dbus.Array([dbus.String(artist)], signature='s'),
        'mpris:artUrl': dbus.String(art_url),
    }, signature='sv')


def load(mock, parameters):
    hang = 'import time; time.sleep(60)\n' if parameters.get('hang') else ''
    next_track = ('self.Set("%s", "Metadata", dbus.Dictionary({"mpris:trackid": dbus.ObjectPath("%s"), '
                  '"xesam:title": "Second song", "xesam:artist": dbus.Array(["Someone else"], signature="s")}, '
                  'signature="sv"))' % (MAIN_IFACE, TRACK_ID))
    mock.AddProperties(MAIN_IFACE, {
        'PlaybackStatus': dbus.String('Playing' if parameters.get('playing') else 'Paused'),
        'Metadata': metadata(parameters.get('title', ''), parameters.get('artist', ''),
                             parameters.get('artUrl', '')),
        'Position': dbus.Int64(parameters.get('position', 0)),
    })
    mock.AddMethods(MAIN_IFACE, [
        ('Next', '', '', hang + next_track),
        ('Previous', '', '', hang),
        ('PlayPause', '', '', hang),
        ('OpenUri', 's', '', hang),
        ('SetPosition', 'ox', '', hang + f'self.Set("{MAIN_IFACE}", "Position", args[1])'),
    ])

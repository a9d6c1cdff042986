#pragma once

#include <QRegularExpression>
#include <QString>

namespace plomvex::test {

// The words that name another desktop system's computer, file manager, key store,
// settings, services, file sharing or browser, as a user would read them. "iPhone" is
// the phone companion's own name and is not among them.
inline bool namesOtherPlatform(const QString& text)
{
    static const QRegularExpression words(QStringLiteral(
        "\\bMac\\b|\\bMacs\\b|macOS|Mac\u2019s|\\bFinder\\b|Keychain|AirDrop|System Settings|System Preferences|"
        "Privacy & Security|Location Services|Local Network|arc://|\\bArc\\b|x-apple|iCloud|Spotlight|\\bDock\\b|"
        "Menu Bar|\\bSafari\\b|Hide PLOMVEX|Screen Recording|Screen & System Audio|screen recording"));
    return words.match(text).hasMatch();
}

} // namespace plomvex::test

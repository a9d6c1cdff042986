#pragma once

#include "model/outcome.h"

#include <QString>
#include <QStringList>

namespace plomvex {

// Name the extension connects to; also the manifest's file name without ".json".
inline constexpr const char* kNativeHostName = "com.plomvex.focus";

// Where the installer finds its parts and where it writes.
struct NativeHostLocations {
    QString extensionFolder;        // the unpacked extension "BrowserBlocker"
    QString hostProgram;            // the focus host executable
    QStringList browserConfigRoots; // per-user browser folders, in order
};

// The installed layout (<prefix>/bin, libexec/plomvex, share/plomvex), or the build
// tree's (bin/ beside share/plomvex), found relative to the running program; the
// browsers are Google Chrome and Chromium under the user's configuration folder.
NativeHostLocations defaultNativeHostLocations();

// The host manifest naming `hostProgram` and allowing only the extension `extensionId`.
QByteArray nativeHostManifest(const QString& hostProgram, const QString& extensionId);

// Writes the host manifest into "NativeMessagingHosts" of each browser folder that
// exists, allowing only the extension whose public key is in the extension folder's
// "manifest.json". Stops at the first failure; manifests already written stay.
Status installNativeMessagingHost(const NativeHostLocations& locations);

} // namespace plomvex

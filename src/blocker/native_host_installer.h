#pragma once

#include "model/outcome.h"

#include <QString>
#include <QStringList>

namespace plomvex {

// Name the extension connects to; also the manifest's file name without ".json".
inline constexpr const char* kNativeHostName = "com.plomvex.focus";

// A browser the host is installed for.
struct BrowserFolder {
    QString name;           // as the user knows it: "Google Chrome"
    QString configRoot;     // its per-user folder
    bool installed = false; // its program is on this system
};

// Where the installer finds its parts and where it writes.
struct NativeHostLocations {
    QString extensionFolder;      // the unpacked extension "BrowserBlocker"
    QString hostProgram;          // the focus host executable
    QList<BrowserFolder> browsers; // in order
};

// The installed layout (<prefix>/bin, libexec/plomvex, share/plomvex), or the build
// tree's (bin/ beside share/plomvex), found relative to the running program; the
// browsers are Google Chrome and Chromium under the user's configuration folder, each
// installed when its program is on the PATH.
NativeHostLocations defaultNativeHostLocations();

// The host manifest naming `hostProgram` and allowing only the extension `extensionId`.
QByteArray nativeHostManifest(const QString& hostProgram, const QString& extensionId);

// Writes the host manifest into "NativeMessagingHosts" of each browser that is installed
// or whose folder exists, creating the folders of one never started yet (the browser
// makes its profile beside them when it first starts), allowing only the extension whose
// public key is in the extension folder's "manifest.json". Fails, writing nothing, when
// there is no such browser; stops at the first failure, and manifests already written
// stay. The names of the browsers written for go to `writtenFor`, when given.
Status installNativeMessagingHost(const NativeHostLocations& locations, QStringList* writtenFor = nullptr);

// At launch, once the host was set up for some browser: installs it for the browsers
// that have none yet (one installed or first started since) and rewrites a manifest
// that names another host program or extension. The names of the browsers written for,
// or the failure; nothing is written when the host was never set up.
Outcome<QStringList> refreshNativeMessagingHost(const NativeHostLocations& locations);

} // namespace plomvex

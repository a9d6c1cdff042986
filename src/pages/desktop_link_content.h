#pragma once

#include "link/desktop_link.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace plomvex {

// What the link view shows for the bridge's state.
struct DesktopLinkContent {
    QString status;
    bool connected = false;
    QString symbol;                  // "link.circle.fill" while connected, else "link.circle"
    bool offersCreate = false;       // unpaired: the one prominent "Create pairing code"
    bool offersUnlock = false;       // a pairing the keyring keeps locked: "Unlock"
    bool actionsEnabled = true;      // false while the keyring has yet to answer the last action
    QString toggleTitle;             // paired: "Show pairing code" or "Hide pairing code"
    std::optional<QString> codeText; // shown only when asked for and a code is held
    // Listening but not discoverable: the address and port to give the phone.
    std::optional<QString> directAddress;
    std::optional<QString> note;

    bool operator==(const DesktopLinkContent&) const = default;
};

// Where a phone that cannot discover the link connects to, as the link view says it.
QString directAddressText(const QStringList& addresses, std::uint16_t port);

// A pairing that cannot be read yet (`access`) offers no new code over it and says why;
// a locked one offers to ask the keyring again. `busy`: an action is waiting for the
// keyring. `port` and `addresses`: where the link listens, given to the user while the
// status says the phone cannot discover it. `asking`: the keyring's prompt is open, and
// the note says what it asks for.
DesktopLinkContent desktopLinkContent(const QString& status, bool connected, bool paired,
                                      const std::optional<QByteArray>& key, const std::optional<QString>& note,
                                      bool showCode, PairingAccess access = PairingAccess::readable,
                                      bool busy = false, std::optional<std::uint16_t> port = std::nullopt,
                                      const QStringList& addresses = {},
                                      KeyringAsking asking = KeyringAsking::nothing);
DesktopLinkContent desktopLinkContent(const DesktopLink& bridge, bool showCode);

} // namespace plomvex

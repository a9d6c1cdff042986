#pragma once

#include "link/desktop_link.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace plomvex {

// What the link view shows for the bridge's state.
struct DesktopLinkContent {
    QString status;
    bool connected = false;
    QString symbol;                  // "link.circle.fill" while connected, else "link.circle"
    bool offersCreate = false;       // unpaired: the one prominent "Create pairing code"
    QString toggleTitle;             // paired: "Show pairing code" or "Hide pairing code"
    std::optional<QString> codeText; // shown only when asked for and a code is held
    std::optional<QString> note;

    bool operator==(const DesktopLinkContent&) const = default;
};

// A pairing that cannot be read yet (`access`) offers no new code over it and says why.
DesktopLinkContent desktopLinkContent(const QString& status, bool connected, bool paired,
                                      const std::optional<QByteArray>& key, const std::optional<QString>& note,
                                      bool showCode, PairingAccess access = PairingAccess::readable);
DesktopLinkContent desktopLinkContent(const DesktopLink& bridge, bool showCode);

} // namespace plomvex

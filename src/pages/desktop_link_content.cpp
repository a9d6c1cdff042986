#include "pages/desktop_link_content.h"

#include "link/desktop_link.h"

namespace plomvex {

DesktopLinkContent desktopLinkContent(const QString& status, bool connected, bool paired,
                                      const std::optional<QByteArray>& key, const std::optional<QString>& note,
                                      bool showCode, PairingAccess access)
{
    DesktopLinkContent content;
    content.status = status;
    content.connected = connected;
    content.symbol = connected ? QStringLiteral("link.circle.fill") : QStringLiteral("link.circle");
    content.offersCreate = !paired && access == PairingAccess::readable;
    if (paired)
        content.toggleTitle = showCode ? QStringLiteral("Hide pairing code") : QStringLiteral("Show pairing code");
    if (showCode && key)
        content.codeText = pairingCodeText(*key);
    content.note = note;
    if (!content.note && access == PairingAccess::locked)
        content.note = QString::fromUtf8(kPairingLocked);
    else if (!content.note && access == PairingAccess::noKeyring)
        content.note = QString::fromUtf8(kPairingNoKeyring);
    return content;
}

DesktopLinkContent desktopLinkContent(const DesktopLink& bridge, bool showCode)
{
    return desktopLinkContent(bridge.link().status(), bridge.link().connected(), bridge.paired(), bridge.key(),
                              bridge.note(), showCode, bridge.access());
}

} // namespace plomvex

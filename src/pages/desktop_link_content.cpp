#include "pages/desktop_link_content.h"

#include "link/desktop_link.h"
#include "link/link_endpoint.h"

namespace plomvex {

QString directAddressText(const QStringList& addresses, std::uint16_t port)
{
    if (addresses.isEmpty())
        return QStringLiteral("Your iPhone can’t find this computer on its own, and this computer has no network "
                              "address yet. Once it has one, the iPhone can connect to it on port %1.")
            .arg(port);
    return QStringLiteral("Your iPhone can’t find this computer on its own. Enter this computer’s address and "
                          "port on the iPhone: %1, port %2.")
        .arg(addresses.join(QStringLiteral(" or ")))
        .arg(port);
}

DesktopLinkContent desktopLinkContent(const QString& status, bool connected, bool paired,
                                      const std::optional<QByteArray>& key, const std::optional<QString>& note,
                                      bool showCode, PairingAccess access, bool busy,
                                      std::optional<std::uint16_t> port, const QStringList& addresses,
                                      KeyringAsking asking)
{
    DesktopLinkContent content;
    content.status = status;
    content.connected = connected;
    content.symbol = connected ? QStringLiteral("link.circle.fill") : QStringLiteral("link.circle");
    content.offersCreate = !paired && access == PairingAccess::readable;
    content.offersUnlock = !paired && access == PairingAccess::locked;
    content.actionsEnabled = !busy;
    if (paired)
        content.toggleTitle = showCode ? QStringLiteral("Hide pairing code") : QStringLiteral("Show pairing code");
    if (showCode && key)
        content.codeText = pairingCodeText(*key);
    // The listener takes a phone given the address directly, also when no discovery
    // service advertises it (none runs, or it refuses this program).
    const bool undiscoverable = status == QString::fromUtf8(kLinkUnavailable)
        || status == QString::fromUtf8(kLinkAccessDenied);
    if (paired && !connected && port && undiscoverable)
        content.directAddress = directAddressText(addresses, *port);
    content.note = note;
    // The keyring's prompt, open now, is what the user has to answer: older notes wait.
    if (asking == KeyringAsking::toUnlock)
        content.note = QString::fromUtf8(kPairingAskingToUnlock);
    else if (asking == KeyringAsking::toSave)
        content.note = QString::fromUtf8(kPairingAskingToSave);
    else if (asking == KeyringAsking::toRemove)
        content.note = QString::fromUtf8(kPairingAskingToRemove);
    else if (!content.note && access == PairingAccess::locked)
        content.note = QString::fromUtf8(kPairingLocked);
    else if (!content.note && access == PairingAccess::noKeyring)
        content.note = QString::fromUtf8(kPairingNoKeyring);
    else if (!content.note && access == PairingAccess::waiting)
        content.note = QString::fromUtf8(kPairingWaitingForKeyring);
    return content;
}

DesktopLinkContent desktopLinkContent(const DesktopLink& bridge, bool showCode)
{
    const CompanionLink& link = bridge.link();
    return desktopLinkContent(link.status(), link.connected(), bridge.paired(), bridge.key(), bridge.note(), showCode,
                              bridge.access(), bridge.busy(), link.listeningPort(), link.localAddresses(),
                              bridge.keyringAsking());
}

} // namespace plomvex

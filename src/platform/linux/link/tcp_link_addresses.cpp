// The link's addresses: which host and which networks a peer's address counts in, and
// the addresses this machine offers the phone.
#include "platform/linux/link/tcp_link_network.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace plomvex {

namespace {

// Bytes of an IPv6 address that name its network, and its site (a /48, what one customer
// is usually given); the rest a host, or a site's router, picks itself.
constexpr int kIpv6NetworkBytes = 8;
constexpr int kIpv6SiteBytes = 6;
// Bits of an IPv4 address that name its network: one local network, one /24.
constexpr int kIpv4NetworkBits = 24;

QString ipv6Prefix(Q_IPV6ADDR bytes, int keep)
{
    for (int i = keep; i < 16; ++i)
        bytes[i] = 0;
    return QHostAddress(bytes).toString() + QStringLiteral("/%1").arg(keep * 8);
}

} // namespace

LinkNetwork::Source TcpLinkNetwork::sourceOf(const QHostAddress& address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4); // also an IPv4 address mapped into IPv6
    if (isIpv4) {
        const quint32 mask = ~quint32(0) << (32 - kIpv4NetworkBits);
        const QString network = QHostAddress(ipv4 & mask).toString() + QStringLiteral("/%1").arg(kIpv4NetworkBits);
        return {QHostAddress(ipv4).toString(), network, network};
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return {address.toString(), address.toString(), address.toString()};
    // The scope (a link-local address's interface) is no part of the host's address.
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    return {QHostAddress(bytes).toString(), ipv6Prefix(bytes, kIpv6NetworkBytes), ipv6Prefix(bytes, kIpv6SiteBytes)};
}

QString TcpLinkNetwork::canonicalAddress(const QString& text) const
{
    QHostAddress address;
    if (!address.setAddress(text.trimmed()))
        return {};
    return sourceOf(address).address;
}

QStringList localLinkAddresses()
{
    QStringList ipv4;
    QStringList ipv6;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.isLoopback() || address.isLinkLocal() || address.isMulticast())
                continue;
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                ipv4 << address.toString();
            else if (address.protocol() == QAbstractSocket::IPv6Protocol
                     && (address.isGlobal() || address.isUniqueLocalUnicast()))
                ipv6 << address.toString();
        }
    }
    ipv4.removeDuplicates();
    ipv6.removeDuplicates();
    return ipv4 + ipv6;
}

} // namespace plomvex

#pragma once

#include "support/address_sanitizer.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QTcpServer>

#include <cstdint>

namespace plomvex::test {

// How much longer the independent phone waits for what the program does under a flood:
// the sanitizers make the program's side of every connection several times slower, and
// the bounds hold the normal build to the figure itself.
inline constexpr int kPhonePeerPatience = kAddressSanitizer ? 3 : 1;

// A free port (the system's pick, released again at once), free on every address the
// link listens on: IPv4 and IPv6 alike, not only on loopback's IPv4 address, where a port
// that another program holds on IPv6 would look free and the link could not open it.
inline std::uint16_t freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return std::uint16_t(probe.serverPort());
}

// Runs one scenario of the independent phone (Python, tests/link/phone_peer.py) against
// 127.0.0.1:`port` while this thread's event loop keeps running; its output line.
inline QString runPhonePeer(std::uint16_t port, const QByteArray& code, const QString& scenario)
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PHONE_PEER_PATIENCE"), QString::number(kPhonePeerPatience));
    peer.setProcessEnvironment(environment);
    peer.start(QStringLiteral("python3"),
               {QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/link/phone_peer.py"), QStringLiteral("127.0.0.1"),
                QString::number(port), QString::fromLatin1(code.toHex()), scenario});
    if (!peer.waitForStarted())
        return QStringLiteral("python3 did not start");
    waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 60000);
    if (peer.state() != QProcess::NotRunning) {
        peer.kill();
        peer.waitForFinished();
        return QStringLiteral("the peer did not finish");
    }
    return QString::fromUtf8(peer.readAll()).trimmed();
}

} // namespace plomvex::test

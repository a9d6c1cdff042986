#pragma once

#include "support/wait_until.h"

#include <QProcess>
#include <QTcpServer>

#include <cstdint>

namespace plomvex::test {

// A free loopback port (the system's pick, released again at once).
inline std::uint16_t freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return std::uint16_t(probe.serverPort());
}

// Runs one scenario of the independent phone (Python, tests/link/phone_peer.py) against
// 127.0.0.1:`port` while this thread's event loop keeps running; its output line.
inline QString runPhonePeer(std::uint16_t port, const QByteArray& code, const QString& scenario)
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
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

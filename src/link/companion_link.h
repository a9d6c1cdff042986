#pragma once

#include "link/companion_message.h"
#include "link/link_endpoint.h"
#include "platform/link_network.h"
#include "platform/service_advertiser.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace plomvex {

class LinkWorker;
class LinkThreadWork;

// What the link's own thread is built with; each factory runs on that thread.
struct LinkPlatform {
    std::function<std::unique_ptr<LinkNetwork>()> makeNetwork;
    std::function<std::unique_ptr<ServiceAdvertiser>()> makeAdvertiser;
    std::optional<std::uint16_t> port; // a fixed listening port, else any free one
    // This computer's addresses a phone on the local network may be given, read on the
    // link's thread; none when absent.
    std::function<QStringList()> localAddresses;
    // Handshakes that may share the places at once (fewer when the open-file limit is low).
    std::size_t handshakePlaces = kMaxHandshakingConnections;
};

// The phone link as the main thread sees it: start, stop and send only queue work for
// the link's thread; the status, the connected flag and the received messages come back
// to the main thread in the order the link produced them.
class CompanionLink : public QObject {
    Q_OBJECT

public:
    // Without a platform the link never connects (start and send do nothing).
    explicit CompanionLink(LinkPlatform platform = {}, QObject* parent = nullptr);
    ~CompanionLink() override;

    const QString& status() const { return status_; }
    bool connected() const { return connected_; }
    // The port listened on, while listening, and this computer's addresses as last read:
    // what a phone that cannot discover the link is given.
    const std::optional<std::uint16_t>& listeningPort() const { return listeningPort_; }
    const QStringList& localAddresses() const { return localAddresses_; }
    // Reads the addresses again (they change as networks come and go); `statusChanged`
    // follows when they differ.
    void refreshAddresses();

    // Run on the main thread when `connected` turns true, and for each message received
    // after the handshake.
    std::function<void()> onReady;
    std::function<void(const CompanionMessage&)> onMessage;
    // Run on the main thread when the phone proved the pairing from an address that was
    // not the latest saved one, with the list to save (the latest first).
    std::function<void(const QStringList& addresses)> onPhoneAddresses;

    // Listens with the 32-byte pairing secret (after a reset, so a connected phone is
    // dropped); any other length changes nothing at all.
    virtual void start(const QByteArray& secret);
    virtual void stop();
    // Sent only while a phone is authenticated; never queued for later.
    virtual void send(const CompanionMessage& message);
    // The phone's saved addresses, each given a place of its own; kept until replaced,
    // across stops and starts.
    virtual void setPhoneAddresses(const QStringList& addresses);

signals:
    void statusChanged();

protected:
    // Both fields are written every time; `onReady` runs when connected turns true.
    void publishStatus(const QString& status, bool connected);
    void publishListening(std::optional<std::uint16_t> port, const QStringList& addresses);
    void deliverMessage(const CompanionMessage& message);
    void reportPhoneAddresses(const QStringList& addresses);

private:
    friend class LinkWorker;
    QString status_;
    bool connected_ = false;
    std::optional<std::uint16_t> listeningPort_;
    QStringList localAddresses_;
    QThread* thread_ = nullptr;
    LinkWorker* worker_ = nullptr;
    std::unique_ptr<LinkThreadWork> threadWork_; // the thread as the quit sees it
};

} // namespace plomvex

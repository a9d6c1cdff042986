#include "link/companion_link.h"

#include "link/link_endpoint.h"
#include "platform/threads/owned_pool.h"
#include "platform/threads/qt_delayed_calls.h"

#include <QPointer>
#include <QThread>

namespace plomvex {

// Lives on the link's thread and owns everything that runs there.
class LinkWorker : public QObject {
public:
    explicit LinkWorker(LinkPlatform platform) : platform_(std::move(platform)) {}

    // On the link thread: builds the network side and the endpoint.
    void build(CompanionLink* owner)
    {
        delayedCalls_ = std::make_unique<QtDelayedCalls>();
        network_ = platform_.makeNetwork();
        advertiser_ = platform_.makeAdvertiser();
        endpoint_ = std::make_unique<LinkEndpoint>(
            LinkEndpoint::Services {*network_, *advertiser_, *delayedCalls_, platform_.port, randomBytes32,
                                    LinkEndpoint::monotonicSeconds, LinkEndpoint::randomIndex,
                                    platform_.handshakePlaces});
        link_ = owner;
        QPointer<CompanionLink> link(owner);
        endpoint_->publish = [this, link](const QString& status, bool connected) {
            // The port and addresses go with the status they belong to.
            const std::optional<std::uint16_t> port = endpoint_ ? endpoint_->port() : std::nullopt;
            const QStringList addresses = port ? readAddresses() : QStringList();
            QMetaObject::invokeMethod(link, [link, status, connected, port, addresses] {
                if (!link)
                    return;
                link->listeningPort_ = port;
                link->localAddresses_ = addresses;
                link->publishStatus(status, connected);
            }, Qt::QueuedConnection);
        };
        endpoint_->phoneAddressesChanged = [link](const QStringList& addresses) {
            QMetaObject::invokeMethod(link, [link, addresses] {
                if (link)
                    link->reportPhoneAddresses(addresses);
            }, Qt::QueuedConnection);
        };
        endpoint_->deliver = [link](const CompanionMessage& message) {
            QMetaObject::invokeMethod(link, [link, message] {
                if (link)
                    link->deliverMessage(message);
            }, Qt::QueuedConnection);
        };
    }

    // On the link thread, before it ends: sockets are closed where they live. Work
    // queued after it finds no endpoint and does nothing.
    void tearDown()
    {
        endpoint_.reset();
        advertiser_.reset();
        network_.reset();
        // Its timers live on this thread.
        delayedCalls_.reset();
    }

    LinkEndpoint* endpoint() const { return endpoint_.get(); }

    // On the link thread: the addresses read again for the page.
    void refreshAddresses()
    {
        if (!endpoint_)
            return;
        const std::optional<std::uint16_t> port = endpoint_->port();
        const QStringList addresses = port ? readAddresses() : QStringList();
        QMetaObject::invokeMethod(link_, [link = link_, port, addresses] {
            if (link)
                link->publishListening(port, addresses);
        }, Qt::QueuedConnection);
    }

    QStringList readAddresses() const
    {
        return platform_.localAddresses ? platform_.localAddresses() : QStringList();
    }

private:
    LinkPlatform platform_;
    QPointer<CompanionLink> link_;
    std::unique_ptr<QtDelayedCalls> delayedCalls_;
    std::unique_ptr<LinkNetwork> network_;
    std::unique_ptr<ServiceAdvertiser> advertiser_;
    std::unique_ptr<LinkEndpoint> endpoint_;
};

// The link's thread as the quit sees it: told to tear down and end, then waited for.
// A teardown held up (by a daemon that does not answer) is left to the process's end.
class LinkThreadWork final : public OwnedWork {
public:
    LinkThreadWork(QThread* thread, LinkWorker* worker) : thread_(thread), worker_(worker) {}

    void requestStop() override
    {
        if (told_)
            return;
        told_ = true;
        // The thread ends its own loop once the teardown is done, so nothing is left
        // for the main thread to destroy in its place.
        QMetaObject::invokeMethod(worker_, [worker = worker_] {
            worker->tearDown();
            QThread::currentThread()->quit();
        }, Qt::QueuedConnection);
    }

    bool waitStopped(QDeadlineTimer deadline) override { return thread_->wait(deadline); }

private:
    QThread* thread_;
    LinkWorker* worker_;
    bool told_ = false;
    Enlisted enlisted_ {this};
};

CompanionLink::CompanionLink(LinkPlatform platform, QObject* parent)
    : QObject(parent), status_(QString::fromUtf8(kLinkDisconnected))
{
    if (!platform.makeNetwork || !platform.makeAdvertiser)
        return;
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("com.plomvex.companion.link"));
    worker_ = new LinkWorker(std::move(platform));
    worker_->moveToThread(thread_);
    thread_->start();
    QMetaObject::invokeMethod(worker_, [worker = worker_, self = this] { worker->build(self); },
                              Qt::BlockingQueuedConnection);
    threadWork_ = std::make_unique<LinkThreadWork>(thread_, worker_);
}

CompanionLink::~CompanionLink()
{
    if (!thread_)
        return;
    // Done already when the quit stopped the thread.
    threadWork_->requestStop();
    thread_->wait();
    threadWork_.reset();
    delete worker_;
}

void CompanionLink::start(const QByteArray& secret)
{
    if (secret.size() != kLinkKeyBytes || !worker_)
        return;
    // The one copy handed to the link's thread; moved into the endpoint there, and wiped
    // with the call should it never run.
    auto key = std::make_shared<std::optional<LinkKey>>(LinkKey::fromBytes(secret));
    QMetaObject::invokeMethod(worker_, [worker = worker_, key] {
        if (LinkEndpoint* endpoint = worker->endpoint())
            endpoint->begin(std::move(**key));
    }, Qt::QueuedConnection);
}

void CompanionLink::stop()
{
    if (!worker_)
        return;
    QMetaObject::invokeMethod(worker_, [worker = worker_] {
        if (LinkEndpoint* endpoint = worker->endpoint())
            endpoint->reset();
    }, Qt::QueuedConnection);
}

void CompanionLink::send(const CompanionMessage& message)
{
    if (!worker_)
        return;
    QMetaObject::invokeMethod(worker_, [worker = worker_, message] {
        if (LinkEndpoint* endpoint = worker->endpoint())
            endpoint->send(message);
    }, Qt::QueuedConnection);
}

void CompanionLink::setPhoneAddresses(const QStringList& addresses)
{
    if (!worker_)
        return;
    QMetaObject::invokeMethod(worker_, [worker = worker_, addresses] {
        if (LinkEndpoint* endpoint = worker->endpoint())
            endpoint->setPhoneAddresses(addresses);
    }, Qt::QueuedConnection);
}

void CompanionLink::reportPhoneAddresses(const QStringList& addresses)
{
    if (onPhoneAddresses)
        onPhoneAddresses(addresses);
}

void CompanionLink::publishStatus(const QString& status, bool connected)
{
    const bool becameConnected = connected && !connected_;
    status_ = status;
    connected_ = connected;
    emit statusChanged();
    if (becameConnected && onReady)
        onReady();
}

void CompanionLink::refreshAddresses()
{
    if (!worker_)
        return;
    QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->refreshAddresses(); }, Qt::QueuedConnection);
}

void CompanionLink::publishListening(std::optional<std::uint16_t> port, const QStringList& addresses)
{
    if (listeningPort_ == port && localAddresses_ == addresses)
        return;
    listeningPort_ = port;
    localAddresses_ = addresses;
    emit statusChanged();
}

void CompanionLink::deliverMessage(const CompanionMessage& message)
{
    if (onMessage)
        onMessage(message);
}

} // namespace plomvex

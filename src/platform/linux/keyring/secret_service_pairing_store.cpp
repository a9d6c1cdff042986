// GLib names a struct member "signals", which Qt defines as a keyword: GLib comes first.
#include <libsecret/secret.h>

#include "platform/linux/keyring/secret_service_pairing_store.h"

#include "platform/threads/owned_pool.h"
#include "platform/threads/qt_delayed_calls.h"

#include "platform/linux/keyring/secret_service_call.h"
#include "platform/linux/keyring/secret_service_steps.h"

#include <QDBusServiceWatcher>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <string.h>

namespace plomvex {

using namespace secret_service;

namespace {

const QString kSecretsService = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");

} // namespace

// What the store and its worker share.
struct SecretServicePairingStore::Shared {
    // A lookup raised an unlock request this run. The worker's alone.
    bool asked = false;

    // Hands an answer to the main thread while the store lives.
    void deliver(std::function<void()> answer)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (receiver)
            QMetaObject::invokeMethod(receiver, std::move(answer), Qt::QueuedConnection);
    }
    void forget()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        receiver = nullptr;
    }

    // The call in flight, whose wait the main thread may end: its own cancellable (a
    // cancelled one stays cancelled, so each call has a new one). Once stopping, a call
    // that begins ends at once.
    void begin(Cancel& cancel)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        cancellable = cancel.cancellable;
        phase = cancel.phase;
        g_object_ref(cancellable);
        if (stopping)
            g_cancellable_cancel(cancellable);
    }
    void end()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (cancellable)
            g_object_unref(cancellable);
        cancellable = nullptr;
        phase.reset();
    }
    // Ends the wait of the call in flight.
    void cancel()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (cancellable)
            g_cancellable_cancel(cancellable);
    }
    // Ends the wait of the call in flight if it was answered at its bound already: the
    // keyring changed (unlocked by other means, say) while its prompt is still open, and
    // the lookups behind it may now answer otherwise.
    void cancelAnswered()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (cancellable && phase && phase->answeredAtBound())
            g_cancellable_cancel(cancellable);
    }
    // The store stops: the call in flight ends, and any that still begins.
    void stop()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        if (cancellable)
            g_cancellable_cancel(cancellable);
    }

    std::mutex mutex;
    QObject* receiver = nullptr;
    GCancellable* cancellable = nullptr;
    std::shared_ptr<CallPhase> phase;
    bool stopping = false;
};

SecretServicePairingStore::SecretServicePairingStore(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), shared_(std::make_shared<Shared>()),
      bounds_(std::make_unique<QtDelayedCalls>()), pool_(std::make_unique<OwnedPool>(1))
{
    shared_->receiver = this;
    // At quit, with the program's other work: the call in flight stops waiting at once.
    pool_->setOnStop([shared = shared_] { shared->stop(); });
    if (!bus_.isConnected())
        return;
    auto* watcher = new QDBusServiceWatcher(kSecretsService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &SecretServicePairingStore::ownerChanged);
    // A collection locked or unlocked: the keyring says so on its service object, and on
    // the collection as a property change. Only the keyring's own signals count.
    bus_.connect(kSecretsService, kSecretsPath, QStringLiteral("org.freedesktop.Secret.Service"),
                 QStringLiteral("CollectionChanged"), this, SLOT(keyringChanged()));
    bus_.connect(kSecretsService, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), this, SLOT(keyringChanged()));
}

SecretServicePairingStore::~SecretServicePairingStore()
{
    // Nothing more is answered; calls still waiting never start, and the one in flight,
    // most likely waiting on an unlock prompt, stops waiting: its prompt stays up for the
    // user, and the keyring lets it go when this process leaves.
    shared_->forget();
    pool_->requestStop();
    pool_.reset();
}

void SecretServicePairingStore::keyringChanged()
{
    shared_->cancelAnswered();
    if (onChanged)
        onChanged();
}

void SecretServicePairingStore::ownerChanged(const QString&, const QString&, const QString& newOwner)
{
    // A call waiting on a keyring that left (its prompt among it) would wait for good:
    // it is cancelled and answers as if no keyring were there.
    if (newOwner.isEmpty())
        shared_->cancel();
    else
        keyringChanged();
}

void SecretServicePairingStore::run(std::function<std::function<void()>(Shared& shared, Cancel& cancel)> job,
                                    std::function<void()> overdue, bool waitsForPrompts)
{
    const std::uint64_t call = ++calls_;
    auto phase = std::make_shared<CallPhase>();
    pending_.emplace(call, Pending {scheduleBound(call), std::move(overdue), phase, waitsForPrompts});
    std::shared_ptr<Shared> shared = shared_;
    // The pool stops before the store's members go, so its jobs may reach them.
    pool_->start([this, shared, call, phase, job = std::move(job)] {
        Cancel cancel(phase);
        if (!cancel.answeredAtBound()) { // else it was answered while it waited its turn
            cancel.onPrompt = [this, shared](bool open) { shared->deliver([this, open] { setAsking(open); }); };
            shared->begin(cancel);
            std::function<void()> answer = job(*shared, cancel);
            shared->end();
            // Whatever prompt it raised is answered or no longer waited for.
            shared->deliver([this, call, answer = std::move(answer)] {
                setAsking(false);
                answered(call, answer);
            });
        }
        // Answered at its bound as still waiting for the keyring: the caller looks again.
        if (cancel.answeredAtBound())
            shared->deliver([this] { keyringChanged(); });
    });
}

void SecretServicePairingStore::answered(std::uint64_t call, const std::function<void()>& answer)
{
    const auto it = pending_.find(call);
    if (it == pending_.end())
        return; // answered at its bound
    bounds_->cancel(it->second.bound);
    pending_.erase(it);
    answer();
}

std::uint64_t SecretServicePairingStore::scheduleBound(std::uint64_t call)
{
    const double bound = std::chrono::duration<double>(callBound_).count();
    return bounds_->schedule(bound, [this, call] { reachedBound(call); });
}

void SecretServicePairingStore::reachedBound(std::uint64_t call)
{
    const auto it = pending_.find(call);
    if (it == pending_.end())
        return;
    Pending& pending = it->second;
    // A save or a removal the keyring is asking the user about (or that waits behind one
    // it is asking about) is the user's to answer: it is never given up meanwhile.
    if (pending.waitsForPrompts && (asking_ || pending.phase->asking())) {
        pending.bound = scheduleBound(call);
        return;
    }
    if (!pending.phase->answerAtBound())
        return; // past its prompts: its own answer is near
    const std::function<void()> overdue = std::move(pending.overdue);
    pending_.erase(it);
    overdue();
}

void SecretServicePairingStore::setAsking(bool asking)
{
    if (asking_ == asking)
        return;
    asking_ = asking;
    if (onAsking)
        onAsking(asking);
}

void SecretServicePairingStore::lookUp(LookedUp done)
{
    lookUpAsking(false, std::move(done));
}

void SecretServicePairingStore::askToUnlock(LookedUp done)
{
    lookUpAsking(true, std::move(done));
}

void SecretServicePairingStore::lookUpAsking(bool always, LookedUp done)
{
    run(
        [always, done](Shared& shared, Cancel& cancel) -> std::function<void()> {
            bool asked = false;
            Lookup lookup = lookUpNow(always || !shared.asked, &cancel, &asked);
            if (cancel.cancelled())
                lookup = {Lookup::State::noStore, {}};
            if (asked)
                shared.asked = true;
            return [done, lookup] { done(lookup); };
        },
        [done] { done({Lookup::State::waiting, {}}); }, false);
}

void SecretServicePairingStore::save(const QByteArray& code, Saved done)
{
    // A copy of its own, wiped when it goes (saved or not): the caller's bytes are the
    // caller's to wipe.
    const std::shared_ptr<QByteArray> bytes(new QByteArray(code.constData(), code.size()), [](QByteArray* copy) {
        explicit_bzero(copy->data(), size_t(copy->size()));
        delete copy;
    });
    run(
        [bytes, done](Shared&, Cancel& cancel) -> std::function<void()> {
            SaveResult result = saveNow(*bytes, &cancel);
            if (cancel.cancelled())
                result = SaveResult::failed;
            return [done, result] { done(result); };
        },
        [done] { done(SaveResult::failed); }, true);
}

void SecretServicePairingStore::remove(Removed done)
{
    run(
        [done](Shared&, Cancel& cancel) -> std::function<void()> {
            const RemoveResult result = removeNow(&cancel);
            return [done, result] { done(result); };
        },
        [done] { done(RemoveResult::failed); }, true);
}

PairingStore::Lookup SecretServicePairingStore::lookUpNow(bool mayAskToUnlock, Cancel* cancel, bool* askedToUnlock)
{
    // Called alone (a test), the call still has its bounds.
    Cancel own;
    Cancel& call = cancel ? *cancel : own;
    Owned<GObject, unrefObject> service {G_OBJECT(openService(call))};
    if (!service.value)
        return {Lookup::State::noStore, {}};
    // Found in a locked collection too, without a prompt: the item is known to be there.
    bool failed = false;
    Owned<GList, freeItems> items {searchPairings(SECRET_SERVICE(service.value), SECRET_SEARCH_NONE, call, &failed)};
    if (failed)
        return {Lookup::State::noStore, {}};
    if (!items.value)
        return {Lookup::State::none, {}};
    SecretItem* item = SECRET_ITEM(items.value->data);
    if (secret_item_get_locked(item)) {
        if (!mayAskToUnlock)
            return {Lookup::State::locked, {}};
        if (askedToUnlock)
            *askedToUnlock = true;
        GList one {item, nullptr, nullptr};
        GList* unlocked = unlockObjects(SECRET_SERVICE(service.value), &one, call);
        const bool opened = unlocked != nullptr;
        g_list_free_full(unlocked, g_object_unref);
        if (!opened)
            return {Lookup::State::locked, {}};
    }
    if (!call.goOn())
        return {Lookup::State::waiting, {}};
    if (!loadSecret(item, call))
        return {secret_item_get_locked(item) ? Lookup::State::locked : Lookup::State::noStore, {}};
    SecretValue* value = secret_item_get_secret(item);
    if (!value)
        return {Lookup::State::locked, {}};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    Lookup found {Lookup::State::found, QByteArray(bytes, qsizetype(length))};
    secret_value_unref(value);
    return found;
}

PairingStore::SaveResult SecretServicePairingStore::saveNow(const QByteArray& code, Cancel* cancel)
{
    Cancel own;
    Cancel& call = cancel ? *cancel : own;
    Owned<GObject, unrefObject> service {G_OBJECT(openService(call))};
    if (!service.value)
        return SaveResult::failed;
    // A locked keyring is asked to unlock first, a step of its own: a save answered at its
    // bound while the prompt was open is then not made once the user answers.
    Owned<GObject, unrefObject> collection {G_OBJECT(defaultCollection(SECRET_SERVICE(service.value), call))};
    if (collection.value && secret_collection_get_locked(SECRET_COLLECTION(collection.value))) {
        GList one {collection.value, nullptr, nullptr};
        g_list_free_full(unlockObjects(SECRET_SERVICE(service.value), &one, call), g_object_unref);
    }
    if (call.cancelled())
        return SaveResult::failed;
    // Cancelled at the prompt: nothing more is asked of the user.
    if (call.promptDismissed)
        return SaveResult::cancelled;
    if (!call.goOn())
        return SaveResult::failed;
    // The keyring may still raise a prompt of its own here (no keyring to save to yet, to
    // be made with a new password, or locked again meanwhile): never cancelled, and waited
    // for as long as it is open; before it opens, the bound of a query keeps a hung
    // keyring from holding the save.
    if (storeCode(SECRET_SERVICE(service.value), code, call))
        return SaveResult::saved;
    return call.promptDismissed ? SaveResult::cancelled : SaveResult::failed;
}

PairingStore::RemoveResult SecretServicePairingStore::removeNow(Cancel* cancel)
{
    Cancel own;
    Cancel& call = cancel ? *cancel : own;
    Owned<GObject, unrefObject> service {G_OBJECT(openService(call))};
    if (!service.value)
        return RemoveResult::failed;
    bool failed = false;
    Owned<GList, freeItems> items {searchPairings(SECRET_SERVICE(service.value), SECRET_SEARCH_ALL, call, &failed)};
    if (failed)
        return RemoveResult::failed;
    if (!items.value)
        return RemoveResult::notFound;
    // A locked item cannot be deleted: the keyring is asked to unlock them all, one
    // prompt. Whether it did is seen below, by what is left.
    GList* locked = nullptr;
    for (GList* it = items.value; it; it = it->next)
        if (secret_item_get_locked(SECRET_ITEM(it->data)))
            locked = g_list_prepend(locked, it->data);
    if (locked) {
        GList* unlocked = unlockObjects(SECRET_SERVICE(service.value), locked, call);
        g_list_free(locked);
        g_list_free_full(unlocked, g_object_unref);
    }
    if (call.cancelled())
        return RemoveResult::failed;
    if (call.promptDismissed)
        return RemoveResult::cancelled;
    if (!call.goOn())
        return RemoveResult::failed;
    for (GList* it = items.value; it; it = it->next)
        deleteItem(SECRET_ITEM(it->data), call);
    // The keyring's word that the item went is what it holds afterwards, not the call's
    // answer: an item left in place means the old code would still connect next time.
    Owned<GList, freeItems> left {searchPairings(SECRET_SERVICE(service.value), SECRET_SEARCH_ALL, call, &failed)};
    return failed || left.value ? RemoveResult::failed : RemoveResult::removed;
}

} // namespace plomvex

// GLib names a struct member "signals", which Qt defines as a keyword: GLib comes first.
#include <libsecret/secret.h>

#include "platform/linux/secret_service_pairing_store.h"

#include <QDBusServiceWatcher>
#include <QThreadPool>
#include <QTimer>

#include <chrono>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <string.h>

namespace plomvex {

namespace {

constexpr const char* kServiceValue = "com.plomvex.local-clock";
constexpr const char* kAccountValue = "pairing-v1";
constexpr const char* kItemLabel = "PLOMVEX phone pairing";
const QString kSecretsService = QStringLiteral("org.freedesktop.secrets");
const QString kSecretsPath = QStringLiteral("/org/freedesktop/secrets");

// Matched by the two attributes alone, whatever schema name the item was stored with.
const SecretSchema* pairingSchema()
{
    static const SecretSchema schema = {
        "com.plomvex.Pairing",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// Frees what GLib hands over when the scope ends.
template <typename T, void (*Free)(T*)>
struct Owned {
    T* value = nullptr;
    ~Owned()
    {
        if (value)
            Free(value);
    }
};
void unrefObject(GObject* object) { g_object_unref(object); }
void freeItems(GList* items) { g_list_free_full(items, g_object_unref); }
void freeTable(GHashTable* table) { g_hash_table_unref(table); }
void freeError(GError* error) { g_error_free(error); }

// A call that may raise a prompt, run to its answer: its callback fills this in.
struct PromptingCall {
    bool done = false;
    GList* unlocked = nullptr; // an unlock's answer
    bool stored = false;       // a save's answer
};

void unlockDone(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<PromptingCall*>(data);
    secret_service_unlock_finish(SECRET_SERVICE(source), result, &call->unlocked, nullptr);
    call->done = true;
}

void storeDone(GObject*, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<PromptingCall*>(data);
    call->stored = secret_password_store_finish(result, nullptr);
    call->done = true;
}

gboolean wake(GCancellable*, gpointer)
{
    return G_SOURCE_REMOVE;
}

// Starts a call that may raise a prompt (which may stay open as long as the user likes)
// and waits until it answers or `cancellable` is cancelled; the answer, or nothing.
// libsecret's own blocking calls can wait for good: a keyring that leaves the bus while
// its prompt is open never completes them, and cancelling does not end them either. Here
// the call runs on a main context of its own, which stops being run when cancelled; the
// call left behind is never dispatched again, and keeps what it was given.
std::unique_ptr<PromptingCall> runPrompting(GCancellable* cancellable,
                                            const std::function<void(PromptingCall*)>& start)
{
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    auto* call = new PromptingCall;
    start(call);
    GSource* cancelled = g_cancellable_source_new(cancellable);
    g_source_set_callback(cancelled, G_SOURCE_FUNC(wake), nullptr, nullptr);
    g_source_attach(cancelled, context);
    while (!call->done && !g_cancellable_is_cancelled(cancellable))
        g_main_context_iteration(context, TRUE);
    g_source_destroy(cancelled);
    g_source_unref(cancelled);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    if (!call->done)
        return nullptr; // left to the call
    return std::unique_ptr<PromptingCall>(call);
}

GList* unlockObjects(SecretService* service, GList* objects, GCancellable* cancellable)
{
    const std::unique_ptr<PromptingCall> call = runPrompting(cancellable, [&](PromptingCall* c) {
        secret_service_unlock(service, objects, cancellable, unlockDone, c);
    });
    return call ? call->unlocked : nullptr;
}

} // namespace

// Lets a caller cancel a blocking call (its unlock prompt included).
struct SecretServicePairingStore::Cancel {
    GCancellable* cancellable = g_cancellable_new();
    Cancel() = default;
    Cancel(const Cancel&) = delete;
    Cancel& operator=(const Cancel&) = delete;
    ~Cancel() { g_object_unref(cancellable); }
    bool cancelled() const { return g_cancellable_is_cancelled(cancellable); }
};

// What the store and its worker share; it outlives a store whose worker is still busy.
struct SecretServicePairingStore::Shared {
    // The store is going away: calls still queued are not made.
    std::atomic<bool> stopping {false};
    // The keyring's name changed hands since libsecret's shared service was made.
    std::atomic<bool> stale {false};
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

    // The call in flight, which the main thread may cancel: its number and its own
    // cancellable (a cancelled one stays cancelled, so each call has a new one).
    void begin(std::uint64_t call, Cancel& cancel)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        inFlight = call;
        cancellable = cancel.cancellable;
        g_object_ref(cancellable);
    }
    void end()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        inFlight = 0;
        if (cancellable)
            g_object_unref(cancellable);
        cancellable = nullptr;
    }
    // Cancels the call in flight, or only call number `call` when given.
    void cancel(std::uint64_t call = 0)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (cancellable && (call == 0 || call == inFlight))
            g_cancellable_cancel(cancellable);
    }

    std::mutex mutex;
    QObject* receiver = nullptr;
    std::uint64_t inFlight = 0;
    GCancellable* cancellable = nullptr;
};

SecretServicePairingStore::SecretServicePairingStore(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), shared_(std::make_shared<Shared>()), pool_(new QThreadPool)
{
    shared_->receiver = this;
    // Whatever libsecret keeps from before belongs to whoever made it: start afresh.
    shared_->stale = true;
    pool_->setMaxThreadCount(1);
    pool_->setObjectName(QStringLiteral("com.plomvex.keyring"));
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
    // Calls still waiting never start, and nothing more is answered.
    shared_->stopping = true;
    shared_->forget();
    pool_->clear();
    // The call in flight, most likely waiting on an unlock prompt, is cancelled: libsecret
    // dismisses the prompt and the call returns.
    shared_->cancel();
    if (pool_->waitForDone(kStopWaitMs))
        delete pool_;
    // Otherwise the keyring does not answer even the dismissal: the worker with its pool
    // is left to end on its own, delivering nothing, rather than holding the program.
}

void SecretServicePairingStore::keyringChanged()
{
    if (onChanged)
        onChanged();
}

void SecretServicePairingStore::ownerChanged(const QString&, const QString&, const QString& newOwner)
{
    // libsecret keeps one service object (and its session) per process, bound to the
    // daemon it first met: after a restart every call through it fails.
    shared_->stale = true;
    // A call waiting on a keyring that left (its prompt among it) would wait for good:
    // it is cancelled and answers as if no keyring were there.
    if (newOwner.isEmpty())
        shared_->cancel();
    else
        keyringChanged();
}

void SecretServicePairingStore::run(std::function<void(Shared& shared, Cancel& cancel)> job)
{
    std::shared_ptr<Shared> shared = shared_;
    const std::uint64_t call = ++calls_;
    pool_->start([shared, call, job = std::move(job)] {
        if (shared->stopping)
            return;
        if (shared->stale.exchange(false))
            secret_service_disconnect();
        Cancel cancel;
        shared->begin(call, cancel);
        job(*shared, cancel);
        shared->end();
    });
    // No call waits without a bound, a prompt the user leaves open included.
    QTimer::singleShot(std::chrono::seconds(kCallBoundSeconds), this, [shared, call] { shared->cancel(call); });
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
    run([always, done = std::move(done)](Shared& shared, Cancel& cancel) {
        bool asked = false;
        Lookup lookup = lookUpNow(always || !shared.asked, &cancel, &asked);
        if (cancel.cancelled())
            lookup = {Lookup::State::noStore, {}};
        if (asked)
            shared.asked = true;
        shared.deliver([done, lookup] { done(lookup); });
    });
}

void SecretServicePairingStore::save(const QByteArray& code, Saved done)
{
    // A copy of its own, wiped once saved: the caller's bytes are the caller's to wipe.
    auto bytes = std::make_shared<QByteArray>(code.constData(), code.size());
    run([bytes, done = std::move(done)](Shared& shared, Cancel& cancel) {
        const bool saved = saveNow(*bytes, &cancel) && !cancel.cancelled();
        explicit_bzero(bytes->data(), size_t(bytes->size()));
        shared.deliver([done, saved] { done(saved); });
    });
}

void SecretServicePairingStore::remove(Removed done)
{
    run([done = std::move(done)](Shared& shared, Cancel& cancel) {
        const RemoveResult result = removeNow(&cancel);
        shared.deliver([done, result] { done(result); });
    });
}

PairingStore::Lookup SecretServicePairingStore::lookUpNow(bool mayAskToUnlock, Cancel* cancel, bool* askedToUnlock)
{
    GCancellable* cancellable = cancel ? cancel->cancellable : nullptr;
    Owned<GError, freeError> error;
    Owned<GObject, unrefObject> service {G_OBJECT(secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &error.value))};
    if (!service.value)
        return {Lookup::State::noStore, {}};
    Owned<GHashTable, freeTable> attributes {
        secret_attributes_build(pairingSchema(), "service", kServiceValue, "account", kAccountValue, nullptr)};
    // Found in a locked collection too, without a prompt: the item is known to be there.
    Owned<GList, freeItems> items {secret_service_search_sync(SECRET_SERVICE(service.value), pairingSchema(),
                                                              attributes.value, SECRET_SEARCH_NONE, cancellable,
                                                              &error.value)};
    if (error.value)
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
        GList* unlocked = unlockObjects(SECRET_SERVICE(service.value), &one, cancellable);
        const bool opened = unlocked != nullptr;
        g_list_free_full(unlocked, g_object_unref);
        if (!opened)
            return {Lookup::State::locked, {}};
    }
    if (!secret_item_load_secret_sync(item, cancellable, &error.value))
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

bool SecretServicePairingStore::saveNow(const QByteArray& code, Cancel* cancel)
{
    SecretValue* value = secret_value_new(code.constData(), gssize(code.size()), "application/octet-stream");
    GCancellable* cancellable = cancel ? cancel->cancellable : nullptr;
    // Saving into a locked keyring raises its unlock prompt.
    const std::unique_ptr<PromptingCall> call = runPrompting(cancellable, [&](PromptingCall* c) {
        secret_password_store_binary(pairingSchema(), SECRET_COLLECTION_DEFAULT, kItemLabel, value, cancellable,
                                     storeDone, c, "service", kServiceValue, "account", kAccountValue, nullptr);
    });
    secret_value_unref(value);
    return call && call->stored;
}

namespace {

// Every item holding a pairing, locked ones included (they are found without a prompt);
// nothing, with `failed` set, when the keyring could not be asked.
GList* searchPairings(SecretService* service, GCancellable* cancellable, bool* failed)
{
    Owned<GHashTable, freeTable> attributes {
        secret_attributes_build(pairingSchema(), "service", kServiceValue, "account", kAccountValue, nullptr)};
    GError* error = nullptr;
    GList* items = secret_service_search_sync(service, pairingSchema(), attributes.value, SECRET_SEARCH_ALL,
                                              cancellable, &error);
    *failed = error != nullptr;
    if (error)
        g_error_free(error);
    return items;
}

} // namespace

PairingStore::RemoveResult SecretServicePairingStore::removeNow(Cancel* cancel)
{
    GCancellable* cancellable = cancel ? cancel->cancellable : nullptr;
    Owned<GError, freeError> error;
    Owned<GObject, unrefObject> service {G_OBJECT(secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &error.value))};
    if (!service.value)
        return RemoveResult::failed;
    bool failed = false;
    Owned<GList, freeItems> items {searchPairings(SECRET_SERVICE(service.value), cancellable, &failed)};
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
        GList* unlocked = unlockObjects(SECRET_SERVICE(service.value), locked, cancellable);
        g_list_free(locked);
        g_list_free_full(unlocked, g_object_unref);
        if (cancellable && g_cancellable_is_cancelled(cancellable))
            return RemoveResult::failed;
    }
    for (GList* it = items.value; it; it = it->next) {
        GError* deleteError = nullptr;
        secret_item_delete_sync(SECRET_ITEM(it->data), cancellable, &deleteError);
        if (deleteError)
            g_error_free(deleteError);
    }
    // The keyring's word that the item went is what it holds afterwards, not the call's
    // answer: an item left in place means the old code would still connect next time.
    Owned<GList, freeItems> left {searchPairings(SECRET_SERVICE(service.value), cancellable, &failed)};
    return failed || left.value ? RemoveResult::failed : RemoveResult::removed;
}

} // namespace plomvex

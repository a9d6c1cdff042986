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

// One asynchronous libsecret call in flight: its callback keeps the result.
struct AsyncCall {
    GAsyncResult* result = nullptr;
    // Given up on: a late answer only frees the call.
    bool abandoned = false;
};

void keepResult(GObject*, GAsyncResult* result, gpointer data)
{
    auto* call = static_cast<AsyncCall*>(data);
    if (call->abandoned) {
        delete call;
        return;
    }
    call->result = G_ASYNC_RESULT(g_object_ref(result));
}

gboolean wake(gpointer)
{
    return G_SOURCE_REMOVE;
}

gboolean wakeCancelled(GCancellable*, gpointer)
{
    return G_SOURCE_REMOVE;
}

gboolean cancelAtBound(gpointer cancellable)
{
    g_cancellable_cancel(G_CANCELLABLE(cancellable));
    return G_SOURCE_REMOVE;
}

// A cancelled D-Bus call answers on its next turn; it is waited for this long so what it
// holds is freed, and left behind after that (a prompting call that never answers).
constexpr guint kCancelGraceMs = 50;

GSource* attach(GSource* source, GMainContext* context, GSourceFunc callback, gpointer data)
{
    g_source_set_callback(source, callback, data, nullptr);
    g_source_attach(source, context);
    return source;
}

void detach(GSource* source)
{
    g_source_destroy(source);
    g_source_unref(source);
}

// Starts an asynchronous call and waits until it answers or `cancellable` is cancelled
// (the keyring left the bus, the store goes away), or `boundMs` passed (0: no bound of its
// own), which cancels `cancellable` too: the rest of the job then ends at once. The result
// to finish the call with, or nothing. libsecret's blocking calls are no use here: a
// keyring that leaves the bus while its prompt is open never completes them, and
// cancelling does not end them either. The call runs on a main context of its own, which
// stops being run once given up on; a call left behind is never dispatched again and
// keeps what it was given.
GAsyncResult* runBounded(GCancellable* cancellable, guint boundMs,
                         const std::function<void(GAsyncReadyCallback callback, gpointer data)>& start)
{
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    auto* call = new AsyncCall;
    start(keepResult, call);
    GSource* cancelled = attach(g_cancellable_source_new(cancellable), context, G_SOURCE_FUNC(wakeCancelled), nullptr);
    GSource* bound = boundMs > 0 ? attach(g_timeout_source_new(boundMs), context, cancelAtBound, cancellable) : nullptr;
    while (!call->result && !g_cancellable_is_cancelled(cancellable))
        g_main_context_iteration(context, TRUE);
    if (!call->result) {
        GSource* grace = attach(g_timeout_source_new(kCancelGraceMs), context, wake, nullptr);
        while (!call->result && !g_source_is_destroyed(grace))
            g_main_context_iteration(context, TRUE);
        detach(grace);
    }
    detach(cancelled);
    if (bound)
        detach(bound);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    GAsyncResult* result = call->result;
    if (result)
        delete call;
    else
        call->abandoned = true; // left to the call
    return result;
}

void unrefResult(GAsyncResult* result) { g_object_unref(result); }
using Result = Owned<GAsyncResult, unrefResult>;

// The shared service, or nothing when the keyring cannot be reached within the bound.
SecretService* getService(GCancellable* cancellable)
{
    Result result {runBounded(cancellable, SecretServicePairingStore::kQueryBoundMs,
                                           [&](GAsyncReadyCallback callback, gpointer data) {
                                               secret_service_get(SECRET_SERVICE_NONE, cancellable, callback, data);
                                           })};
    if (!result.value)
        return nullptr;
    Owned<GError, freeError> error;
    return secret_service_get_finish(result.value, &error.value);
}

// Every item holding a pairing (locked ones are found without a prompt); nothing, with
// `failed` set, when the keyring could not be asked.
GList* searchPairings(SecretService* service, SecretSearchFlags flags, GCancellable* cancellable, bool* failed)
{
    Owned<GHashTable, freeTable> attributes {
        secret_attributes_build(pairingSchema(), "service", kServiceValue, "account", kAccountValue, nullptr)};
    Result result {runBounded(cancellable, SecretServicePairingStore::kQueryBoundMs,
                                           [&](GAsyncReadyCallback callback, gpointer data) {
                                               secret_service_search(service, pairingSchema(), attributes.value, flags,
                                                                     cancellable, callback, data);
                                           })};
    *failed = true;
    if (!result.value)
        return nullptr;
    Owned<GError, freeError> error;
    GList* items = secret_service_search_finish(service, result.value, &error.value);
    *failed = error.value != nullptr;
    return items;
}

bool loadSecret(SecretItem* item, GCancellable* cancellable)
{
    Result result {runBounded(cancellable, SecretServicePairingStore::kQueryBoundMs,
                                           [&](GAsyncReadyCallback callback, gpointer data) {
                                               secret_item_load_secret(item, cancellable, callback, data);
                                           })};
    Owned<GError, freeError> error;
    return result.value && secret_item_load_secret_finish(item, result.value, &error.value);
}

void deleteItem(SecretItem* item, GCancellable* cancellable)
{
    Result result {runBounded(cancellable, SecretServicePairingStore::kQueryBoundMs,
                                           [&](GAsyncReadyCallback callback, gpointer data) {
                                               secret_item_delete(item, cancellable, callback, data);
                                           })};
    Owned<GError, freeError> error;
    if (result.value)
        secret_item_delete_finish(item, result.value, &error.value);
}

// Asks the keyring to unlock `objects`, which may raise its prompt: bounded only by the
// store's bound for the whole call, since the user may take their time.
GList* unlockObjects(SecretService* service, GList* objects, GCancellable* cancellable)
{
    Result result {runBounded(cancellable, 0, [&](GAsyncReadyCallback callback, gpointer data) {
        secret_service_unlock(service, objects, cancellable, callback, data);
    })};
    GList* unlocked = nullptr;
    Owned<GError, freeError> error;
    if (result.value)
        secret_service_unlock_finish(service, result.value, &unlocked, &error.value);
    return unlocked;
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
    // Called alone (a test), the call still has its bounds.
    Cancel own;
    GCancellable* cancellable = (cancel ? cancel : &own)->cancellable;
    Owned<GObject, unrefObject> service {G_OBJECT(getService(cancellable))};
    if (!service.value)
        return {Lookup::State::noStore, {}};
    // Found in a locked collection too, without a prompt: the item is known to be there.
    bool failed = false;
    Owned<GList, freeItems> items {
        searchPairings(SECRET_SERVICE(service.value), SECRET_SEARCH_NONE, cancellable, &failed)};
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
        GList* unlocked = unlockObjects(SECRET_SERVICE(service.value), &one, cancellable);
        const bool opened = unlocked != nullptr;
        g_list_free_full(unlocked, g_object_unref);
        if (!opened)
            return {Lookup::State::locked, {}};
    }
    if (!loadSecret(item, cancellable))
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
    Cancel own;
    GCancellable* cancellable = (cancel ? cancel : &own)->cancellable;
    SecretValue* value = secret_value_new(code.constData(), gssize(code.size()), "application/octet-stream");
    // Saving into a locked keyring raises its unlock prompt: bounded by the whole call's bound.
    Result result {runBounded(cancellable, 0, [&](GAsyncReadyCallback callback, gpointer data) {
        secret_password_store_binary(pairingSchema(), SECRET_COLLECTION_DEFAULT, kItemLabel, value, cancellable,
                                     callback, data, "service", kServiceValue, "account", kAccountValue, nullptr);
    })};
    secret_value_unref(value);
    Owned<GError, freeError> error;
    return result.value && secret_password_store_finish(result.value, &error.value);
}

PairingStore::RemoveResult SecretServicePairingStore::removeNow(Cancel* cancel)
{
    Cancel own;
    GCancellable* cancellable = (cancel ? cancel : &own)->cancellable;
    Owned<GObject, unrefObject> service {G_OBJECT(getService(cancellable))};
    if (!service.value)
        return RemoveResult::failed;
    bool failed = false;
    Owned<GList, freeItems> items {searchPairings(SECRET_SERVICE(service.value), SECRET_SEARCH_ALL, cancellable, &failed)};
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
        if (g_cancellable_is_cancelled(cancellable))
            return RemoveResult::failed;
    }
    for (GList* it = items.value; it; it = it->next)
        deleteItem(SECRET_ITEM(it->data), cancellable);
    // The keyring's word that the item went is what it holds afterwards, not the call's
    // answer: an item left in place means the old code would still connect next time.
    Owned<GList, freeItems> left {searchPairings(SECRET_SERVICE(service.value), SECRET_SEARCH_ALL, cancellable, &failed)};
    return failed || left.value ? RemoveResult::failed : RemoveResult::removed;
}

} // namespace plomvex

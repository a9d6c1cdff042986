// GLib names a struct member "signals", which Qt defines as a keyword: GLib comes first.
#include <libsecret/secret.h>

#include "platform/linux/secret_service_pairing_store.h"

#include <QDBusServiceWatcher>
#include <QThreadPool>

#include <atomic>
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

} // namespace

// Lets a caller cancel a blocking call (its unlock prompt included).
struct SecretServicePairingStore::Cancel {
    GCancellable* cancellable = g_cancellable_new();
    ~Cancel() { g_object_unref(cancellable); }
};

// What the store and its worker share; it outlives a store whose worker is still busy.
struct SecretServicePairingStore::Shared {
    Cancel cancel;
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

    std::mutex mutex;
    QObject* receiver = nullptr;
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
    if (pool_->waitForDone(kStopWaitMs))
        delete pool_;
    // Otherwise the call in flight waits on the keyring, most likely on its unlock
    // prompt. The prompt is left to the user rather than dismissed from under it
    // (GNOME Keyring can fail an assertion and go down when a prompt is dismissed before
    // its prompter is ready): the call ends when the user answers or the keyring goes,
    // delivers nothing, and the worker with its pool is left to it rather than holding
    // the program.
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
    if (!newOwner.isEmpty())
        keyringChanged();
}

void SecretServicePairingStore::run(std::function<void(Shared& shared)> job)
{
    std::shared_ptr<Shared> shared = shared_;
    pool_->start([shared, job = std::move(job)] {
        if (shared->stopping)
            return;
        if (shared->stale.exchange(false))
            secret_service_disconnect();
        job(*shared);
    });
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
    run([always, done = std::move(done)](Shared& shared) {
        bool asked = false;
        const Lookup lookup = lookUpNow(always || !shared.asked, &shared.cancel, &asked);
        if (asked)
            shared.asked = true;
        shared.deliver([done, lookup] { done(lookup); });
    });
}

void SecretServicePairingStore::save(const QByteArray& code, Saved done)
{
    // A copy of its own, wiped once saved: the caller's bytes are the caller's to wipe.
    auto bytes = std::make_shared<QByteArray>(code.constData(), code.size());
    run([bytes, done = std::move(done)](Shared& shared) {
        const bool saved = saveNow(*bytes, &shared.cancel);
        explicit_bzero(bytes->data(), size_t(bytes->size()));
        shared.deliver([done, saved] { done(saved); });
    });
}

void SecretServicePairingStore::remove(Removed done)
{
    run([done = std::move(done)](Shared& shared) {
        const RemoveResult result = removeNow(&shared.cancel);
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
        GList* unlocked = nullptr;
        secret_service_unlock_sync(SECRET_SERVICE(service.value), &one, cancellable, &unlocked, &error.value);
        const bool opened = unlocked != nullptr;
        g_list_free_full(unlocked, g_object_unref);
        if (!opened)
            return {Lookup::State::locked, {}};
        if (error.value) {
            g_error_free(error.value);
            error.value = nullptr;
        }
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
    GError* error = nullptr;
    const gboolean stored = secret_password_store_binary_sync(pairingSchema(), SECRET_COLLECTION_DEFAULT, kItemLabel,
                                                              value, cancel ? cancel->cancellable : nullptr, &error,
                                                              "service", kServiceValue, "account", kAccountValue,
                                                              nullptr);
    secret_value_unref(value);
    if (error)
        g_error_free(error);
    return stored;
}

PairingStore::RemoveResult SecretServicePairingStore::removeNow(Cancel* cancel)
{
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(pairingSchema(), cancel ? cancel->cancellable : nullptr, &error, "service", kServiceValue,
                                                        "account", kAccountValue, nullptr);
    if (error) {
        g_error_free(error);
        return RemoveResult::failed;
    }
    return removed ? RemoveResult::removed : RemoveResult::notFound;
}

} // namespace plomvex

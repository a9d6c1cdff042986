// GLib names a struct member "signals", which Qt defines as a keyword: GLib comes first.
#include <libsecret/secret.h>

#include "platform/linux/secret_service_pairing_store.h"

#include <QDBusServiceWatcher>
#include <QPointer>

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

// Cancels a lookup in flight (its unlock prompt included) when the store goes away.
struct SecretServicePairingStore::Cancel {
    GCancellable* cancellable = g_cancellable_new();
    ~Cancel() { g_object_unref(cancellable); }
};

SecretServicePairingStore::SecretServicePairingStore(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), cancel_(std::make_shared<Cancel>()), pool_(1)
{
    // A look-up waiting on the keyring (an unlock prompt) gives up when the program quits.
    pool_.setOnStop([cancel = cancel_] { g_cancellable_cancel(cancel->cancellable); });
    if (!bus_.isConnected())
        return;
    auto* watcher = new QDBusServiceWatcher(kSecretsService, bus_, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &SecretServicePairingStore::keyringChanged);
    // A collection locked or unlocked: the keyring says so on its service object, and on
    // the collection as a property change. Only the keyring's own signals count.
    bus_.connect(kSecretsService, kSecretsPath, QStringLiteral("org.freedesktop.Secret.Service"),
                 QStringLiteral("CollectionChanged"), this, SLOT(keyringChanged()));
    bus_.connect(kSecretsService, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("PropertiesChanged"), this, SLOT(keyringChanged()));
}

SecretServicePairingStore::~SecretServicePairingStore()
{
    g_cancellable_cancel(cancel_->cancellable);
    pool_.waitForIdle();
}

void SecretServicePairingStore::keyringChanged()
{
    if (onChanged)
        onChanged();
}

void SecretServicePairingStore::lookUp(LookedUp done)
{
    const bool mayAsk = !asked_;
    asked_ = true;
    QPointer<SecretServicePairingStore> self(this);
    std::shared_ptr<Cancel> cancel = cancel_;
    pool_.start([self, cancel, mayAsk, done = std::move(done)] {
        const Lookup lookup = lookUpNow(mayAsk, cancel.get());
        if (g_cancellable_is_cancelled(cancel->cancellable))
            return;
        QMetaObject::invokeMethod(self, [self, done, lookup] {
            if (self)
                done(lookup);
        }, Qt::QueuedConnection);
    });
}

PairingStore::Lookup SecretServicePairingStore::lookUpNow(bool mayAskToUnlock, Cancel* cancel)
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

bool SecretServicePairingStore::save(const QByteArray& code)
{
    SecretValue* value = secret_value_new(code.constData(), gssize(code.size()), "application/octet-stream");
    GError* error = nullptr;
    const gboolean stored = secret_password_store_binary_sync(pairingSchema(), SECRET_COLLECTION_DEFAULT, kItemLabel,
                                                              value, nullptr, &error, "service", kServiceValue,
                                                              "account", kAccountValue, nullptr);
    secret_value_unref(value);
    if (error)
        g_error_free(error);
    return stored;
}

PairingStore::RemoveResult SecretServicePairingStore::remove()
{
    GError* error = nullptr;
    const gboolean removed = secret_password_clear_sync(pairingSchema(), nullptr, &error, "service", kServiceValue,
                                                        "account", kAccountValue, nullptr);
    if (error) {
        g_error_free(error);
        return RemoveResult::failed;
    }
    return removed ? RemoveResult::removed : RemoveResult::notFound;
}

} // namespace plomvex

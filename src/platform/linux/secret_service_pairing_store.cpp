// GLib names a struct member "signals", which Qt defines as a keyword: GLib comes first.
#include <libsecret/secret.h>

#include "platform/linux/secret_service_pairing_store.h"

namespace plomvex {

namespace {

constexpr const char* kServiceValue = "com.plomvex.local-clock";
constexpr const char* kAccountValue = "pairing-v1";
constexpr const char* kItemLabel = "PLOMVEX phone pairing";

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

} // namespace

std::optional<QByteArray> SecretServicePairingStore::read()
{
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(pairingSchema(), nullptr, &error, "service",
                                                            kServiceValue, "account", kAccountValue, nullptr);
    if (error)
        g_error_free(error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    QByteArray code(bytes, qsizetype(length));
    secret_value_unref(value);
    return code;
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

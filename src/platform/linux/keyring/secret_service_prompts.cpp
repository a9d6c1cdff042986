// GLib names a struct member "signals", which Qt defines as a keyword: GLib comes first.
#include <libsecret/secret.h>

#include "platform/linux/keyring/secret_service_prompts.h"

namespace plomvex::secret_service {

namespace {

constexpr const char* kCallKey = "plomvex-call";
constexpr const char* kPromptInterface = "org.freedesktop.Secret.Prompt";

struct WatchedService {
    SecretService parent;
};
struct WatchedServiceClass {
    SecretServiceClass parent;
};

struct PromptInFlight {
    Call* call;
    GTask* task;
    GDBusConnection* connection;
    GVariantType* type;
    guint signal = 0;
    bool completed = false; // the keyring said how it ended
    bool dismissed = false;
};

void promptCompleted(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                     gpointer data)
{
    auto* prompt = static_cast<PromptInFlight*>(data);
    gboolean dismissed = TRUE;
    if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bv)")))
        g_variant_get_child(parameters, 0, "b", &dismissed);
    prompt->completed = true;
    prompt->dismissed = dismissed;
}

void promptPerformed(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* prompt = static_cast<PromptInFlight*>(data);
    GError* error = nullptr;
    GVariant* value = secret_prompt_perform_finish(SECRET_PROMPT(source), result, &error);
    g_dbus_connection_signal_unsubscribe(prompt->connection, prompt->signal);
    if (value && prompt->type && !g_variant_is_of_type(value, prompt->type)) {
        g_variant_unref(value);
        value = nullptr;
    }
    if (prompt->call)
        prompt->call->promptAnswered(prompt->completed || error, prompt->dismissed);
    // libsecret reads an answer whenever there is no error: a prompt that ended without
    // one (the keyring gone, an answer of another type) is an error to it.
    if (!value && !error)
        error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "The keyring's prompt ended without an answer");
    if (error)
        g_task_return_error(prompt->task, error);
    else
        g_task_return_pointer(prompt->task, value, GDestroyNotify(g_variant_unref));
    g_object_unref(prompt->task);
    g_object_unref(prompt->connection);
    if (prompt->type)
        g_variant_type_free(prompt->type);
    delete prompt;
}

void promptAsync(SecretService* self, SecretPrompt* prompt, const GVariantType* type, GCancellable*,
                 GAsyncReadyCallback callback, gpointer data)
{
    auto* call = static_cast<Call*>(g_object_get_data(G_OBJECT(self), kCallKey));
    GDBusProxy* proxy = G_DBUS_PROXY(prompt);
    auto* inFlight = new PromptInFlight {call, g_task_new(self, nullptr, callback, data),
                                         G_DBUS_CONNECTION(g_object_ref(g_dbus_proxy_get_connection(proxy))),
                                         type ? g_variant_type_copy(type) : nullptr};
    // Subscribed before libsecret's own, so it is told first.
    gchar* owner = g_dbus_proxy_get_name_owner(proxy);
    inFlight->signal = g_dbus_connection_signal_subscribe(inFlight->connection, owner, kPromptInterface, "Completed",
                                                          g_dbus_proxy_get_object_path(proxy), nullptr,
                                                          G_DBUS_SIGNAL_FLAGS_NONE, promptCompleted, inFlight,
                                                          nullptr);
    g_free(owner);
    if (call)
        call->promptOpened();
    secret_prompt_perform(prompt, nullptr, nullptr, nullptr, promptPerformed, inFlight);
}

GVariant* promptFinish(SecretService*, GAsyncResult* result, GError** error)
{
    return static_cast<GVariant*>(g_task_propagate_pointer(G_TASK(result), error));
}

void watchedClassInit(gpointer klass, gpointer)
{
    auto* service = static_cast<SecretServiceClass*>(klass);
    service->prompt_async = promptAsync;
    service->prompt_finish = promptFinish;
}

} // namespace

GType watchedServiceType()
{
    static const GType type = g_type_register_static_simple(
        SECRET_TYPE_SERVICE, "PlomvexWatchedSecretService", sizeof(WatchedServiceClass), watchedClassInit,
        sizeof(WatchedService), nullptr, GTypeFlags(0));
    return type;
}

void followPrompts(SecretService* service, Call& call)
{
    g_object_set_data(G_OBJECT(service), kCallKey, &call);
}

} // namespace plomvex::secret_service

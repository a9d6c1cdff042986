// GLib names a struct member "signals", which Qt defines as a keyword: GLib comes first.
#include <libsecret/secret.h>

#include "platform/linux/keyring/secret_service_steps.h"

#include "platform/linux/keyring/secret_service_prompts.h"

namespace plomvex::secret_service {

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

gboolean wakeStopped(GCancellable*, gpointer)
{
    return G_SOURCE_REMOVE;
}

gboolean stopAtBound(gpointer stop)
{
    g_cancellable_cancel(G_CANCELLABLE(stop));
    return G_SOURCE_REMOVE;
}

// A cancelled D-Bus call answers on its next turn; it is waited for this long so what it
// holds is freed, and left behind after that (a call to a keyring that never answers).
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

} // namespace

// Starts an asynchronous call and waits until it answers or the call's cancellable is
// cancelled (the keyring left the bus, the store stops), or `boundMs` passed (0: no bound
// of its own), which cancels it too: the rest of the job then ends at once. The bound
// holds only until the keyring raises a prompt: from then on the user is asked, and the
// step waits for the answer however long it takes. The result to finish the call with,
// or nothing. A query is handed the cancellable, so giving up cancels it too. A step that
// may raise the keyring's prompt is handed none: libsecret dismisses a prompt whose call
// is cancelled, and GNOME Keyring 42 aborts when a prompt waiting for the password is
// dismissed. Such a call is only left behind, its prompt still up for the user.
// libsecret's blocking calls are no use here: a keyring that leaves the bus while its
// prompt is open never completes them. The step runs on its call's own main context,
// which stops being run once a step is given up on (the call's cancellable then stays
// cancelled, so no later step runs it either); a step left behind is never dispatched
// again and keeps what it was given.
GAsyncResult* runBounded(Call& owner, Step step, guint boundMs,
                         const std::function<void(GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)>& start)
{
    GCancellable* stop = owner.cancellable;
    if (g_cancellable_is_cancelled(stop))
        return nullptr;
    GMainContext* context = owner.context;
    g_main_context_push_thread_default(context);
    auto* call = new AsyncCall;
    start(step == Step::query ? stop : nullptr, keepResult, call);
    GSource* stopped = attach(g_cancellable_source_new(stop), context, G_SOURCE_FUNC(wakeStopped), nullptr);
    GSource* bound = boundMs > 0 ? attach(g_timeout_source_new(boundMs), context, stopAtBound, stop) : nullptr;
    owner.stepBound = bound;
    while (!call->result && !g_cancellable_is_cancelled(stop))
        g_main_context_iteration(context, TRUE);
    owner.stepBound = nullptr;
    if (!call->result && step == Step::query) {
        GSource* grace = attach(g_timeout_source_new(kCancelGraceMs), context, wake, nullptr);
        while (!call->result && !g_source_is_destroyed(grace))
            g_main_context_iteration(context, TRUE);
        detach(grace);
    }
    detach(stopped);
    if (bound)
        detach(bound);
    g_main_context_pop_thread_default(context);
    GAsyncResult* result = call->result;
    if (result) {
        delete call;
    } else {
        call->abandoned = true; // left to the call
        owner.leftAStep = true;
    }
    return result;
}

// A service of the call's own, whose prompts it follows, or nothing when the keyring
// cannot be reached within the bound. Each call opens its own: one bound to a keyring
// that restarted since would fail every call.
SecretService* openService(Call& call)
{
    Result result {runBounded(call, Step::query, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* own, GAsyncReadyCallback callback, gpointer data) {
                                  secret_service_open(watchedServiceType(), nullptr, SECRET_SERVICE_NONE, own,
                                                      callback, data);
                              })};
    if (!result.value)
        return nullptr;
    Owned<GError, freeError> error;
    SecretService* service = secret_service_open_finish(result.value, &error.value);
    if (service)
        followPrompts(service, call);
    return service;
}

// Every item holding a pairing (locked ones are found without a prompt); nothing, with
// `failed` set, when the keyring could not be asked.
GList* searchPairings(SecretService* service, SecretSearchFlags flags, Call& call, bool* failed)
{
    Owned<GHashTable, freeTable> attributes {
        secret_attributes_build(pairingSchema(), "service", kServiceValue, "account", kAccountValue, nullptr)};
    Result result {runBounded(call, Step::query, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* own, GAsyncReadyCallback callback, gpointer data) {
                                  secret_service_search(service, pairingSchema(), attributes.value, flags, own,
                                                        callback, data);
                              })};
    *failed = true;
    if (!result.value)
        return nullptr;
    Owned<GError, freeError> error;
    GList* items = secret_service_search_finish(service, result.value, &error.value);
    *failed = error.value != nullptr;
    return items;
}

bool loadSecret(SecretItem* item, Call& call)
{
    Result result {runBounded(call, Step::query, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* own, GAsyncReadyCallback callback, gpointer data) {
                                  secret_item_load_secret(item, own, callback, data);
                              })};
    Owned<GError, freeError> error;
    return result.value && secret_item_load_secret_finish(item, result.value, &error.value);
}

void deleteItem(SecretItem* item, Call& call)
{
    Result result {runBounded(call, Step::query, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* own, GAsyncReadyCallback callback, gpointer data) {
                                  secret_item_delete(item, own, callback, data);
                              })};
    Owned<GError, freeError> error;
    if (result.value)
        secret_item_delete_finish(item, result.value, &error.value);
}

// The collection items are saved to by default, or nothing (there is none yet, or the
// keyring could not be asked).
SecretCollection* defaultCollection(SecretService* service, Call& call)
{
    Result result {runBounded(call, Step::query, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* own, GAsyncReadyCallback callback, gpointer data) {
                                  secret_collection_for_alias(service, SECRET_COLLECTION_DEFAULT,
                                                              SECRET_COLLECTION_NONE, own, callback, data);
                              })};
    if (!result.value)
        return nullptr;
    Owned<GError, freeError> error;
    return secret_collection_for_alias_finish(result.value, &error.value);
}

// Asks the keyring to unlock `objects`, which may raise its prompt: never cancelled, and
// once the prompt is open, waited for as long as the user takes.
GList* unlockObjects(SecretService* service, GList* objects, Call& call)
{
    Result result {runBounded(call, Step::mayPrompt, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* none, GAsyncReadyCallback callback, gpointer data) {
                                  secret_service_unlock(service, objects, none, callback, data);
                              })};
    GList* unlocked = nullptr;
    Owned<GError, freeError> error;
    if (result.value)
        secret_service_unlock_finish(service, result.value, &unlocked, &error.value);
    return unlocked;
}

// Saves `code` as the pairing item in the default collection, which may raise the keyring's
// prompt: never cancelled, and once the prompt is open, waited for as long as the user
// takes.
bool storeCode(SecretService* service, const QByteArray& code, Call& call)
{
    SecretValue* value = secret_value_new(code.constData(), gssize(code.size()), "application/octet-stream");
    Owned<GHashTable, freeTable> attributes {
        secret_attributes_build(pairingSchema(), "service", kServiceValue, "account", kAccountValue, nullptr)};
    Result result {runBounded(call, Step::mayPrompt, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* none, GAsyncReadyCallback callback, gpointer data) {
                                  secret_service_store(service, pairingSchema(),
                                                       attributes.value, SECRET_COLLECTION_DEFAULT, kItemLabel,
                                                       value, none, callback, data);
                              })};
    secret_value_unref(value);
    Owned<GError, freeError> error;
    return result.value && secret_service_store_finish(service, result.value, &error.value);
}

} // namespace plomvex::secret_service

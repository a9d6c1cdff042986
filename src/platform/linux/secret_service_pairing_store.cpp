// GLib names a struct member "signals", which Qt defines as a keyword: GLib comes first.
#include <libsecret/secret.h>

#include "platform/linux/secret_service_pairing_store.h"

#include "platform/owned_pool.h"
#include "platform/qt_delayed_calls.h"

#include <QDBusServiceWatcher>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <string.h>

namespace plomvex {

namespace {

// How far a call got: the main thread answers it at its bound only while it is still
// waiting; one whose prompt opened (`kAsking`) waits for the user, and once the worker is
// past the prompts, its own answer is near.
enum Phase : int { kWaiting, kAsking, kPastPrompts, kAnsweredAtBound };

} // namespace

// Lets a caller end a blocking call: its queries are cancelled, a wait on the keyring's
// prompt is given up (the prompt stays). `phase` is shared with the main thread. It also
// follows the keyring's prompts the call raises (through the service it opened).
struct SecretServicePairingStore::Cancel {
    GCancellable* cancellable = g_cancellable_new();
    // Where the call's steps run and what it made (the keyring's proxies) hears the
    // keyring's signals: run once more at its end, so those signals let go of what they
    // hold, unless a step was left behind, whose late answers must never be dispatched.
    GMainContext* context = g_main_context_new();
    bool leftAStep = false;
    std::shared_ptr<std::atomic<int>> phase;
    // Told on the worker when a prompt of the call opens (true) and is answered (false).
    std::function<void(bool open)> onPrompt;
    // The bound of the step in flight, lifted once the step's prompt opens.
    GSource* stepBound = nullptr;
    // A prompt of the call was dismissed: the user cancelled it.
    bool promptDismissed = false;
    Cancel() = default;
    explicit Cancel(std::shared_ptr<std::atomic<int>> shared) : phase(std::move(shared)) {}
    Cancel(const Cancel&) = delete;
    Cancel& operator=(const Cancel&) = delete;
    ~Cancel()
    {
        if (!leftAStep) {
            g_main_context_push_thread_default(context);
            while (g_main_context_iteration(context, FALSE)) {
            }
            g_main_context_pop_thread_default(context);
        }
        g_main_context_unref(context);
        g_object_unref(cancellable);
    }
    bool cancelled() const { return g_cancellable_is_cancelled(cancellable); }
    // Called once past the prompts, before what the call does with the keyring open:
    // false when the call was answered at its bound meanwhile, and it is left undone.
    bool goOn()
    {
        if (!phase)
            return true;
        int expected = kWaiting;
        if (phase->compare_exchange_strong(expected, kPastPrompts))
            return true;
        if (expected == kAsking && phase->compare_exchange_strong(expected, kPastPrompts))
            return true;
        return expected == kPastPrompts;
    }
    bool answeredAtBound() const { return phase && phase->load() == kAnsweredAtBound; }

    // The keyring raised a prompt and the user is being asked: the step waits for the
    // answer however long it takes, its bound lifted.
    void promptOpened()
    {
        if (stepBound)
            g_source_destroy(stepBound);
        if (phase) {
            int expected = kWaiting;
            phase->compare_exchange_strong(expected, kAsking);
        }
        if (onPrompt)
            onPrompt(true);
    }
    // `told`: the keyring said how the prompt ended; a prompt that ends untold went with
    // the keyring, and the call answers as if no keyring were there.
    void promptAnswered(bool told, bool dismissed)
    {
        promptDismissed = promptDismissed || dismissed;
        if (!told)
            g_cancellable_cancel(cancellable);
        if (onPrompt)
            onPrompt(false);
    }
};

namespace {

// The keyring's prompts of a call are seen through a service of its own type, whose
// prompting libsecret leaves to the class (the documented way to change prompting): it
// runs the prompt itself, tells the call when the user is asked and how they answered
// (the prompt's own Completed signal says whether it was dismissed), and hands the
// prompt no cancellable, so nothing the program cancels ever dismisses it. Running it
// here also answers libsecret when the prompt ends without an answer (dismissed, or the
// keyring gone), which libsecret's own prompting may leave unanswered for good.
using Call = SecretServicePairingStore::Cancel;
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

GType watchedServiceType()
{
    static const GType type = g_type_register_static_simple(
        SECRET_TYPE_SERVICE, "PlomvexWatchedSecretService", sizeof(WatchedServiceClass), watchedClassInit,
        sizeof(WatchedService), nullptr, GTypeFlags(0));
    return type;
}

} // namespace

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

// Whether a step may raise the keyring's prompt, which is never cancelled.
enum class Step { query, mayPrompt };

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

void unrefResult(GAsyncResult* result) { g_object_unref(result); }
using Result = Owned<GAsyncResult, unrefResult>;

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
        g_object_set_data(G_OBJECT(service), kCallKey, &call);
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
        if (cancellable && phase && phase->load() == kAnsweredAtBound)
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
    std::shared_ptr<std::atomic<int>> phase;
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
    auto phase = std::make_shared<std::atomic<int>>(kWaiting);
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
    if (pending.waitsForPrompts && (asking_ || pending.phase->load() == kAsking)) {
        pending.bound = scheduleBound(call);
        return;
    }
    int expected = kWaiting;
    if (!pending.phase->compare_exchange_strong(expected, kAnsweredAtBound)
        && !(expected == kAsking && pending.phase->compare_exchange_strong(expected, kAnsweredAtBound)))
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
    SecretValue* value = secret_value_new(code.constData(), gssize(code.size()), "application/octet-stream");
    Owned<GHashTable, freeTable> attributes {
        secret_attributes_build(pairingSchema(), "service", kServiceValue, "account", kAccountValue, nullptr)};
    Result result {runBounded(call, Step::mayPrompt, kQueryBoundMs,
                              [&](GCancellable* none, GAsyncReadyCallback callback, gpointer data) {
                                  secret_service_store(SECRET_SERVICE(service.value), pairingSchema(),
                                                       attributes.value, SECRET_COLLECTION_DEFAULT, kItemLabel,
                                                       value, none, callback, data);
                              })};
    secret_value_unref(value);
    Owned<GError, freeError> error;
    if (result.value && secret_service_store_finish(SECRET_SERVICE(service.value), result.value, &error.value))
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

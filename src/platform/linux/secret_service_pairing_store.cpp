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

// Starts an asynchronous call and waits until it answers or `stop` is cancelled (the
// keyring left the bus, the store stops), or `boundMs` passed (0: no bound of its own),
// which cancels `stop` too: the rest of the job then ends at once. The result to finish
// the call with, or nothing. A query is handed `stop` as its cancellable, so giving up
// cancels it too. A step that may raise the keyring's prompt is handed none: libsecret
// dismisses a prompt whose call is cancelled, and GNOME Keyring 42 aborts when a prompt
// waiting for the password is dismissed. Such a call is only left behind, its prompt
// still up for the user. libsecret's blocking calls are no use here: a keyring that leaves
// the bus while its prompt is open never completes them. The call runs on a main context
// of its own, which stops being run once given up on; a call left behind is never
// dispatched again and keeps what it was given.
GAsyncResult* runBounded(GCancellable* stop, Step step, guint boundMs,
                         const std::function<void(GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)>& start)
{
    if (g_cancellable_is_cancelled(stop))
        return nullptr;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    auto* call = new AsyncCall;
    start(step == Step::query ? stop : nullptr, keepResult, call);
    GSource* stopped = attach(g_cancellable_source_new(stop), context, G_SOURCE_FUNC(wakeStopped), nullptr);
    GSource* bound = boundMs > 0 ? attach(g_timeout_source_new(boundMs), context, stopAtBound, stop) : nullptr;
    while (!call->result && !g_cancellable_is_cancelled(stop))
        g_main_context_iteration(context, TRUE);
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
    Result result {runBounded(cancellable, Step::query, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* own, GAsyncReadyCallback callback, gpointer data) {
                                  secret_service_get(SECRET_SERVICE_NONE, own, callback, data);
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
    Result result {runBounded(cancellable, Step::query, SecretServicePairingStore::kQueryBoundMs,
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

bool loadSecret(SecretItem* item, GCancellable* cancellable)
{
    Result result {runBounded(cancellable, Step::query, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* own, GAsyncReadyCallback callback, gpointer data) {
                                  secret_item_load_secret(item, own, callback, data);
                              })};
    Owned<GError, freeError> error;
    return result.value && secret_item_load_secret_finish(item, result.value, &error.value);
}

void deleteItem(SecretItem* item, GCancellable* cancellable)
{
    Result result {runBounded(cancellable, Step::query, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* own, GAsyncReadyCallback callback, gpointer data) {
                                  secret_item_delete(item, own, callback, data);
                              })};
    Owned<GError, freeError> error;
    if (result.value)
        secret_item_delete_finish(item, result.value, &error.value);
}

// The collection items are saved to by default, or nothing (there is none yet, or the
// keyring could not be asked).
SecretCollection* defaultCollection(SecretService* service, GCancellable* cancellable)
{
    Result result {runBounded(cancellable, Step::query, SecretServicePairingStore::kQueryBoundMs,
                              [&](GCancellable* own, GAsyncReadyCallback callback, gpointer data) {
                                  secret_collection_for_alias(service, SECRET_COLLECTION_DEFAULT,
                                                              SECRET_COLLECTION_NONE, own, callback, data);
                              })};
    if (!result.value)
        return nullptr;
    Owned<GError, freeError> error;
    return secret_collection_for_alias_finish(result.value, &error.value);
}

// Asks the keyring to unlock `objects`, which may raise its prompt: waited for as long as
// the user takes, never cancelled.
GList* unlockObjects(SecretService* service, GList* objects, GCancellable* cancellable)
{
    Result result {runBounded(cancellable, Step::mayPrompt, 0,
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

namespace {

// How far a call got: the main thread answers it at its bound only while it is still
// waiting; once the worker is past the prompts, its own answer is near.
enum Phase : int { kWaiting, kPastPrompts, kAnsweredAtBound };

} // namespace

// Lets a caller end a blocking call: its queries are cancelled, a wait on the keyring's
// prompt is given up (the prompt stays). `phase` is shared with the main thread.
struct SecretServicePairingStore::Cancel {
    GCancellable* cancellable = g_cancellable_new();
    std::shared_ptr<std::atomic<int>> phase;
    Cancel() = default;
    explicit Cancel(std::shared_ptr<std::atomic<int>> shared) : phase(std::move(shared)) {}
    Cancel(const Cancel&) = delete;
    Cancel& operator=(const Cancel&) = delete;
    ~Cancel() { g_object_unref(cancellable); }
    bool cancelled() const { return g_cancellable_is_cancelled(cancellable); }
    // Called once past the prompts, before what the call does with the keyring open:
    // false when the call was answered at its bound meanwhile, and it is left undone.
    bool goOn()
    {
        if (!phase)
            return true;
        int expected = kWaiting;
        return phase->compare_exchange_strong(expected, kPastPrompts) || expected == kPastPrompts;
    }
    bool answeredAtBound() const { return phase && phase->load() == kAnsweredAtBound; }
};

// What the store and its worker share.
struct SecretServicePairingStore::Shared {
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
    // Whatever libsecret keeps from before belongs to whoever made it: start afresh.
    shared_->stale = true;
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

void SecretServicePairingStore::run(std::function<std::function<void()>(Shared& shared, Cancel& cancel)> job,
                                    std::function<void()> overdue)
{
    const std::uint64_t call = ++calls_;
    auto phase = std::make_shared<std::atomic<int>>(kWaiting);
    const double bound = std::chrono::duration<double>(callBound_).count();
    const std::uint64_t timer = bounds_->schedule(bound, [this, call] { reachedBound(call); });
    pending_.emplace(call, Pending {timer, std::move(overdue), phase});
    std::shared_ptr<Shared> shared = shared_;
    // The pool stops before the store's members go, so its jobs may reach them.
    pool_->start([this, shared, call, phase, job = std::move(job)] {
        Cancel cancel(phase);
        if (!cancel.answeredAtBound()) { // else it was answered while it waited its turn
            if (shared->stale.exchange(false))
                secret_service_disconnect();
            shared->begin(cancel);
            std::function<void()> answer = job(*shared, cancel);
            shared->end();
            shared->deliver([this, call, answer = std::move(answer)] { answered(call, answer); });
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

void SecretServicePairingStore::reachedBound(std::uint64_t call)
{
    const auto it = pending_.find(call);
    if (it == pending_.end())
        return;
    int expected = kWaiting;
    if (!it->second.phase->compare_exchange_strong(expected, kAnsweredAtBound))
        return; // past its prompts: its own answer is near
    const std::function<void()> overdue = std::move(it->second.overdue);
    pending_.erase(it);
    overdue();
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
        [done] { done({Lookup::State::waiting, {}}); });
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
            const bool saved = saveNow(*bytes, &cancel) && !cancel.cancelled();
            return [done, saved] { done(saved); };
        },
        [done] { done(false); });
}

void SecretServicePairingStore::remove(Removed done)
{
    run(
        [done](Shared&, Cancel& cancel) -> std::function<void()> {
            const RemoveResult result = removeNow(&cancel);
            return [done, result] { done(result); };
        },
        [done] { done(RemoveResult::failed); });
}

PairingStore::Lookup SecretServicePairingStore::lookUpNow(bool mayAskToUnlock, Cancel* cancel, bool* askedToUnlock)
{
    // Called alone (a test), the call still has its bounds.
    Cancel own;
    Cancel& call = cancel ? *cancel : own;
    GCancellable* cancellable = call.cancellable;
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
    if (!call.goOn())
        return {Lookup::State::waiting, {}};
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
    Cancel& call = cancel ? *cancel : own;
    GCancellable* cancellable = call.cancellable;
    Owned<GObject, unrefObject> service {G_OBJECT(getService(cancellable))};
    if (!service.value)
        return false;
    // A locked keyring is asked to unlock first, a step of its own: a save answered at its
    // bound while the prompt was open is then not made once the user answers.
    Owned<GObject, unrefObject> collection {
        G_OBJECT(defaultCollection(SECRET_SERVICE(service.value), cancellable))};
    if (collection.value && secret_collection_get_locked(SECRET_COLLECTION(collection.value))) {
        GList one {collection.value, nullptr, nullptr};
        g_list_free_full(unlockObjects(SECRET_SERVICE(service.value), &one, cancellable), g_object_unref);
    }
    if (call.cancelled() || !call.goOn())
        return false;
    // The keyring may still raise a prompt of its own here (no keyring to save to yet, or
    // locked again meanwhile): never cancelled, only left to the user after the bound of a
    // query, which also keeps a hung keyring from holding the save.
    SecretValue* value = secret_value_new(code.constData(), gssize(code.size()), "application/octet-stream");
    Result result {runBounded(cancellable, Step::mayPrompt, kQueryBoundMs,
                              [&](GCancellable* none, GAsyncReadyCallback callback, gpointer data) {
                                  secret_password_store_binary(pairingSchema(), SECRET_COLLECTION_DEFAULT, kItemLabel,
                                                               value, none, callback, data, "service", kServiceValue,
                                                               "account", kAccountValue, nullptr);
                              })};
    secret_value_unref(value);
    Owned<GError, freeError> error;
    return result.value && secret_password_store_finish(result.value, &error.value);
}

PairingStore::RemoveResult SecretServicePairingStore::removeNow(Cancel* cancel)
{
    Cancel own;
    Cancel& call = cancel ? *cancel : own;
    GCancellable* cancellable = call.cancellable;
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
    }
    if (call.cancelled() || !call.goOn())
        return RemoveResult::failed;
    for (GList* it = items.value; it; it = it->next)
        deleteItem(SECRET_ITEM(it->data), cancellable);
    // The keyring's word that the item went is what it holds afterwards, not the call's
    // answer: an item left in place means the old code would still connect next time.
    Owned<GList, freeItems> left {searchPairings(SECRET_SERVICE(service.value), SECRET_SEARCH_ALL, cancellable, &failed)};
    return failed || left.value ? RemoveResult::failed : RemoveResult::removed;
}

} // namespace plomvex

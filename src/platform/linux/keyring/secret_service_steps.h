#pragma once

#include "platform/linux/keyring/secret_service_call.h"

namespace plomvex::secret_service {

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
inline void unrefObject(GObject* object) { g_object_unref(object); }
inline void freeItems(GList* items) { g_list_free_full(items, g_object_unref); }
inline void freeTable(GHashTable* table) { g_hash_table_unref(table); }
inline void freeError(GError* error) { g_error_free(error); }
inline void unrefResult(GAsyncResult* result) { g_object_unref(result); }
using Result = Owned<GAsyncResult, unrefResult>;

// Whether a step may raise the keyring's prompt, which is never cancelled.
enum class Step { query, mayPrompt };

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
                         const std::function<void(GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)>& start);

// A service of the call's own, whose prompts it follows, or nothing when the keyring
// cannot be reached within the bound.
SecretService* openService(Call& call);
// Every item holding a pairing; nothing, with `failed` set, when the keyring could not be
// asked.
GList* searchPairings(SecretService* service, SecretSearchFlags flags, Call& call, bool* failed);
bool loadSecret(SecretItem* item, Call& call);
void deleteItem(SecretItem* item, Call& call);
// The collection items are saved to by default, or nothing.
SecretCollection* defaultCollection(SecretService* service, Call& call);
// Asks the keyring to unlock `objects`, which may raise its prompt.
GList* unlockObjects(SecretService* service, GList* objects, Call& call);
// Saves `code` as the pairing item, which may raise the keyring's prompt.
bool storeCode(SecretService* service, const QByteArray& code, Call& call);

} // namespace plomvex::secret_service

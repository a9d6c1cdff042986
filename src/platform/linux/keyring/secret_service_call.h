#pragma once

// GLib names a struct member "signals", which Qt defines as a keyword: GLib comes first.
#include <libsecret/secret.h>

#include "platform/linux/keyring/secret_service_pairing_store.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace plomvex {

namespace secret_service {

// How far a call got, shared by its worker and the main thread, and the one place it
// moves on. A call waits, then asks once the keyring's prompt opens (`kAsking`), then is
// past its prompts once the worker goes on with the keyring open; or the main thread
// answers it at its bound, which it does only while the call still waits or asks: one
// whose prompt opened may be waited on for the user meanwhile (the store decides), and
// once the worker is past the prompts, its own answer is near.
class CallPhase {
public:
    // The worker: the keyring raised a prompt of the call (one answered at its bound
    // stays so).
    void promptOpened()
    {
        int expected = kWaiting;
        phase_.compare_exchange_strong(expected, kAsking);
    }
    // The worker, past the prompts: false when the call was answered at its bound
    // meanwhile.
    bool goOn()
    {
        int expected = kWaiting;
        if (phase_.compare_exchange_strong(expected, kPastPrompts))
            return true;
        if (expected == kAsking && phase_.compare_exchange_strong(expected, kPastPrompts))
            return true;
        return expected == kPastPrompts;
    }
    // The main thread, at the call bound: false when the worker is past its prompts.
    bool answerAtBound()
    {
        int expected = kWaiting;
        if (phase_.compare_exchange_strong(expected, kAnsweredAtBound))
            return true;
        return expected == kAsking && phase_.compare_exchange_strong(expected, kAnsweredAtBound);
    }
    bool asking() const { return phase_.load() == kAsking; }
    bool answeredAtBound() const { return phase_.load() == kAnsweredAtBound; }

private:
    enum Phase : int { kWaiting, kAsking, kPastPrompts, kAnsweredAtBound };
    std::atomic<int> phase_ {kWaiting};
};

} // namespace secret_service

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
    std::shared_ptr<secret_service::CallPhase> phase;
    // Told on the worker when a prompt of the call opens (true) and is answered (false).
    std::function<void(bool open)> onPrompt;
    // The bound of the step in flight, lifted once the step's prompt opens.
    GSource* stepBound = nullptr;
    // A prompt of the call was dismissed: the user cancelled it.
    bool promptDismissed = false;
    Cancel() = default;
    explicit Cancel(std::shared_ptr<secret_service::CallPhase> shared) : phase(std::move(shared)) {}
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
    bool goOn() { return !phase || phase->goOn(); }
    bool answeredAtBound() const { return phase && phase->answeredAtBound(); }

    // The keyring raised a prompt and the user is being asked: the step waits for the
    // answer however long it takes, its bound lifted.
    void promptOpened()
    {
        if (stepBound)
            g_source_destroy(stepBound);
        if (phase)
            phase->promptOpened();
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

namespace secret_service {

using Call = SecretServicePairingStore::Cancel;

} // namespace secret_service

} // namespace plomvex

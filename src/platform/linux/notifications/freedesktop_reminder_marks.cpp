// The marks of requests maybe shown by a server: the one rule that settles a mark
// (`settleMark`) and the sweeps that apply it when a server goes, when a mark has lasted its
// time, when an earlier run's store is read, and when a server answers a later call.
#include "platform/linux/notifications/freedesktop_reminder_notifications.h"

#include "platform/linux/notifications/freedesktop_reminder_bus_names.h"

#include <algorithm>

namespace plomvex {

namespace {

using namespace freedesktop_reminders;

using Pending = FreedesktopReminderNotifications::Pending;
using Delivered = FreedesktopReminderNotifications::Delivered;
using Server = FreedesktopReminderNotifications::Server;

} // namespace

FreedesktopReminderNotifications::MarkOutcome FreedesktopReminderNotifications::settleMark(const Pending& request,
                                                                                          bool serverGone,
                                                                                          bool callOver)
{
    if (!request.maybeShownBy)
        return MarkOutcome::kept;
    // A server that answered a later call was working when it had the offer: it showed it.
    if (request.answeredSince && (serverGone || callOver))
        return MarkOutcome::takenAsShown;
    if (!serverGone)
        return MarkOutcome::kept;
    // One that never answered after it most likely hung with it unshown: the next server is
    // offered it, once, accepting that the first may have shown it after all.
    return request.offeredAgain ? MarkOutcome::takenAsShown : MarkOutcome::offeredAgain;
}

bool FreedesktopReminderNotifications::forgetWhatAGoneServerLeft()
{
    if (!serverKnown())
        return false;
    const Server now = currentServer();
    // Ids another server gave mean nothing to this one, which may give the same numbers
    // to other programs: they are forgotten, never closed through it.
    const bool forgotten = delivered_.removeIf([&now](const Delivered& shown) { return shown.server != now; }) > 0;
    // What a server no longer there may have shown is settled by what it did after the
    // offer. While its call is open, though, the answer may still come.
    bool changed = false;
    int takenAsShown = 0;
    int offeredAgain = 0;
    for (qsizetype i = 0; i < pending_.size();) {
        Pending& request = pending_[i];
        if (!request.maybeShownBy || *request.maybeShownBy == now || calls_.contains(request.identifier)) {
            ++i;
            continue;
        }
        changed = true;
        markedAt_.remove(request.identifier);
        offerCalls_.remove(request.identifier);
        if (settleMark(request, true, true) == MarkOutcome::takenAsShown) {
            ++takenAsShown;
            pending_.removeAt(i);
            continue;
        }
        request.maybeShownBy.reset();
        request.answeredSince = false;
        request.offeredAgain = true;
        ++offeredAgain;
        ++i;
    }
    if (takenAsShown > 0)
        qInfo("%d reminder notification(s) offered to a notification server now gone are taken as shown: it "
              "answered after them, or they were offered again already.",
              takenAsShown);
    if (offeredAgain > 0)
        qInfo("%d reminder notification(s) offered to a notification server now gone that never answered after "
              "them are offered once to the server there now; one may show twice.",
              offeredAgain);
    return forgotten || changed;
}

bool FreedesktopReminderNotifications::endLongMarks()
{
    const double now = clock_.uptime();
    const double limit = timing_.maybeShownMs / 1000.0;
    bool ended = false;
    for (qsizetype i = 0; i < pending_.size();) {
        const QString identifier = pending_[i].identifier;
        const auto marked = markedAt_.constFind(identifier);
        if (marked == markedAt_.cend() || now - *marked < limit
            || settleMark(pending_[i], false, true) != MarkOutcome::takenAsShown) {
            ++i;
            continue;
        }
        if (const auto call = calls_.constFind(identifier); call != calls_.cend())
            lateCalls_.insert(identifier, *call);
        calls_.remove(identifier);
        markedAt_.remove(identifier);
        offerCalls_.remove(identifier);
        pending_.removeAt(i);
        ended = true;
    }
    return ended;
}

bool FreedesktopReminderNotifications::settleMarksOfAnEarlierRun()
{
    // No answer can come to an earlier run's call: what its server answered after them
    // is taken as shown, the rest waits for the next server.
    const qsizetype ended = pending_.removeIf(
        [](const Pending& request) { return settleMark(request, false, true) == MarkOutcome::takenAsShown; });
    if (ended > 0)
        qInfo("%lld reminder notification(s) offered before the last quit to a notification server that answered "
              "after them are taken as shown.",
              static_cast<long long>(ended));
    const auto waiting = std::count_if(pending_.cbegin(), pending_.cend(),
                                       [](const Pending& request) { return request.maybeShownBy.has_value(); });
    if (waiting > 0)
        qInfo("%lld reminder notification(s) offered before the last quit to a notification server that never "
              "answered after them wait for the next server, which is offered them once.",
              static_cast<long long>(waiting));
    return ended > 0;
}

bool FreedesktopReminderNotifications::serverAnsweredAfterOffers(const QString& sender, quint64 call)
{
    // Only the server's own answer (a reply or its refusal) says it was working: the bus's
    // errors and the call's own time limit come from elsewhere.
    if (sender.isEmpty() || sender == kBusService)
        return false;
    bool changed = false;
    for (Pending& request : pending_) {
        if (!request.maybeShownBy || request.answeredSince || request.maybeShownBy->name != sender
            || request.maybeShownBy->bus != busId_)
            continue;
        // An offer of an earlier run has no call here: every call of this run came after it.
        if (offerCalls_.value(request.identifier, 0) >= call)
            continue;
        request.answeredSince = true;
        changed = true;
    }
    return changed;
}

} // namespace plomvex

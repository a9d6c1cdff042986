#include "engine/tracker.h"

#include "engine/evidence.h"

#include <algorithm>
#include <limits>

namespace plomvex {

namespace {
// Questions about one application are at least this far apart.
constexpr double kContextPromptCoolDown = 1200;
// A browser or chat assistant must have been in front this long before it is asked about.
constexpr double kFrontAppQuestionSeconds = 75;
// Confirming the current item credits this much of the time before as self-confirmed.
constexpr double kConfirmedAnswerSeconds = 60;

bool isChatAssistant(const QString& appName)
{
    const QString lower = appName.toLower();
    return lower.contains(QLatin1String("chatgpt")) || lower.contains(QLatin1String("claude"));
}
} // namespace

bool Tracker::mayAskAbout(const QString& appID, Date now) const
{
    const Date last = lastContextPrompt_.value(appID, -std::numeric_limits<double>::infinity());
    return now - last >= kContextPromptCoolDown;
}

void Tracker::askAboutScreenContent(std::optional<QUuid> suggested, const QUuid& sessionID,
                                    const std::optional<QString>& appID, const std::optional<QString>& appName)
{
    const Date now = clock().now();
    if (!suggested || !appID || appID->isEmpty() || !appName)
        return;
    if (!data_.contextPromptsEnabled.value_or(true) || contextQuestion_ || data_.checkIn)
        return;
    if (!data_.active || data_.active->id != sessionID)
        return;
    const std::optional<WorkItem> active = activeItem();
    if (active && active->id == *suggested)
        return;
    if (std::none_of(data_.items.cbegin(), data_.items.cend(), [&](const WorkItem& i) { return i.id == *suggested; }))
        return;
    if (!mayAskAbout(*appID, now))
        return;
    publishContextQuestion(ContextQuestion{*appName, *appID, sessionID, suggested, true});
    lastContextPrompt_.insert(*appID, now);
}

void Tracker::askAboutFrontApp(const ActivitySnapshot& snapshot, Date now, double secondsInFront)
{
    if (!data_.contextPromptsEnabled.value_or(true) || switchesAutomatically(accountabilityPreferences()))
        return;
    if (quietWork_ || (automaticScreenChecksActive() && screenAccessAvailable_))
        return;
    if (data_.checkIn || contextQuestion_ || !snapshot.observesForeground || !inputRecent_)
        return;
    if (secondsInFront < kFrontAppQuestionSeconds || !data_.active || snapshot.appID.isEmpty())
        return;
    if (snapshot.kind != ForegroundKind::browser && !isChatAssistant(snapshot.app))
        return;
    if (!mayAskAbout(snapshot.appID, now))
        return;
    std::optional<QUuid> remembered;
    if (data_.contextAnswers && data_.contextAnswers->contains(snapshot.appID))
        remembered = data_.contextAnswers->value(snapshot.appID);
    std::optional<QUuid> current;
    if (const std::optional<WorkItem> active = activeItem())
        current = active->id;
    if (remembered == current)
        return;
    publishContextQuestion(ContextQuestion{snapshot.app, snapshot.appID, data_.active->id, remembered, false});
    lastContextPrompt_.insert(snapshot.appID, now);
}

std::optional<WorkItem> Tracker::itemForOpenQuestion(const ContextQuestion& question) const
{
    if (!contextQuestion_ || *contextQuestion_ != question || !data_.active
        || data_.active->id != question.sessionID || data_.checkIn)
        return std::nullopt;
    if (question.suggestedID) {
        for (const WorkItem& item : data_.items)
            if (item.id == *question.suggestedID)
                return item;
    }
    return activeItem();
}

bool Tracker::answerContextQuestion(const QUuid& itemID, const ContextQuestion& question)
{
    if (!contextQuestion_ || !data_.active || contextQuestion_->sessionID != data_.active->id || data_.checkIn)
        return false;
    if (question != *contextQuestion_)
        return false;
    if (std::none_of(data_.items.cbegin(), data_.items.cend(), [&](const WorkItem& i) { return i.id == itemID; }))
        return false;
    const ContextQuestion answered = *contextQuestion_;
    const Date now = clock().now();
    const bool same = itemID == data_.active->itemID;
    drainInputCounters();
    setNow(now);
    if (!update([&](TrackingData& d) { rememberContextAnswer(d, answered, itemID, !same, now); }))
        return false;
    lastContextPrompt_.insert(answered.appID, now);
    publishContextQuestion(std::nullopt);
    if (same) {
        confirmedInputAt_ = now;
    } else {
        lastManualSwitch_ = now;
        resetObservation();
    }
    return true;
}

void Tracker::rememberContextAnswer(TrackingData& data, const ContextQuestion& question, const QUuid& itemID,
                                   bool switching, Date now) const
{
    if (!data.contextAnswers)
        data.contextAnswers.emplace();
    data.contextAnswers->insert(question.appID, itemID);
    if (switching) {
        foldPendingEngagement(data);
        applySwitch(data, itemID, now, EndReason::switched);
        return;
    }
    if (data.active) {
        appendEvidence(*data.active, EvidenceLevel::confirmed, now - kConfirmedAnswerSeconds, now);
        data.active->lastObservedAt = now;
    }
}

void Tracker::dismissContextQuestion()
{
    if (contextQuestion_)
        lastContextPrompt_.insert(contextQuestion_->appID, clock().now());
    publishContextQuestion(std::nullopt);
}

void Tracker::frontAppObserved(const ActivitySnapshot& snap, Date now, double foregroundAge)
{
    if (contextQuestion_ && contextQuestion_->appID != snap.appID)
        clearContextQuestion();
    if (!paperModeActive_)
        askAboutFrontApp(snap, now, foregroundAge);
}

void Tracker::clearContextQuestion()
{
    publishContextQuestion(std::nullopt);
}

void Tracker::publishContextQuestion(const std::optional<ContextQuestion>& question)
{
    if (contextQuestion_ == question)
        return;
    contextQuestion_ = question;
    emit contextQuestionChanged();
}

} // namespace plomvex

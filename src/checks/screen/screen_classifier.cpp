#include "checks/screen/screen_classifier.h"

namespace plomvex {

namespace {

// Keyword lists, matched like any recognition phrases (folded, whole words).
const QString kMeetingLeave = QStringLiteral("leave meeting, leave call, call in progress");
const QString kMeetingPanel = QStringLiteral("participants, meeting chat");
const QString kMeetingControls = QStringLiteral("unmute, stop video, share screen");
const QString kVoiceSession =
    QStringLiteral("voice mode, voice conversation, stop dictation, listening to you, end voice chat");
const QString kVoiceEnd = QStringLiteral("end call, end session");
const QString kVoiceMicrophone = QStringLiteral("mute microphone, unmute microphone");
const QString kVideoSiteTitles = QStringLiteral("youtube, netflix, twitch, tiktok");
const QString kVideoSite = QStringLiteral("youtube");
const QString kVideoPageControls = QStringLiteral("subscribe, autoplay, up next");

} // namespace

ScreenClassification classifyScreenText(const QStringList& recognizedLines, const QString& title,
                                        const QString& selectedPhrases,
                                        const std::vector<ContextCandidate>& candidates)
{
    const QString screenText = recognizedLines.join(QLatin1Char(' '));
    const NormalizedText text = normalizeForMatching(screenText);
    const NormalizedText combined = normalizeForMatching(title + QLatin1Char(' ') + screenText);
    const NormalizedText titleOnly = normalizeForMatching(title);

    // Every test runs before the decision, the candidate scoring included.
    const bool meeting = matchesContextPhrases(kMeetingLeave, combined)
        || (matchesContextPhrases(kMeetingPanel, combined) && matchesContextPhrases(kMeetingControls, combined));
    const bool voice = matchesContextPhrases(kVoiceSession, combined)
        || (matchesContextPhrases(kVoiceEnd, combined) && matchesContextPhrases(kVoiceMicrophone, combined));
    const bool media = matchesContextPhrases(kVideoSiteTitles, titleOnly)
        || (matchesContextPhrases(kVideoSite, text) && matchesContextPhrases(kVideoPageControls, text));
    const std::optional<QUuid> other = bestContextCandidate(candidates, combined);
    const bool selectedInTitle = matchesContextPhrases(selectedPhrases, titleOnly);
    const bool selectedOnScreen = matchesContextPhrases(selectedPhrases, combined);

    ScreenClassification out;
    out.textLines = int(recognizedLines.size());
    if (meeting) {
        out.verdict = ScreenVerdict::meeting;
        out.suggestedItem = other;
    } else if (voice) {
        out.verdict = ScreenVerdict::voice;
        out.suggestedItem = other;
    } else if (selectedInTitle) {
        out.verdict = media ? ScreenVerdict::matchingMedia : ScreenVerdict::matches;
    } else if (media) {
        out.verdict = ScreenVerdict::media;
    } else if (selectedOnScreen) {
        out.verdict = ScreenVerdict::matches;
    } else if (other) {
        out.verdict = ScreenVerdict::different;
        out.suggestedItem = other;
    } else if (text.words.isEmpty()) {
        out.verdict = ScreenVerdict::unreadable;
    } else {
        out.verdict = ScreenVerdict::uncertain;
    }
    return out;
}

} // namespace plomvex

#include "checks/camera/captures_content.h"

#include <algorithm>

namespace plomvex {

std::vector<CaptureFile> filteredCaptures(const std::vector<CaptureFile>& captures, std::optional<CaptureKind> kind,
                                          bool onlyCheckedWindows)
{
    std::vector<CaptureFile> kept;
    for (const CaptureFile& capture : captures) {
        if (int(kept.size()) >= kCaptureCardsShown)
            break;
        if (kind && capture.kind != *kind)
            continue;
        if (kind == CaptureKind::screen && onlyCheckedWindows && capture.screenRole != ScreenFrameRole::checked)
            continue;
        kept.push_back(capture);
    }
    return kept;
}

QString captureTitle(const CaptureFile& capture)
{
    if (capture.screenRole)
        return *capture.screenRole == ScreenFrameRole::checked ? QStringLiteral("Checked window")
                                                               : QStringLiteral("Display snapshot");
    return fileNamePrefix(capture.kind);
}

QString emptyCapturesTitle(std::optional<CaptureKind> kind)
{
    return QStringLiteral("No saved ") + (kind ? fileNamePrefix(*kind).toLower() + QLatin1Char(' ') : QString())
           + QStringLiteral("captures");
}

QString emptyCapturesHint(std::optional<CaptureKind> kind, bool onlyCheckedWindows)
{
    if (kind == CaptureKind::screen && onlyCheckedWindows)
        return QStringLiteral("New checked windows appear here after screen analysis.");
    return QStringLiteral("Turn on thumbnail storage above. New samples appear here as checks run.");
}

QString dayCountText(std::int64_t count, const QString& singular, const QString& pluralSuffix)
{
    return count == 1 ? singular : QString::number(count) + pluralSuffix;
}

std::optional<int> keepForDays(const AccountabilityPreferences& preferences)
{
    const std::int64_t days = std::clamp<std::int64_t>(preferences.captureDays.value_or(7), 1, 30);
    for (int option : kKeepForDays)
        if (option == days)
            return option;
    return std::nullopt;
}

} // namespace plomvex

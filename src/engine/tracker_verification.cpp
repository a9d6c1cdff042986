#include "engine/tracker.h"

#include "checks/camera/capture_library.h"

#include "checks/verification.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace plomvex {

namespace {
// Capture retention runs at most this often unless forced.
constexpr double kCaptureCleanupInterval = 3600;
// At most this many capture files are kept.
} // namespace

Verification& Tracker::verification()
{
    if (!verification_)
        verification_ = std::make_unique<Verification>(this);
    return *verification_;
}

template <typename T>
static bool assignChanged(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

void Tracker::setScreenStatus(const std::optional<QString>& status)
{
    if (assignChanged(screenStatus_, status))
        emit screenStatusChanged();
}

void Tracker::setCaptureStatus(const std::optional<QString>& status)
{
    if (assignChanged(captureStatus_, status))
        emit captureStatusChanged();
}

void Tracker::setScreenTestStatus(const std::optional<QString>& status)
{
    if (assignChanged(screenTestStatus_, status))
        emit screenTestStatusChanged();
}

void Tracker::setCaptureBusy(bool busy)
{
    if (assignChanged(captureBusy_, busy))
        emit captureBusyChanged();
}

void Tracker::setWatchingWindow(bool watching)
{
    if (assignChanged(watchingWindow_, watching))
        emit watchingWindowChanged();
}

void Tracker::publishScreenVerdict(const std::optional<ScreenVerdict>& verdict)
{
    if (assignChanged(screenVerdict_, verdict))
        emit screenVerdictChanged();
}

void Tracker::applyCaptureRetention(bool force)
{
    const Date now = clock().now();
    if (!force && now - lastCaptureCleanup_ < kCaptureCleanupInterval)
        return;
    lastCaptureCleanup_ = now;
    const Status pruned = CaptureLibrary::besideDataFile(file_).applyRetention(
        captureRetentionDays(accountabilityPreferences()), now);
    if (pruned)
        setCaptureLibraryError(std::nullopt);
    else
        setCaptureLibraryError(QStringLiteral("Couldn’t apply capture retention. ") + pruned.error());
}

void Tracker::setCaptureLibraryError(const std::optional<QString>& error)
{
    if (assignChanged(captureLibraryError_, error))
        emit captureLibraryErrorChanged();
}

} // namespace plomvex

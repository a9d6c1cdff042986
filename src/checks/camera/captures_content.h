#pragma once

#include "checks/camera/capture_library.h"
#include "model/accountability_preferences.h"

#include <QString>

#include <optional>
#include <vector>

namespace plomvex {

// What the captures page shows, apart from its widgets.
inline constexpr int kCapturesListed = 500;
inline constexpr int kCaptureCardsShown = 60;
inline constexpr int kKeepForDays[] = {1, 7, 14, 30};

// The captures the filter keeps, in order, at most 60.
std::vector<CaptureFile> filteredCaptures(const std::vector<CaptureFile>& captures, std::optional<CaptureKind> kind,
                                          bool onlyCheckedWindows);
// The card's title: the screen role's, else the kind's.
QString captureTitle(const CaptureFile& capture);
QString emptyCapturesTitle(std::optional<CaptureKind> kind);
QString emptyCapturesHint(std::optional<CaptureKind> kind, bool onlyCheckedWindows);
// "1 day" for one, else the count and the plural suffix ("7 days").
QString dayCountText(std::int64_t count, const QString& singular, const QString& pluralSuffix);
// The "Keep for" option the stored days select: 7 when unset, clamped to 1...30; none when
// the value is not one of the options.
std::optional<int> keepForDays(const AccountabilityPreferences& preferences);

} // namespace plomvex

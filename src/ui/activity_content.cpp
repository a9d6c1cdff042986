#include "ui/activity_content.h"

#include "ui/work_items_content.h"
#include "engine/tracker.h"
#include "model/duration_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace plomvex {

namespace {
constexpr double kSignalHorizon = 86400;

const QString kScheduled = QStringLiteral("Scheduled now");
const QString kForeground = QStringLiteral("Foreground app");
const QString kPreviousApp = QStringLiteral("Previous work app");
const QString kTyping = QStringLiteral("Last typing");
const QString kClick = QStringLiteral("Last click");
const QString kScroll = QStringLiteral("Last scroll");
const QString kPointer = QStringLiteral("Last pointer movement");
const QString kBrowser = QStringLiteral("Browser in foreground");
const QString kOpenApps = QStringLiteral("Open apps");
const QString kLocation = QStringLiteral("Location");
const QString kRecentInput = QStringLiteral("Recent-input time");
const QString kClicks = QStringLiteral("Clicks");
const QString kScrolls = QStringLiteral("Scroll events");
const QString kKeyDowns = QStringLiteral("Key-down events");
const QString kBrowserTime = QStringLiteral("Browser foreground time");
const QString kMeasured = QStringLiteral("Measured session time");
// The location comes from GeoClue, which answers only when it is installed and its
// agent lets this program ask; no settings pane can be opened for it.
constexpr const char* kLocationHelp =
    "Location comes from the GeoClue service. Install it (the geoclue-2.0 package) and allow PLOMVEX under "
    "Location in your desktop’s privacy settings, then turn this switch off and on again.";
} // namespace

QString recentSignalText(double age)
{
    if (!std::isfinite(age) || age < 0 || age >= kSignalHorizon)
        return QStringLiteral("No recent signal");
    if (age < 60)
        return QString::number(std::int64_t(age)) + QStringLiteral("s ago");
    return durationText(age) + QStringLiteral(" ago");
}

const std::vector<QString>& activityRowLabels()
{
    static const std::vector<QString> labels {kScheduled,  kForeground, kPreviousApp, kTyping,      kClick,   kScroll,
                                              kPointer,    kBrowser,    kOpenApps,    kLocation,    kRecentInput,
                                              kClicks,     kScrolls,    kKeyDowns,    kBrowserTime, kMeasured};
    return labels;
}

Engagement combinedEngagement(const Engagement& session, const Engagement& pending)
{
    Engagement total = session;
    total.engaged += pending.engaged;
    total.browser += pending.browser;
    total.observed += pending.observed;
    if (pending.input)
        accumulate(total.input, pending.input->clicks, pending.input->scrolls, pending.input->typing);
    return total;
}

ActivityDetailsInputs activityDetailsInputs(const Tracker& tracker, bool expanded)
{
    const TrackingData& data = tracker.data();
    ActivityDetailsInputs in;
    in.evidenceStatus = tracker.evidenceStatusText();
    in.likelyWorking = tracker.inferredActivityState() == ActivityState::inferredLikelyWorking;
    in.scheduledItem = tracker.scheduledItem();
    in.snapshot = tracker.snapshot();
    if (const std::optional<ObservedSample> external = tracker.recentExternalSnapshot())
        in.previousWorkApp = external->snapshot.app;
    in.locationEnabled = data.locationEnabled.value_or(false);
    in.presence = tracker.presence();
    if (data.active)
        in.session = data.active->engagement.value_or(Engagement {});
    in.pending = tracker.pendingEngagement();
    in.activityEnabled = data.activityEnabled.value_or(true);
    in.expanded = expanded;
    in.sources = tracker.serviceSources();
    return in;
}

namespace {
// The row that names where a service's signals come from: the first of the rows it feeds.
const QString* sourceRow(DesktopService service)
{
    switch (service) {
    case DesktopService::inputAges:
        return &kTyping;
    case DesktopService::inputCounts:
        return &kClicks;
    case DesktopService::frontApplication:
        return &kForeground;
    case DesktopService::screenCapture:
    case DesktopService::hotKey:
        break;
    }
    return nullptr;
}

// Each decided service's line goes under its row; the compact table names only what is
// missing. What is missing with no row shown for it is listed below the expanded table.
void addSources(ActivityDetailsContent& content, const ActivityDetailsInputs& in)
{
    for (const ServiceSource& source : in.sources.services) {
        const QString* label = sourceRow(source.service);
        const auto row = label ? std::find_if(content.rows.begin(), content.rows.end(),
                                              [&](const ActivityRow& r) { return r.label == *label; })
                               : content.rows.end();
        if (row != content.rows.end()) {
            if (in.expanded || !source.available)
                row->source = source.detail;
        } else if (in.expanded && !source.available) {
            content.unavailable.append(source.detail);
        }
    }
}
} // namespace

ActivityDetailsContent activityDetailsContent(const ActivityDetailsInputs& in)
{
    ActivityDetailsContent content;
    content.heading = in.evidenceStatus;
    content.emberHeading = in.likelyWorking;
    std::vector<ActivityRow>& rows = content.rows;
    if (in.scheduledItem)
        rows.push_back({kScheduled, workGroupLabel(in.scheduledItem->group) + QStringLiteral(" · ") + in.scheduledItem->name});
    if (const std::optional<ActivitySnapshot>& snap = in.snapshot) {
        rows.push_back({kForeground, snap->app});
        if (in.previousWorkApp)
            rows.push_back({kPreviousApp, *in.previousWorkApp});
        rows.push_back({kTyping, recentSignalText(snap->keyAge)});
        if (in.expanded) {
            rows.push_back({kClick, recentSignalText(snap->clickAge)});
            rows.push_back({kScroll, recentSignalText(snap->scrollAge)});
            rows.push_back({kPointer, recentSignalText(snap->pointerAge)});
            rows.push_back({kBrowser, snap->kind == ForegroundKind::browser ? QStringLiteral("Yes") : QStringLiteral("No")});
            rows.push_back({kOpenApps, snap->runningApps.isEmpty() ? QStringLiteral("—")
                                                                   : snap->runningApps.join(QStringLiteral(", "))});
        }
    }
    if (in.locationEnabled)
        rows.push_back({kLocation, displayText(in.presence)});
    if (in.session) {
        const Engagement total = combinedEngagement(*in.session, in.pending);
        const InputEvents counts = total.input.value_or(InputEvents {});
        rows.push_back({kRecentInput, durationText(total.engaged)});
        if (in.activityEnabled) {
            rows.push_back({kClicks, in.locale.toString(qint64(counts.clicks))});
            rows.push_back({kScrolls, in.locale.toString(qint64(counts.scrolls))});
            if (in.expanded)
                rows.push_back({kKeyDowns, in.locale.toString(qint64(counts.typing))});
        }
        if (in.expanded) {
            rows.push_back({kBrowserTime, durationText(total.browser)});
            rows.push_back({kMeasured, durationText(total.observed)});
        }
    }
    addSources(content, in);
    return content;
}

ActivityPageContent activityPageContent(const TrackingData& data, bool itemActive, Presence presence)
{
    ActivityPageContent content;
    content.activityOn = data.activityEnabled.value_or(true);
    content.offersConfirm = itemActive;
    content.locationOn = data.locationEnabled.value_or(false);
    content.presence = displayText(presence);
    content.locationCaption = data.schoolSite
                                  ? QStringLiteral("School location is saved. PLOMVEX checks proximity within 250 m.")
                                  : QStringLiteral("Set your school location to check whether you are within 250 m of campus.");
    content.setHereEnabled = content.locationOn;
    content.offersClear = data.schoolSite.has_value();
    if (content.locationOn && presence == Presence::unavailable)
        content.locationHelp = QString::fromUtf8(kLocationHelp);
    return content;
}

double parseCoordinate(const QString& text)
{
    constexpr double kInvalid = std::numeric_limits<double>::quiet_NaN();
    std::string bytes = text.toStdString();
    // from_chars takes a minus but no plus; one leading plus is the same number.
    std::size_t start = 0;
    if (!bytes.empty() && bytes.front() == '+') {
        if (bytes.size() == 1 || bytes[1] == '+' || bytes[1] == '-')
            return kInvalid;
        start = 1;
    }
    const char* first = bytes.data() + start;
    const char* last = bytes.data() + bytes.size();
    if (first == last)
        return kInvalid;
    double value = 0;
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return kInvalid; // too far from zero, or too close to it, to hold
    if (result.ec != std::errc() || result.ptr != last)
        return kInvalid;
    return value;
}

bool canSaveCoordinates(const QString& latitude, const QString& longitude)
{
    return !latitude.isEmpty() && !longitude.isEmpty();
}

} // namespace plomvex

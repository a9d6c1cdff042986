#include "engine/activity_sampling.h"

#include <algorithm>
#include <string>

namespace plomvex {

namespace {
// The login screen, which is never the user's work.
const QLatin1String kLoginWindowID("com.apple.loginwindow");
} // namespace

double ActivitySnapshot::inputAge() const { return std::min({keyAge, clickAge, scrollAge}); }

QStringList runningAppNames(ForegroundApps& apps)
{
    std::vector<std::u32string> names;
    for (const ApplicationInfo& app : apps.runningApplications()) {
        if (!app.regular || app.thisProcess || app.name.isEmpty())
            continue;
        names.push_back(app.name.toStdU32String());
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    QStringList out;
    out.reserve(qsizetype(names.size()));
    for (const std::u32string& name : names)
        out << QString::fromStdU32String(name);
    return out;
}

std::optional<ActivitySnapshot> captureActivitySnapshot(ForegroundApps& apps,
                                                        const InputEventSource& input,
                                                        const QStringList& runningApps,
                                                        double clickAge, double scrollAge)
{
    const std::optional<ApplicationInfo> front = apps.frontApplication();
    if (!front)
        return std::nullopt;
    ActivitySnapshot s;
    s.app = front->name.isEmpty() ? QStringLiteral("Unknown app") : front->name;
    s.pid = front->pid;
    s.appID = front->appID;
    s.kind = foregroundKindOf(front->appID);
    s.runningApps = runningApps;
    s.keyAge = input.secondsSinceLastEvent(InputEventType::keyDown);
    s.clickAge = std::min({clickAge, input.secondsSinceLastEvent(InputEventType::leftMouseDown),
                           input.secondsSinceLastEvent(InputEventType::rightMouseDown),
                           input.secondsSinceLastEvent(InputEventType::otherMouseDown)});
    s.scrollAge = std::min(scrollAge, input.secondsSinceLastEvent(InputEventType::scrollWheel));
    s.pointerAge = input.secondsSinceLastEvent(InputEventType::mouseMoved);
    s.observesForeground = !front->thisProcess && front->regular && front->appID != kLoginWindowID;
    return s;
}

} // namespace plomvex

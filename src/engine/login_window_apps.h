#pragma once

#include "platform/foreground_apps.h"

namespace plomvex {

// The login screen's application id: a locked session is never the user's work.
inline constexpr char kLoginWindowAppID[] = "com.apple.loginwindow";

// The desktop as seen while the session is locked: the login window is in front, so no
// check reads the lock screen; the running applications are the real ones.
class LoginWindowForegroundApps final : public ForegroundApps {
public:
    // `desktop` may be null (no desktop service).
    explicit LoginWindowForegroundApps(ForegroundApps* desktop) : desktop_(desktop) {}

    bool available() const override { return desktop_ && desktop_->available(); }
    std::optional<ApplicationInfo> frontApplication() override
    {
        return ApplicationInfo{QStringLiteral("loginwindow"), 0, QString::fromLatin1(kLoginWindowAppID), true, false};
    }
    QList<ApplicationInfo> runningApplications() override
    {
        return desktop_ ? desktop_->runningApplications() : QList<ApplicationInfo>{};
    }

private:
    ForegroundApps* desktop_;
};

} // namespace plomvex

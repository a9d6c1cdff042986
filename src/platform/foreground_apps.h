#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace plomvex {

// A running application as the desktop reports it.
struct ApplicationInfo {
    QString name;   // localized display name; empty when it has none
    qint32 pid = 0; // 0 when unknown
    QString appID;  // stable application identifier; empty when it has none
    bool regular = false;     // has a normal window shown in the task switcher
    bool thisProcess = false; // this program itself
    bool operator==(const ApplicationInfo&) const = default;
};

// The front application and the running applications.
class ForegroundApps {
public:
    virtual ~ForegroundApps() = default;

    // False when the desktop cannot be asked (no display, for example); there is then
    // no running application, and no front application or only an unnamed one (a
    // desktop that keeps it to itself).
    virtual bool available() const = 0;

    // The application whose window has the focus; absent when there is none.
    virtual std::optional<ApplicationInfo> frontApplication() = 0;

    // Every application with a window the desktop manages, one entry per application.
    virtual QList<ApplicationInfo> runningApplications() = 0;
};

} // namespace plomvex

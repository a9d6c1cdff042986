#include "app/startup_environment.h"

#include <QtGlobal>

#include <ranges>

namespace plomvex {

void StartupEnvironment::set(const char* name, const QByteArray& value)
{
    before_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    qputenv(name, value);
}

void StartupEnvironment::restore()
{
    // Latest first, so a variable set twice ends as it was before the first.
    for (const auto& [name, value] : std::views::reverse(before_)) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    before_.clear();
}

void preferXWaylandForPanels(StartupEnvironment& environment)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsEmpty("DISPLAY"))
        environment.set("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
}

} // namespace plomvex

#include "app/startup_environment.h"

#include <QtGlobal>

#include <optional>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// Sets (or removes) the variables for one case and puts the test's own back after it.
class EnvironmentScope {
public:
    explicit EnvironmentScope(std::initializer_list<std::pair<const char*, std::optional<QByteArray>>> values)
    {
        for (const auto& [name, value] : values) {
            saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    ~EnvironmentScope()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

std::optional<QByteArray> platformVariable()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? std::optional(qgetenv("QT_QPA_PLATFORM")) : std::nullopt;
}

TEST(StartupEnvironment, ThePlatformChoiceHoldsForTheStartOnlyAndTheUsersStands)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> platform, wayland, display;
        std::optional<QByteArray> atStart, afterStart;
    };
    const Case cases[] = {
        {"XWayland beside the compositor", std::nullopt, "wayland-0", ":0", "xcb", std::nullopt},
        {"the user's platform", "wayland", "wayland-0", ":0", "wayland", "wayland"},
        {"an empty platform", "", "wayland-0", ":0", "xcb", ""},
        {"Wayland without XWayland", std::nullopt, "wayland-0", std::nullopt, std::nullopt, std::nullopt},
        {"X11 alone", std::nullopt, std::nullopt, ":0", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvironmentScope scope{
            {"QT_QPA_PLATFORM", c.platform}, {"WAYLAND_DISPLAY", c.wayland}, {"DISPLAY", c.display}};
        StartupEnvironment environment;
        preferXWaylandForPanels(environment);
        EXPECT_EQ(platformVariable(), c.atStart);
        environment.restore();
        EXPECT_EQ(platformVariable(), c.afterStart);
    }
}

} // namespace
} // namespace plomvex

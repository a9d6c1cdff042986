#include "engine/activity_sampling.h"
#include "engine/foreground_kind.h"

#include "../support/fixtures.h"
#include "platform/fake/fake_foreground_apps.h"
#include "platform/fake/fake_input_event_source.h"

#include <gtest/gtest.h>

#include <limits>

namespace plomvex {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(ForegroundKindOf, KeywordsInOrderThenLinuxIds)
{
    struct Case {
        const char* appID;
        ForegroundKind expected;
    };
    const std::vector<Case> cases = {
        {"com.apple.Safari", ForegroundKind::browser},
        {"org.example.browser-mail", ForegroundKind::browser},        // browser before mail
        {"org.example.terminal-word", ForegroundKind::development},   // development before productivity
        {"firefox-esr", ForegroundKind::browser},
        {"org.gnome.Terminal", ForegroundKind::development},
        {"org.kde.konsole", ForegroundKind::development},              // Linux id
        {"code", ForegroundKind::development},                         // Linux id, whole
        {"barcode-reader", ForegroundKind::other},                     // Linux ids never match inside
        {"Thunderbird", ForegroundKind::communication},
        {"org.gnome.Evince", ForegroundKind::productivity},
        {"libreoffice-writer", ForegroundKind::productivity},
        {"", ForegroundKind::other},
        {"org.example.game", ForegroundKind::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(foregroundKindOf(c.appID), c.expected) << c.appID;
}

TEST(ForegroundKindSuitsItem, ByGroupAndName)
{
    using K = ForegroundKind;
    struct Case {
        const char* name;
        std::optional<WorkGroup> group;
        std::vector<K> suits;
    };
    const std::vector<Case> cases = {
        {"Taxes", std::nullopt, {K::productivity, K::development, K::communication}},
        {"Taxes", WorkGroup::personal, {K::productivity, K::development, K::communication}},
        {"Essay", WorkGroup::school, {K::productivity, K::development}},
        {"Client OUTREACH", WorkGroup::quarnel, {K::communication}},
        {"Backend", WorkGroup::quarnel, {K::productivity, K::development}},
    };
    for (const Case& c : cases) {
        const WorkItem item = test::makeItem(c.name, c.group);
        for (K kind : {K::browser, K::productivity, K::development, K::communication, K::other}) {
            const bool expected = std::find(c.suits.begin(), c.suits.end(), kind) != c.suits.end();
            EXPECT_EQ(foregroundKindSuitsItem(item, kind), expected) << c.name << int(kind);
        }
    }
}

TEST(RunningAppNames, RegularOthersUniqueSortedByScalar)
{
    FakeForegroundApps apps;
    apps.setRunning({
        {"Zed", 1, "dev.zed.zed", true, false},
        {"PLOMVEX", 2, "plomvex", true, true},
        {"Tray", 3, "tray", false, false},
        {"", 4, "nameless", true, false},
        {"Zed", 5, "dev.zed.zed", true, false},
        {QString::fromUtf8("\xF0\x9F\x93\x9D Notes"), 6, "notes", true, false}, // beyond the BMP
        {QString::fromUtf8("\xEF\xBC\xA1pp"), 7, "fullwidth", true, false},     // U+FF21
        {"alpha", 8, "alpha", true, false},
    });
    EXPECT_EQ(runningAppNames(apps),
              (QStringList{"Zed", "alpha", QString::fromUtf8("\xEF\xBC\xA1pp"),
                           QString::fromUtf8("\xF0\x9F\x93\x9D Notes")}));
}

TEST(CaptureActivitySnapshot, CombinesAgesAndTellsWhetherItObserves)
{
    FakeForegroundApps apps;
    FakeInputEventSource input;
    EXPECT_FALSE(captureActivitySnapshot(apps, input, {}, kInfinity, kInfinity));

    apps.setFront(ApplicationInfo{"", 42, "", true, false});
    input.setAge(InputEventType::keyDown, 3);
    input.setAge(InputEventType::rightMouseDown, 9);
    input.setAge(InputEventType::scrollWheel, 20);
    input.setAge(InputEventType::mouseMoved, 1);
    auto s = captureActivitySnapshot(apps, input, {"A"}, 5, kInfinity);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->app, "Unknown app");
    EXPECT_EQ(s->kind, ForegroundKind::other);
    EXPECT_TRUE(s->observesForeground); // no application id is still observed
    EXPECT_EQ(s->keyAge, 3);
    EXPECT_EQ(s->clickAge, 5);
    EXPECT_EQ(s->scrollAge, 20);
    EXPECT_EQ(s->pointerAge, 1);
    EXPECT_EQ(s->inputAge(), 3);
    EXPECT_EQ(s->runningApps, QStringList{"A"});

    struct Case {
        const char* name;
        ApplicationInfo front;
        bool observes;
    };
    const std::vector<Case> cases = {
        {"this program", {"PLOMVEX", 1, "plomvex", true, true}, false},
        {"a tray program", {"Tray", 2, "tray", false, false}, false},
        {"the login window", {"Login", 3, "com.apple.loginwindow", true, false}, false},
        {"an editor", {"Kate", 4, "org.kde.kate", true, false}, true},
    };
    for (const Case& c : cases) {
        apps.setFront(c.front);
        EXPECT_EQ(captureActivitySnapshot(apps, input, {}, kInfinity, kInfinity)->observesForeground,
                  c.observes)
            << c.name;
    }
}

} // namespace
} // namespace plomvex

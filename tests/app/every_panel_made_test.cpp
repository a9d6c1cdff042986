#include "app/panel_factories.h"
#include "engine/tracker_fixture.h"
#include "panels/panel_window.h"
#include "platform/fake/fake_panel_windows.h"
#include "ui/every_panel.h"
#include "ui/made_windows.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plomvex {
namespace {

class EveryPanelMadeTest : public test::TrackerTest {};

// The titles of the panels made while `make` runs.
std::vector<QPointer<QWidget>> panelsMadeBy(const std::function<void()>& make)
{
    std::vector<QPointer<QWidget>> made;
    const MadeWindowWatcher before = watchMadeWindows([&](QWidget* window, MadeWindow kind) {
        if (kind == MadeWindow::panel)
            made.emplace_back(window);
    });
    make();
    watchMadeWindows(before);
    return made;
}

// Every floating panel the program makes, through the very factories the program uses,
// is one the walks of the panels walk (Tab order and ring, Return, long names), or one
// with no control of its own to walk: a panel added to the program and not to the walk
// fails here instead of going unwalked.
TEST_F(EveryPanelMadeTest, EveryPanelTheProgramMakesIsWalked)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    // The desktop clock's panel is made the first time it shows: with work clocked in.
    WorkItem essay;
    ASSERT_TRUE(tracker->update([&](TrackingData& data) {
        essay = test::addItem(data, "Essay", WorkGroup::school);
        data.desktopClockEnabled = true;
    }));
    tracker->startWorkNow(essay.id);
    FakePanelWindows windows;
    const FloatingLayerFactories factories = makeFloatingLayerFactories(&windows, nullptr);
    const PaperGuideWindowMaker paperGuide = makePaperGuideWindows(&windows);
    // Every factory of the program's set, bound all at once: a factory added to the set
    // does not compile here until it is made below.
    const auto& [statusClockOf, floatingClockOf, desktopClockOf, inactivityOf, taskPromptOf] = factories;
    PaperFramingState framing;
    std::unique_ptr<StatusClockPanel> statusClock;
    std::unique_ptr<FloatingClockPanel> floatingClock;
    std::unique_ptr<DesktopClockPanel> desktopClock;
    std::unique_ptr<InactivityCheckPanel> inactivity;
    std::unique_ptr<TaskPromptPanel> taskPrompt;
    std::unique_ptr<PaperGuideWindow> guide;
    const std::pair<const char*, std::function<void()>> makers[] = {
        {"status clock", [&] { statusClock = statusClockOf(*tracker, [] {}, [] {}, [] {}); }},
        {"floating clock", [&] { floatingClock = floatingClockOf(*tracker, [] {}, [] {}); }},
        {"desktop clock", [&] {
             desktopClock = desktopClockOf(*tracker);
             desktopClock->update(false, 0);
         }},
        {"inactivity check", [&] { inactivity = inactivityOf(*tracker); }},
        {"task prompt", [&] { taskPrompt = taskPromptOf(*tracker); }},
        {"paper guide", [&] { guide = paperGuide(framing, [] {}); }},
    };
    std::vector<QPointer<QWidget>> made;
    for (const auto& [factory, make] : makers) {
        const std::vector<QPointer<QWidget>> panels = panelsMadeBy(make);
        EXPECT_FALSE(panels.empty()) << factory << ": its panels were not told as they were made";
        made.insert(made.end(), panels.begin(), panels.end());
    }
    ASSERT_GE(made.size(), 9u) << "the panels were told as they were made";

    std::set<std::string> walked;
    test::EveryPanel panels(*tracker);
    for (const test::Screen& screen : panels.screens())
        walked.insert(screen.panel);
    std::set<std::string> seen;
    for (const QPointer<QWidget>& panel : made) {
        ASSERT_TRUE(panel);
        const std::string title = panel->windowTitle().toStdString();
        seen.insert(title);
        if (walked.count(title))
            continue;
        const bool withoutControls = std::count(test::kPanelsWithoutControls.begin(), test::kPanelsWithoutControls.end(),
                                                title);
        EXPECT_TRUE(withoutControls) << title << ": made by the program and walked by no walk of the panels";
        if (!withoutControls)
            continue;
        // Taken as having nothing to walk: nothing in it takes Tab or a press.
        for (QWidget* inside : panel->findChildren<QWidget*>()) {
            EXPECT_FALSE(inside->focusPolicy() & Qt::TabFocus) << title << ": " << inside->metaObject()->className()
                                                                << " takes Tab";
            EXPECT_FALSE(qobject_cast<QAbstractButton*>(inside)) << title << ": has a button";
        }
    }
    for (const std::string& title : walked) {
        if (!title.empty())
            EXPECT_TRUE(seen.count(title)) << title << ": walked, and no panel the program makes";
    }
}

} // namespace
} // namespace plomvex

#include "ui/verification_views.h"

#include "dashboard/page_render_fixture.h"
#include "dashboard/record_pages.h"
#include "pages/planning_pages.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "dashboard/work_items_tracker_fixture.h"
#include "engine/tracker.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace plomvex {
namespace {

void settle()
{
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
}

class AccountabilitySettingsView : public test::RecordPagesTest {
protected:
    AccountabilitySettings& view()
    {
        if (!view_)
            view_ = std::make_unique<AccountabilitySettings>(tracker());
        return *view_;
    }
    bool shown(QWidget* widget) { return widget && widget->isVisibleTo(view_.get()); }
    AccountabilityPreferences stored() { return tracker().data().preferences.value(); }

    std::unique_ptr<AccountabilitySettings> view_;
};

TEST_F(AccountabilitySettingsView, SwitchesStoreAndRevealTheirItemsWithoutRebuilding)
{
    QCheckBox* checkIns = view().toggle(QStringLiteral("Ask if I’m still working after inactivity"));
    QComboBox* reply = view().picker(QStringLiteral("Time to reply"));
    ASSERT_TRUE(checkIns && reply);
    EXPECT_FALSE(shown(reply));
    EXPECT_TRUE(shown(view().button(QStringLiteral("Enable foreground screen checks"))));
    EXPECT_FALSE(shown(view().button(QStringLiteral("Set up Camera permission"))));

    checkIns->click();
    settle();
    EXPECT_TRUE(stored().checkIns);
    EXPECT_TRUE(shown(reply));
    EXPECT_EQ(reply->currentText(), "90 seconds");
    EXPECT_EQ(view().picker(QStringLiteral("Ask after"))->currentText(), "5 minutes");

    emit reply->activated(reply->findText(QStringLiteral("30 seconds")));
    settle();
    EXPECT_EQ(stored().checkInGraceSeconds, 30);
    EXPECT_EQ(stored().replySeconds, 90);
    EXPECT_EQ(view().toggle(QStringLiteral("Ask if I’m still working after inactivity")), checkIns)
        << "the section is updated in place";

    view().toggle(QStringLiteral("Allow one-frame camera checks"))->click();
    settle();
    EXPECT_TRUE(stored().cameraChecks);
    EXPECT_TRUE(shown(view().button(QStringLiteral("Set up Camera permission"))));
}

TEST_F(AccountabilitySettingsView, EnablingForegroundChecksShowsTheScopeAndTheStatus)
{
    ActionButton* enable = view().button(QStringLiteral("Enable foreground screen checks"));
    ASSERT_TRUE(enable);
    EXPECT_TRUE(enable->prominent());
    enable->click();
    settle();
    EXPECT_TRUE(stored().screenChecks);
    EXPECT_EQ(stored().automaticScreenScope, AutomaticScreenScope::foreground);
    EXPECT_FALSE(shown(enable));
    EXPECT_EQ(view().picker(QStringLiteral("Automatic screen checks"))->currentText(), "Follow foreground app");
    EXPECT_TRUE(shown(view().button(QStringLiteral("Test capture and text"))));
    EXPECT_TRUE(shown(view().findChild<ScreenReadingStatus*>()));

    // A stored value another page wrote is shown as stored.
    AccountabilityPreferences p = stored();
    p.screenChecks = false;
    tracker().applyPreferences(p);
    settle();
    EXPECT_FALSE(view().toggle(QStringLiteral("Allow screen and image checks"))->isChecked());
    EXPECT_TRUE(shown(enable));
    EXPECT_FALSE(shown(view().findChild<ScreenReadingStatus*>()));
}

TEST_F(AccountabilitySettingsView, ARefusedWriteShowsTheStoredValueAgain)
{
    startWithUnreadableFile();
    QCheckBox* camera = view().toggle(QStringLiteral("Allow one-frame camera checks"));
    camera->click();
    settle();
    EXPECT_FALSE(camera->isChecked());
    EXPECT_TRUE(tracker().failure());
}

// The settings section with a clocked-in school item, for looking at it.
class VerificationViewsRender : public test::PageRenderTest {};

TEST_F(VerificationViewsRender, TheSettingsSectionAtTheWindowSize)
{
    std::unique_ptr<Tracker> tracker = makeTracker();
    const WorkItem essay {QUuid::createUuid(), "History essay", WorkGroup::school, std::nullopt};
    tracker->update([&](TrackingData& data) {
        data.items = {essay};
        AccountabilityPreferences p;
        p.checkIns = true;
        p.screenChecks = true;
        p.automaticScreenScope = AutomaticScreenScope::foreground;
        p.periodicCamera = true;
        data.preferences = p;
    });
    tracker->startWork(essay.id, clock.now() - 600, false);
    tracker->setLastScreenCheck({QStringLiteral("Editor"), clock.now() - 20, ScreenVerdict::uncertain, 14});
    tracker->changeScreenMeter([&](CaptureMeter& m) {
        m.attempts = 4;
        m.frames = 3;
        m.lastFrame = clock.now() - 20;
    });
    tracker->setScreenStatus(QStringLiteral("No matching work context"));

    // The goals page of the real window, scrolled down to the section.
    DashboardWindow window(*tracker);
    installRecordPages(window);
    installPlanningPages(window);
    savePages(window, {Dashboard::Page::goals}, QStringLiteral("verification-"));
    auto* section = window.findChild<AccountabilitySettings*>();
    ASSERT_NE(section, nullptr);
    for (QScrollArea* scroll : window.findChildren<QScrollArea*>())
        if (scroll->isVisible() && scroll->isAncestorOf(section))
            scroll->ensureWidgetVisible(section, 0, 0);
    settle();
    save(window, QStringLiteral("verification-settings"));
    for (QScrollArea* scroll : window.findChildren<QScrollArea*>())
        if (scroll->isVisible() && scroll->isAncestorOf(section))
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    save(window, QStringLiteral("verification-settings-end"));

    PanelCard controls;
    controls.layout()->addWidget(new VerificationControls(*tracker, &controls));
    controls.resize(420, controls.sizeHint().height());
    controls.show();
    settle();
    save(controls, QStringLiteral("verification-controls"));
}

} // namespace
} // namespace plomvex

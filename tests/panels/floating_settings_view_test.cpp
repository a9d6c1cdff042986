#include "panels/floating_settings_view.h"

#include "ui/style_action_button.h"
#include "engine/tracker.h"
#include "panels_fixture.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include <algorithm>

namespace plomvex {
namespace {

using test::waitUntil;

class FloatingSettingsViewTest : public test::PanelsTest {
protected:
    std::unique_ptr<FloatingSettingsView> open(bool insidePet)
    {
        auto view = std::make_unique<FloatingSettingsView>(*tracker, insidePet);
        view->resize(400, 600);
        view->show();
        return view;
    }
    FloatingPreferences stored() const { return tracker->floatingPreferences(); }
};

TEST_F(FloatingSettingsViewTest, ABurstOfSliderStepsIsSavedOnceAfterThePause)
{
    auto view = open(false);
    int saves = 0;
    QObject::connect(tracker.get(), &Tracker::dataChanged, [&] { ++saves; });
    for (int size = 101; size <= 110; ++size)
        view->size().slider->setValue(size);
    EXPECT_EQ(saves, 0) << "nothing before the pause";
    EXPECT_EQ(view->size().value->text(), "110%");
    ASSERT_TRUE(waitUntil([&] { return saves > 0; }));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored().size, 110);

    // Closed within the pause, the change is still saved.
    view->opacity().slider->setValue(60);
    view->hide();
    EXPECT_EQ(stored().opacity, 60);
    EXPECT_EQ(saves, 2);
}

TEST_F(FloatingSettingsViewTest, ClosingAnUntouchedCopyKeepsWhatTheOtherCopyStored)
{
    auto inPet = open(true);
    auto onPage = open(false);
    onPage->style()->activated(onPage->style()->findText("Floating companion"));
    onPage->hide(); // saves at once
    ASSERT_EQ(stored().style, FloatingStyle::companion);
    inPet->hide(); // never edited: writes nothing
    EXPECT_EQ(stored().style, FloatingStyle::companion);
}

TEST_F(FloatingSettingsViewTest, ADragWhileOpenIsTakenOverAndACornerClearsIt)
{
    auto view = open(false);
    EXPECT_FALSE(view->resetPosition()->isEnabled()) << "no dragged centre stored";
    view->size().slider->setValue(90); // an edit waiting to be saved
    FloatingPreferences dragged = stored();
    dragged.customX = 300;
    dragged.customY = 200;
    tracker->updateFloatingPreferences(dragged);
    EXPECT_EQ(view->draft().preferences().customX, 300);
    EXPECT_EQ(view->draft().preferences().size, 90) << "the edit is kept";
    ASSERT_TRUE(waitUntil([&] { return stored().size == 90; }));
    EXPECT_EQ(stored().customX, 300) << "the save does not move the panel back";
    EXPECT_TRUE(view->resetPosition()->isEnabled());

    view->resetPosition()->click();
    EXPECT_FALSE(stored().customX) << "reset saves at once";
    dragged = stored();
    dragged.customX = 10;
    dragged.customY = 10;
    tracker->updateFloatingPreferences(dragged);
    view->corner()->activated(view->corner()->findText("Top left"));
    view->hide();
    EXPECT_EQ(stored().anchor, FloatingAnchor::topLeft);
    EXPECT_FALSE(stored().customX);
    EXPECT_FALSE(stored().customY);
}

TEST_F(FloatingSettingsViewTest, TheFormFollowsTheStyle)
{
    seed([](TrackingData& d) { d.desktopClockEnabled = true; });
    auto view = open(false);
    EXPECT_EQ(view->timeDisplay()->text(), "Display time while working");
    EXPECT_TRUE(view->quotes()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->roam()->isEnabled());
    EXPECT_FALSE(view->petDesign()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->showWhileIdle()->isChecked());

    view->style()->activated(view->style()->findText("Floating companion"));
    EXPECT_EQ(view->timeDisplay()->text(), "Display time above pet");
    EXPECT_FALSE(view->quotes()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->roam()->isEnabled());
    EXPECT_TRUE(view->petDesign()->isVisibleTo(view.get()));
    EXPECT_EQ(view->petDesign()->currentText(), "Ember");
    EXPECT_TRUE(view->showWhileIdle()->isChecked()) << "an absent petWhileIdle shows as on";
    view->showWhileIdle()->setChecked(false);
    EXPECT_EQ(view->draft().preferences().petWhileIdle, false);
    EXPECT_FALSE(view->draft().preferences().showWhileIdle);
    EXPECT_EQ(view->opacity().value->text(), "90%");
}

TEST_F(FloatingSettingsViewTest, EachPickerShowsItsLongestChoiceWholeWithinTheForm)
{
    struct Case {
        const char* name;
        bool insidePet;
        int width; // the room the form gets in its host
    };
    const Case cases[] = {
        {"pet panel", true, 366},
        {"dashboard page", false, 560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = open(c.insidePet);
        view->resize(c.width, 600);
        QApplication::processEvents();
        for (QComboBox* picker : {view->style(), view->corner()}) {
            SCOPED_TRACE(picker->accessibleName().toStdString());
            int longest = 0;
            for (int i = 0; i < picker->count(); ++i)
                longest = std::max(longest, picker->fontMetrics().horizontalAdvance(picker->itemText(i)));
            EXPECT_GT(picker->width(), longest);
            EXPECT_GE(picker->width(), picker->sizeHint().width());
            EXPECT_LE(picker->geometry().right(), view->width());
        }
    }
}

} // namespace
} // namespace plomvex

#include "panels/pet_controls.h"
#include "panels/pet_work_picker.h"

#include "dashboard/page_render_fixture.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "engine/tracker.h"
#include "ui/clock_ring.h"
#include "panels/work_choice_list.h"
#include "panels_fixture.h"
#include "support/pointer_clicks.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace plomvex {
namespace {

using test::kHour;

// Report and Essay have recent time, so the home choices offer them on the ring.
template <typename Base>
class PetControlsOn : public test::PanelsTestOn<Base> {
protected:
    void SetUp() override
    {
        test::PanelsTestOn<Base>::SetUp();
        if (this->IsSkipped())
            return;
        const Date now = this->clock.now();
        this->seed([&](TrackingData& data) {
            data.completed.push_back(test::makeSession(this->report, now - 5 * kHour, now - 4 * kHour));
            data.completed.push_back(test::makeSession(this->essay, now - 3 * kHour, now - 2 * kHour));
        });
    }

    QAbstractButton* ringChoice(ScaledRing* ring, const QString& name)
    {
        for (QAbstractButton* button : ring->ring()->choices()) {
            if (button->text() == name)
                return button;
        }
        return nullptr;
    }
};
using PetControlsTest = PetControlsOn<test::TrackerTest>;

TEST_F(PetControlsTest, TheToolbarReportsItsSectionsLeftToRight)
{
    std::vector<PetSection> shown;
    PetToolbar toolbar([&](PetSection section) { shown.push_back(section); });
    toolbar.resize(116, 36);
    toolbar.show();
    std::vector<std::pair<int, PetSection>> byX;
    for (PetSection section : {PetSection::settings, PetSection::work, PetSection::time})
        byX.emplace_back(toolbar.shortcut(section)->x(), section);
    std::sort(byX.begin(), byX.end());
    for (const auto& [x, section] : byX)
        toolbar.shortcut(section)->click();
    EXPECT_EQ(shown, (std::vector<PetSection> {PetSection::settings, PetSection::work, PetSection::time}));
    EXPECT_EQ(toolbar.shortcut(PetSection::time)->toolTip(), "Time actions");
}

TEST_F(PetControlsTest, TimeActionsFollowTheClockAndStoreTheTimeAbovePet)
{
    PetTimeActions actions(*tracker);
    actions.show();
    EXPECT_EQ(actions.pauseButton()->text(), "Resume");
    EXPECT_FALSE(actions.pauseButton()->isEnabled());
    EXPECT_FALSE(actions.clockOutButton()->isEnabled());

    actions.timeAboveButton()->click();
    EXPECT_EQ(tracker->data().desktopClockEnabled, true) << "absent counts as off: the click shows it";
    EXPECT_EQ(actions.timeAboveButton()->text(), "Hide work time above pet");

    clockIn(report);
    EXPECT_EQ(actions.pauseButton()->text(), "Pause");
    actions.pauseButton()->click();
    EXPECT_EQ(tracker->pausedItem(), report);
    EXPECT_EQ(actions.pauseButton()->text(), "Resume");
    actions.pauseButton()->click();
    EXPECT_EQ(tracker->activeItem(), report) << "resumes the paused item";
}

// In the 201-point panel the longest title has 155 points beside its symbol; wider fonts
// than the panel was made for must not cut it in the middle of a word.
TEST_F(PetControlsTest, TheLongestTimeActionTitleIsNotCutAtThePanelEdge)
{
    PetTimeActions actions(*tracker);
    actions.setFixedSize(201, 101); // the panel's size
    actions.show();
    QApplication::processEvents();
    PetButton* button = actions.timeAboveButton();
    ASSERT_EQ(button->text(), "Show work time above pet");
    // Drawn alone on black, so every lit pixel is the title or its symbol.
    QImage image(button->size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int rightmostInk = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) > 60)
                rightmostInk = std::max(rightmostInk, x);
        }
    }
    const int roomRight = image.width() - 7;
    EXPECT_GT(rightmostInk, 0);
    EXPECT_EQ(button->width(), 201 - 14);
    EXPECT_LT(rightmostInk, roomRight - 1) << "the title ends inside its room";
}

TEST_F(PetControlsTest, TimerActionsFinishOnlyWhenNothingIsLeftToShow)
{
    int finished = 0;
    WorkTimerActions actions(*tracker, [&] { ++finished; });
    EXPECT_FALSE(actions.pauseButton()->isEnabled());
    EXPECT_FALSE(actions.clockOutButton()->isEnabled());
    clockIn(report);
    actions.pause();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(actions.pauseButton()->isEnabled()) << "only a paused item: Pause is off";
    EXPECT_TRUE(actions.clockOutButton()->isEnabled());
    actions.clockOut();
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(tracker->pausedItem());
}

TEST_F(PetControlsTest, AQuickSwitchChoiceClocksInAndDismisses)
{
    int dismissed = 0;
    int openedAll = 0;
    PetQuickSwitch circle(*tracker, {[&] { ++openedAll; }, [&] { ++dismissed; }, {}});
    circle.resize(530, 261);
    EXPECT_EQ(circle.workChoices(), std::vector<WorkItem> {report});
    EXPECT_EQ(circle.schoolChoices(), std::vector<WorkItem> {essay});

    QAbstractButton* choice = ringChoice(circle.ring(), QStringLiteral("Essay"));
    ASSERT_NE(choice, nullptr);
    choice->click();
    EXPECT_EQ(tracker->activeItem(), essay);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(ringChoice(circle.ring(), QStringLiteral("Essay"))->isEnabled()) << "the current item is not offered";

    circle.ring()->centre()->click();
    EXPECT_EQ(openedAll, 1);
}

// Escape closes the quick controls from whichever of their controls has the focus, the
// ring's view included, for both sections.
TEST_F(PetControlsTest, EscapeClosesTheQuickControlsFromAnyControlInThem)
{
    clockIn(report);
    for (PetSection section : {PetSection::work, PetSection::time}) {
        SCOPED_TRACE(int(section));
        int dismissed = 0;
        QuickPetView view(*tracker, {}, [&] { ++dismissed; });
        view.resize(540, 286);
        view.showSection(section);
        view.show();
        std::vector<QWidget*> targets;
        for (QWidget* widget : view.findChildren<QWidget*>())
            if (widget->isVisible() && widget->focusPolicy() != Qt::NoFocus)
                targets.push_back(widget);
        ASSERT_FALSE(targets.empty());
        for (QWidget* target : targets) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(target, &escape);
        }
        EXPECT_EQ(dismissed, int(targets.size()));
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(&view, &other);
        EXPECT_EQ(dismissed, int(targets.size())) << "only Escape closes them";
    }
}

// A click reaches a ring choice through the ring's graphics view, and the choice changes
// the ring from inside the button's own release: the button must live through it.
TEST_F(PetControlsTest, ARealClickOnAnotherRingChoiceSwitchesAndTheRingGoesOn)
{
    motion.setReduceMotion(true); // the choices stand in place
    clockIn(report);
    int dismissed = 0;
    PetQuickSwitch circle(*tracker, {{}, [&] { ++dismissed; }, {}});
    circle.resize(530, 261);
    circle.show();
    QPointer<QAbstractButton> essayChoice = ringChoice(circle.ring(), QStringLiteral("Essay"));
    ASSERT_TRUE(essayChoice);
    test::clickThroughView(circle.ring(), essayChoice);
    EXPECT_EQ(tracker->activeItem(), essay);
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(essayChoice) << "the pressed button outlived its own click";

    // The ring answers the next click too, now offering Report to switch back to.
    QAbstractButton* reportChoice = ringChoice(circle.ring(), QStringLiteral("Report"));
    ASSERT_TRUE(reportChoice);
    EXPECT_TRUE(reportChoice->isEnabled());
    test::clickThroughView(circle.ring(), reportChoice);
    EXPECT_EQ(tracker->activeItem(), report);
    EXPECT_EQ(dismissed, 2);
    QApplication::processEvents();
}

// The picker's ring, its paused-work Resume and its full list all change what they show
// from inside the click that chose an item.
TEST_F(PetControlsTest, PickerRealClicksOnTheRingTheHeldWorkAndTheListSwitchWork)
{
    motion.setReduceMotion(true);
    clockIn(report);
    PetWorkPicker picker(*tracker, {});
    picker.resize(510, 444);
    picker.show();

    QPointer<QAbstractButton> essayChoice = ringChoice(picker.ring(), QStringLiteral("Essay"));
    ASSERT_TRUE(essayChoice);
    test::clickThroughView(picker.ring(), essayChoice);
    EXPECT_EQ(tracker->activeItem(), essay);
    EXPECT_TRUE(essayChoice);

    // Report was left for Essay: its time is held, with a Resume button in Paused work.
    ASSERT_EQ(picker.heldResumeButtons().size(), 1u);
    QPointer<QAbstractButton> resume = picker.heldResumeButtons().front();
    EXPECT_EQ(resume->accessibleName(), "Resume Report");
    test::clickOn(resume);
    EXPECT_EQ(tracker->activeItem(), report);
    EXPECT_EQ(picker.heldResumeButtons().size(), 1u) << "now Essay is held";
    EXPECT_NE(picker.heldResumeButtons().front(), resume);

    picker.setShowingAllWork(true);
    QAbstractButton* journalRow = nullptr;
    for (QAbstractButton* row : picker.allWork()->findChildren<QAbstractButton*>()) {
        if (row->isVisible() && row->text() == journal.name)
            journalRow = row;
    }
    ASSERT_TRUE(journalRow);
    test::clickOn(journalRow);
    EXPECT_EQ(tracker->activeItem(), journal);
    EXPECT_FALSE(picker.showingAllWork());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(resume) << "a replaced row goes once its click is over";
}

TEST_F(PetControlsTest, WithAChooseActionTheCurrentItemIsOfferedAndHandedOver)
{
    clockIn(report);
    std::vector<WorkItem> chosen;
    PetQuickSwitch circle(*tracker, {{}, {}, [&](const WorkItem& item) { chosen.push_back(item); }});
    ASSERT_FALSE(circle.workChoices().empty());
    EXPECT_EQ(circle.workChoices().front(), report);
    ringChoice(circle.ring(), QStringLiteral("Report"))->click();
    EXPECT_EQ(chosen, std::vector<WorkItem> {report});
    EXPECT_EQ(tracker->activeItem(), report);
}

TEST_F(PetControlsTest, TheRingKeepsItsProportionsInAnySpace)
{
    PetQuickSwitch circle(*tracker, {});
    circle.show();
    circle.ring()->resize(271, 200);
    EXPECT_DOUBLE_EQ(circle.ring()->scale(), 0.5);
}

// Without a compositor the window is cut to what it paints, which keeps only what is nearly
// opaque: there the circle stands on a card of solid glass, so what the cut of the bare
// circle would drop (the faint guide circle and connectors, the soft edges of the headings
// and the choices' ends) is drawn on the card, antialiased, and the card's edge is all that
// is cut. With a compositor there is no card.
TEST_F(PetControlsTest, InACutWindowTheCircleStandsOnACardThatKeepsItsFaintPixels)
{
    const auto drawingOf = [&](bool cut) {
        PetQuickSwitch circle(*tracker, {});
        setSolidGlass(&circle, cut);
        motion.setReduceMotion(true);
        circle.resize(540, 286);
        circle.show();
        QApplication::processEvents();
        QImage drawing(circle.size(), QImage::Format_ARGB32_Premultiplied);
        drawing.fill(Qt::transparent);
        circle.render(&drawing, QPoint(), QRegion(), QWidget::DrawChildren);
        return drawing;
    };
    const QImage bare = drawingOf(false);
    const QImage carded = drawingOf(true);
    // The card's plain colour, where nothing stands on it.
    const QRgb card = carded.pixel(carded.width() / 2, 30);
    EXPECT_EQ(qAlpha(card), 255);
    EXPECT_EQ(qAlpha(bare.pixel(bare.width() / 2, 30)), 0) << "with a compositor the circle has no card";
    int faint = 0, keptOnCard = 0, holes = 0;
    const QRect inside = carded.rect().adjusted(24, 24, -24, -24);
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            if (!inside.contains(x, y))
                continue;
            holes += qAlpha(carded.pixel(x, y)) < 255;
            const int alpha = qAlpha(bare.pixel(x, y));
            if (alpha == 0 || alpha >= 191)
                continue;
            ++faint;
            keptOnCard += carded.pixel(x, y) != card;
        }
    }
    EXPECT_EQ(holes, 0) << "the card is opaque inside its rounded edge";
    EXPECT_GT(faint, 500) << "the bare circle draws faint pixels a cut drops";
    EXPECT_GT(keptOnCard, faint * 9 / 10) << "on the card they show";
}

TEST_F(PetControlsTest, BothRingsFlyInEachTimeTheyShowUnlessMotionIsReduced)
{
    PetQuickSwitch circle(*tracker, {});
    PetWorkPicker picker(*tracker, {});
    for (bool reduce : {false, true}) {
        motion.setReduceMotion(reduce);
        for (QWidget* host : {static_cast<QWidget*>(&circle), static_cast<QWidget*>(&picker)}) {
            host->hide();
            host->show();
            const QuickClockRing* ring =
                (host == &circle ? circle.ring() : picker.ring())->ring();
            EXPECT_EQ(ring->revealing(), !reduce) << "reduce motion " << reduce;
            EXPECT_EQ(ring->revealed(), reduce) << "with reduced motion the choices stand in place at once";
        }
    }

    motion.setReduceMotion(false);
    picker.setShowingAllWork(true);
    EXPECT_FALSE(picker.ring()->ring()->revealing()) << "put away with the ring";
    picker.setShowingAllWork(false);
    EXPECT_TRUE(picker.ring()->ring()->revealing()) << "back from all work, the ring flies in again";
}

TEST_F(PetControlsTest, PickerChoosingFromAllWorkReturnsToTheTimeTab)
{
    int closed = 0;
    int dashboards = 0;
    PetWorkPicker picker(*tracker, {[&] { ++closed; }, [&] {
                                        EXPECT_EQ(closed, 1) << "closes before the dashboard shows";
                                        ++dashboards;
                                    },
                                    {}});
    picker.show();
    EXPECT_EQ(picker.title()->text(), "What are you working on?");
    picker.setTab(PetWorkPicker::Tab::options);
    picker.ring()->centre()->click();
    EXPECT_TRUE(picker.showingAllWork());

    picker.choose(journal);
    EXPECT_EQ(tracker->activeItem(), journal);
    EXPECT_FALSE(picker.showingAllWork());
    EXPECT_EQ(picker.tab(), PetWorkPicker::Tab::time);
    EXPECT_EQ(picker.title()->text(), "Journal");
    EXPECT_EQ(closed, 0) << "the panel stays open";

    picker.setTab(PetWorkPicker::Tab::options);
    picker.optionsButton(QStringLiteral("Dashboard"))->click();
    EXPECT_EQ(dashboards, 1);
}

// The picker is made at launch and mostly stays off screen: there it recomputes nothing
// for ticks and changes, and it is current the moment it is shown.
TEST_F(PetControlsTest, PickerOffScreenFollowsNothingAndIsCurrentOnceShown)
{
    PetWorkPicker picker(*tracker, {});
    const PetPickerTime idle = picker.timeContent();
    clockIn(report);
    clock.advance(65);
    tracker->setNow(clock.now());
    EXPECT_EQ(picker.title()->text(), "What are you working on?") << "never shown yet";
    EXPECT_EQ(picker.timeContent().taskTitle, idle.taskTitle);

    picker.show();
    EXPECT_EQ(picker.title()->text(), "Report");
    EXPECT_EQ(picker.timeContent().taskTitle, "Report");
    EXPECT_EQ(picker.timeContent().taskTimer, "00:01:05");

    picker.hide();
    clock.advance(60);
    tracker->setNow(clock.now());
    EXPECT_EQ(picker.timeContent().taskTimer, "00:01:05") << "closed";
    picker.show();
    EXPECT_EQ(picker.timeContent().taskTimer, "00:02:05");
    clock.advance(1);
    tracker->setNow(clock.now());
    EXPECT_EQ(picker.timeContent().taskTimer, "00:02:06") << "on screen every tick counts";
}

TEST_F(PetControlsTest, PickerNewWorkAsksForAnItemWithoutAGroupAndCloses)
{
    int closed = 0;
    PetWorkPicker picker(*tracker, {[&] { ++closed; }, {}, {}});
    tracker->setNewWorkGroup(WorkGroup::school);
    picker.setShowingAllWork(true);
    QAbstractButton* addWork = nullptr;
    for (QAbstractButton* button : picker.allWork()->findChildren<QAbstractButton*>()) {
        if (button->text().startsWith(QStringLiteral("New")))
            addWork = button;
    }
    ASSERT_NE(addWork, nullptr);
    addWork->click();
    EXPECT_TRUE(tracker->createWork());
    EXPECT_FALSE(tracker->newWorkGroup());
    EXPECT_EQ(closed, 1);
}

TEST_F(PetControlsTest, TheAllWorkListScrollsRatherThanSqueezingItsGroupHeaders)
{
    PetWorkPicker picker(*tracker, {});
    picker.resize(510, 444);
    picker.setShowingAllWork(true);
    picker.show();
    QApplication::processEvents();
    int headers = 0;
    for (QWidget* child : picker.allWork()->findChildren<QWidget*>()) {
        const QString name = child->accessibleName();
        if (name != QStringLiteral("Work") && name != QStringLiteral("School") && name != QStringLiteral("Personal"))
            continue;
        if (!child->isVisibleTo(&picker) || qobject_cast<QAbstractButton*>(child))
            continue;
        ++headers;
        EXPECT_GE(child->height(), child->sizeHint().height()) << name.toStdString();
    }
    EXPECT_GE(headers, 2);
}

// The tabs share one scrolling area: it scrolls by the tab shown, so a short Time tab has
// no scroll bar and no empty stretch below it where the Options tab would reach.
TEST_F(PetControlsTest, TheTabsAreaScrollsByTheTabShown)
{
    PetWorkPicker picker(*tracker, {});
    picker.resize(510, 444);
    picker.show();
    auto* scroll = picker.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(scroll);
    const auto range = [&] {
        QApplication::processEvents();
        return scroll->verticalScrollBar()->maximum();
    };
    EXPECT_EQ(range(), 0) << "the Time tab fits";
    picker.setTab(PetWorkPicker::Tab::options);
    EXPECT_EQ(range(), 0) << "so does the Options tab";
    picker.setTab(PetWorkPicker::Tab::time);
    EXPECT_EQ(range(), 0) << "back on the Time tab";
}

TEST_F(PetControlsTest, PickerOptionsFollowTheClockState)
{
    PetWorkPicker picker(*tracker, {});
    picker.show();
    picker.setTab(PetWorkPicker::Tab::options);
    const auto shown = [&](const char* text) { return picker.optionsButton(QString::fromUtf8(text))->isVisibleTo(&picker); };
    EXPECT_FALSE(shown("Pause"));
    EXPECT_FALSE(shown("Clock out"));
    EXPECT_TRUE(shown("Dashboard"));
    clockIn(report);
    EXPECT_TRUE(shown("Pause"));
    EXPECT_TRUE(shown("Break"));
    picker.optionsButton(QStringLiteral("Pause"))->click();
    EXPECT_EQ(picker.title()->text(), "Report") << "the paused item's name";
    EXPECT_FALSE(shown("Pause"));
    EXPECT_TRUE(shown("Clock out"));

    picker.timeAboveToggle()->setChecked(false);
    EXPECT_FALSE(tracker->data().desktopClockEnabled) << "off on an absent value writes nothing";
    picker.timeAboveToggle()->setChecked(true);
    EXPECT_EQ(tracker->data().desktopClockEnabled, true);
}

// Writes the pet's controls as PNGs for looking at them.
class RenderPetControlsTest : public PetControlsOn<test::PageRenderTest> {
protected:
    // On a glass backdrop like the panel's.
    void save(QWidget& content, const QSize& size, const QString& name, bool glass = true)
    {
        QWidget host;
        host.setObjectName(QStringLiteral("host"));
        host.setStyleSheet(glass ? QStringLiteral("#host { background: #2b2824; border-radius: 13px; }")
                                 : QStringLiteral("#host { background: #4a5468; }"));
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        content.setParent(&host);
        layout->addWidget(&content);
        host.resize(size);
        host.show();
        QApplication::processEvents();
        PageRenderTest::save(host, name);
        content.setParent(nullptr);
    }
};

TEST_F(RenderPetControlsTest, Controls)
{
    PetToolbar toolbar({});
    save(toolbar, {116, 36}, QStringLiteral("pet-toolbar"), false);

    clockIn(report);
    clock.advance(754);
    tracker->setNow(clock.now());
    PetTimeActions time(*tracker);
    save(time, {201, 131}, QStringLiteral("pet-time-actions"), false);

    PetQuickSwitch circle(*tracker, {});
    save(circle, {550, 281}, QStringLiteral("pet-quick-switch"));

    tracker->startWork(essay.id, clock.now(), false); // Report is held
    clock.advance(300);
    tracker->setNow(clock.now());
    PetWorkPicker picker(*tracker, {});
    save(picker, {510, 444}, QStringLiteral("pet-work-picker-time"));
    picker.setTab(PetWorkPicker::Tab::options);
    save(picker, {510, 444}, QStringLiteral("pet-work-picker-options"));
    picker.setShowingAllWork(true);
    save(picker, {510, 444}, QStringLiteral("pet-work-picker-all-work"));
}

} // namespace
} // namespace plomvex

#include "panels/check_in_panel.h"

#include "engine/tracker.h"
#include "panels/check_in_notice.h"
#include "panels/panel_window.h"
#include "panels_fixture.h"
#include "platform/fake/fake_panel_windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace plomvex {
namespace {

class CheckInPanelTest : public test::PanelsTest {
protected:
    void SetUp() override
    {
        test::PanelsTest::SetUp();
        panel = std::make_unique<InactivityPanel>(*tracker, &windows);
    }
    void TearDown() override { panel.reset(); }

    void pendCheckIn()
    {
        clockIn(report);
        seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    }
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* candidate : panel->panel()->findChildren<QPushButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    FakePanelWindows windows;
    std::unique_ptr<InactivityPanel> panel;
};

TEST_F(CheckInPanelTest, ShowsCentredWhileACheckInWaitsAndKeepsItsPlace)
{
    panel->update();
    EXPECT_FALSE(panel->panel()->isVisible());
    pendCheckIn();
    panel->update();
    ASSERT_TRUE(panel->panel()->isVisible());
    EXPECT_EQ(panel->panel()->windowTitle(), "PLOMVEX inactivity check");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(panel->panel()->geometry(), QRect(screen.center().x() + 1 - 214, screen.center().y() + 1 - 87, 428, 174));

    panel->panel()->move(10, 10); // moved while shown: it stays until shown anew
    panel->update();
    EXPECT_EQ(panel->panel()->pos(), QPoint(10, 10));

    ASSERT_TRUE(button(QStringLiteral("Keep tracking")));
    button(QStringLiteral("Keep tracking"))->click();
    EXPECT_FALSE(tracker->data().checkIn) << "answered";
    panel->update();
    EXPECT_FALSE(panel->panel()->isVisible());
}

// Centred on the whole frame of the pointer's screen: a dock or a bar along one edge does
// not shift it (y runs up in desktop coordinates).
TEST_F(CheckInPanelTest, CentresOnTheWholeScreenUnderThePointerNotItsFreePart)
{
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const QRectF left(0, 0, primary.width(), primary.height());
    const QRectF right(primary.width(), 100, 1280, 800);
    struct Case {
        const char* name;
        QRectF leftFree;
        QRectF rightFree;
        QPointF pointer;
        QPointF centre;
    } cases[] = {
        {"a dock along the bottom", left.adjusted(0, 64, 0, 0), right, left.center(), left.center()},
        {"a bar along the top", left.adjusted(0, 0, 0, -32), right, {5, 5}, left.center()},
        {"a dock on the left, pointer's screen", left, right.adjusted(70, 0, 0, -28), right.center() + QPointF(300, 0),
         right.center()},
    };
    for (const Case& c : cases) {
        SetUp();
        DesktopLayout layout;
        layout.space = DesktopSpace(primary);
        layout.screens = {{left, c.leftFree}, {right, c.rightFree}};
        layout.pointer = c.pointer;
        panel->setDesktopLayout([&] { return layout; });
        pendCheckIn();
        panel->update();
        ASSERT_TRUE(panel->panel()->isVisible()) << c.name;
        const QRectF frame = panel->panel()->desktopFrame(layout.space);
        EXPECT_EQ(frame.size(), QSizeF(428, 174)) << c.name;
        EXPECT_NEAR(frame.center().x(), c.centre.x(), 1) << c.name;
        EXPECT_NEAR(frame.center().y(), c.centre.y(), 1) << c.name;
        TearDown();
    }
}

// Every shown label of the panel has at least the height its text needs at its width, and
// lies inside the panel: nothing loses the bottom of its last line.
void expectEveryLabelWhole(QWidget* panel, const char* where)
{
    int checked = 0;
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(panel) || label->text().isEmpty())
            continue;
        ++checked;
        const std::string name = where + std::string(": ") + label->text().toStdString();
        if (label->hasHeightForWidth())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
        else
            EXPECT_GE(label->height(), label->sizeHint().height()) << name;
        EXPECT_TRUE(panel->rect().contains(QRect(label->mapTo(panel, QPoint(0, 0)), label->size()))) << name;
    }
    EXPECT_GT(checked, 0) << where;
}

// A name long enough to wrap the question to two lines, with descenders and underscores
// in its second line.
TEST_F(CheckInPanelTest, GrowsToShowATwoLineQuestionAndThePausedTitleWhole)
{
    const QString name = QStringLiteral("Thesis_chapter_3 typology, spacing_glyph");
    ASSERT_EQ(name.size(), 40);
    seed([&](TrackingData& d) { d.items.front().name = name; });
    clockIn(essay);
    seed([&](TrackingData& d) { d.checkIn = test::checkIn(clock.now(), clock.now() + 30); });
    panel->update();
    ASSERT_TRUE(panel->panel()->isVisible());
    QApplication::processEvents();
    QLabel* question = nullptr;
    for (QLabel* label : panel->panel()->findChildren<QLabel*>())
        if (label->isVisibleTo(panel->panel()) && label->text().contains(QStringLiteral("Thesis_chapter_3")))
            question = label;
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text().count(QLatin1Char('\n')), 1) << "two lines: " << question->text().toStdString();
    EXPECT_GT(panel->panel()->height(), 174) << "taller than a one-line question needs";
    EXPECT_LE(question->fontMetrics().boundingRect(QRect(0, 0, question->width(), 1000), Qt::TextWordWrap,
                                                    question->text()).height(),
              question->height());
    expectEveryLabelWhole(panel->panel(), "question");
    const QPoint centre = panel->panel()->geometry().center();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_NEAR(centre.x(), screen.center().x(), 2);
    EXPECT_NEAR(centre.y(), screen.center().y(), 2);

    // The paused title of the same card, laid out at the height the card asks for.
    seed([&](TrackingData& d) { d.checkIn.reset(); });
    tracker->takeBreak();
    CenteredCheckIn card(*tracker);
    card.notice()->refresh();
    card.resize(428, card.neededHeight(428));
    card.show();
    QApplication::processEvents();
    expectEveryLabelWhole(&card, "paused");
}

// A question that needs another height while the panel shows (the item renamed meanwhile)
// resizes the panel about its own centre, and back.
TEST_F(CheckInPanelTest, AQuestionOfAnotherHeightWhileShownResizesThePanelAboutItsCentre)
{
    pendCheckIn();
    panel->update();
    ASSERT_TRUE(panel->panel()->isVisible());
    ASSERT_EQ(panel->panel()->height(), 174);
    const int centre = panel->panel()->geometry().center().y();

    const QString name = QStringLiteral("Thesis_chapter_3 typology, spacing_glyph");
    const auto rename = [&](const QString& to) {
        seed([&](TrackingData& d) {
            for (WorkItem& item : d.items)
                if (item.id == report.id)
                    item.name = to;
        });
    };
    rename(name);
    QApplication::processEvents();
    panel->update();
    QApplication::processEvents();
    EXPECT_GT(panel->panel()->height(), 174) << "a two-line question";
    EXPECT_NEAR(panel->panel()->geometry().center().y(), centre, 1);
    expectEveryLabelWhole(panel->panel(), "renamed while shown");

    rename(report.name);
    QApplication::processEvents();
    panel->update();
    EXPECT_EQ(panel->panel()->height(), 174);
    EXPECT_NEAR(panel->panel()->geometry().center().y(), centre, 1);
}

TEST_F(CheckInPanelTest, QuietCheckInsKeepItHiddenAndPauseNowPauses)
{
    pendCheckIn();
    AccountabilityPreferences quiet;
    quiet.quietCheckIns = true;
    seed([&](TrackingData& d) { d.preferences = quiet; });
    panel->update();
    EXPECT_FALSE(panel->panel()->isVisible());
    seed([&](TrackingData& d) { d.preferences.reset(); });
    panel->update();
    EXPECT_TRUE(panel->panel()->isVisible());
    button(QStringLiteral("Pause now"))->click();
    EXPECT_EQ(tracker->pausedItem()->id, report.id);
    panel->update();
    EXPECT_FALSE(panel->panel()->isVisible());
}

TEST_F(CheckInPanelTest, TheNoticeCountsDownInPlaceEveryTick)
{
    pendCheckIn();
    CheckInNotice notice(*tracker, false);
    notice.show();
    const QWidget* form = notice.findChildren<QWidget*>().front();
    clock.advance(10);
    tracker->setNow(clock.now());
    EXPECT_EQ(notice.content().countdown, "Timer on hold · saves and pauses in 20s");
    EXPECT_EQ(notice.findChildren<QWidget*>().front(), form) << "updated in place, not rebuilt";
}

} // namespace
} // namespace plomvex

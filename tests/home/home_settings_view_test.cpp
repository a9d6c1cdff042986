#include "engine/tracker_fixture.h"
#include "ui/dashboard_widgets.h"
#include "home/home_settings_view.h"
#include "home/home_wallpapers.h"
#include "model/json_coding.h"
#include "support/program_style.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QStandardItemModel>

#include <QPalette>

#include <QLabel>
#include <QDialog>

#include <gtest/gtest.h>

#include <set>

namespace plomvex {
namespace {

TEST(HomeSettingsContent, IntervalsValuesAndMessages)
{
    QStringList labels;
    for (std::int64_t s : rotationIntervals())
        labels.append(rotationIntervalLabel(s));
    EXPECT_EQ(labels, QStringList({"15 seconds", "30 seconds", "1 minute", "5 minutes", "15 minutes", "30 minutes", "1 hour"}));
    EXPECT_EQ(homeSettingValueText(99.5, QStringLiteral("%")), QStringLiteral("100%"));
    EXPECT_EQ(homeSettingValueText(12.4, QStringLiteral(" pt")), QStringLiteral("12 pt"));
    EXPECT_FALSE(importFailureMessage(2, 2));
    EXPECT_EQ(importFailureMessage(3, 2), QStringLiteral("1 image couldn\u2019t be imported."));
    EXPECT_EQ(importFailureMessage(2, 0), QStringLiteral("2 images couldn\u2019t be imported."));
    // Each failure's own sentence follows, the same one once, the first few only.
    EXPECT_EQ(importFailureMessage(4, 1, {"A.", "B.", "A."}), QStringLiteral("3 images couldn\u2019t be imported. A. B."));
    EXPECT_EQ(importFailureMessage(5, 0, {"A.", "B.", "C.", "D.", "E."}),
              QStringLiteral("5 images couldn\u2019t be imported. A. B. C. And 2 more."));
    EXPECT_FALSE(myImagesSelectable(true, WallpaperSource::all));
    EXPECT_TRUE(myImagesSelectable(true, WallpaperSource::imported));
    EXPECT_TRUE(myImagesSelectable(false, WallpaperSource::bundled));
}

class HomeSettingsViewTest : public test::TrackerTest {
protected:
    int saves() const
    {
        return savesSeen;
    }
    QString picture(const QString& name)
    {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.file(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    std::unique_ptr<Tracker> tracker = makeTracker();
    HomeWallpapers wallpapers {*tracker, {{QStringLiteral("built:a"), QStringLiteral("A"), dir.file("a.jpg"), false}}};
    int savesSeen = 0;
    QMetaObject::Connection counting =
        QObject::connect(tracker.get(), &Tracker::dataChanged, [this] { ++savesSeen; });
};

TEST_F(HomeSettingsViewTest, ABurstOfChangesIsSavedOnceAndLeavingSavesAtOnce)
{
    HomeSettingsView view(*tracker, wallpapers);
    view.show();
    for (int size = 39; size <= 60; ++size)
        view.arrowSize().slider->setValue(size);
    EXPECT_EQ(saves(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return saves() > 0; }));
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(tracker->data().homeAppearance->arrowSize, 60);

    // Turning the date off disables its size but keeps the value.
    view.showDate()->setChecked(false);
    EXPECT_FALSE(view.dateSize().slider->isEnabled());
    view.hide();
    EXPECT_EQ(saves(), 2);
    EXPECT_FALSE(tracker->data().homeAppearance->showDate);
    EXPECT_EQ(tracker->data().homeAppearance->dateSize, 12);
}

TEST_F(HomeSettingsViewTest, TheRemovalAsksInItsBodyAndShowsTheTitleAsPlainText)
{
    HomeSettingsView view(*tracker, wallpapers);
    view.show();
    view.confirmRemoval({QStringLiteral("imported:1"), QStringLiteral("<b>Beach</b> at dusk"), dir.file("x.png"), true});
    auto* box = view.findChild<QDialog*>(QStringLiteral("wallpaperRemoval"));
    ASSERT_TRUE(box);
    QStringList shown;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(box) || label->text().isEmpty())
            continue;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        shown << label->text();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("Remove this image from PLOMVEX?"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("<b>Beach</b> at dusk"))) << shown.join('|').toStdString();
    box->close();
}

TEST_F(HomeSettingsViewTest, OpeningOnAnOddStoredRecordWritesNothing)
{
    HomeAppearance stored;
    stored.rotationSeconds = 45;
    stored.dateSize = 30;
    stored.source = WallpaperSource::imported;
    ASSERT_TRUE(tracker->updateHomeAppearance(stored));
    savesSeen = 0;
    HomeSettingsView view(*tracker, wallpapers);
    view.show();
    EXPECT_EQ(view.interval()->currentText(), QStringLiteral("5 minutes"));
    EXPECT_EQ(view.dateSize().value->text(), QStringLiteral("26 pt"));
    // "My images" stays selectable while it is the choice, with the hint under the grid.
    auto* model = qobject_cast<QStandardItemModel*>(view.source()->model());
    EXPECT_TRUE(model->item(2)->isEnabled());
    EXPECT_TRUE(view.hint()->isVisibleTo(&view));
    test::waitUntil([] { return false; }, 300);
    view.hide();
    EXPECT_EQ(saves(), 0);
}

TEST_F(HomeSettingsViewTest, AnUploadCountsFailuresAndAFinishAfterTheViewLeftKeepsNewerSettings)
{
    auto view = std::make_unique<HomeSettingsView>(*tracker, wallpapers);
    view->show();
    const QString bad = dir.file("notes.png");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    view->importFiles({picture("one.png"), bad, picture("two.png")});
    ASSERT_TRUE(test::waitUntil([&] { return !view->importing(); }));
    EXPECT_EQ(view->importMessage(), QStringLiteral("1 image couldn\u2019t be imported. \u201cnotes.png\u201d isn\u2019t a picture."));
    ASSERT_EQ(wallpapers.imported().size(), 2u);
    EXPECT_EQ(tracker->data().homeWallpaperID, wallpapers.imported()[0].id);

    // A change in the draft, then the view goes off screen while an upload runs; newer
    // settings are stored elsewhere meanwhile. The late upload still chooses its image
    // but must not write the hidden view's stale draft over them.
    view->arrowSize().slider->setValue(50);
    view->importFiles({picture("three.png")});
    view->hide(); // saves the draft at once: arrow size 50
    HomeAppearance newer = *tracker->data().homeAppearance;
    newer.arrowSize = 33;
    ASSERT_TRUE(tracker->updateHomeAppearance(newer));
    ASSERT_TRUE(test::waitUntil([&] { return wallpapers.imported().size() == 3; }));
    ASSERT_TRUE(test::waitUntil([&] {
        return tracker->data().homeWallpaperID && tracker->data().homeWallpaperID->startsWith("user:")
            && std::any_of(wallpapers.imported().begin(), wallpapers.imported().end(), [&](const Wallpaper& w) {
                   return w.title == QStringLiteral("three") && w.id == *tracker->data().homeWallpaperID;
               });
    }));
    EXPECT_EQ(tracker->data().homeAppearance->arrowSize, 33);
}

TEST(HomeSettingsContent, GridColumnsAreAsManyAsFitAtTheirMinimumWidth)
{
    // Columns of at least 131, 12 apart: 131 + 12 + 131 = 274 holds two.
    const std::pair<int, int> cases[] = {{0, 1}, {130, 1}, {273, 1}, {274, 2}, {560, 4}, {715, 5}, {716, 5}};
    for (const auto& [width, columns] : cases)
        EXPECT_EQ(adaptiveColumnCount(width, 131, 12), columns) << width;
}

TEST_F(HomeSettingsViewTest, TheWallpaperGridTakesAsManyColumnsAsItsWidthHolds)
{
    std::vector<Wallpaper> five;
    for (int i = 0; i < 5; ++i)
        five.push_back({QStringLiteral("built:%1").arg(i), QStringLiteral("W%1").arg(i), dir.file("w.jpg"), false});
    HomeWallpapers library(*tracker, five);
    HomeSettingsView view(*tracker, library);
    const auto columns = [&] {
        std::set<int> lefts;
        for (QAbstractButton* tile : view.grid()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            lefts.insert(tile->x());
        return lefts.size();
    };
    // The grid is as wide as the view; five tiles in 3, 4 and 5 columns.
    view.resize(500, 600);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return columns() == 3; })) << columns();
    view.resize(900, 600);
    EXPECT_TRUE(test::waitUntil([&] { return columns() == 5; })) << columns();
    view.resize(600, 600);
    EXPECT_TRUE(test::waitUntil([&] { return columns() == 4; })) << columns();
}

// A tile is a button to the keyboard: Return and the keypad's Enter choose its wallpaper,
// as Space does.
TEST_F(HomeSettingsViewTest, ReturnOrEnterOnAWallpaperTileChoosesIt)
{
    const test::ProgramStyle style;
    HomeWallpapers library(*tracker, {{QStringLiteral("built:a"), QStringLiteral("A"), dir.file("a.jpg"), false},
                                      {QStringLiteral("built:b"), QStringLiteral("B"), dir.file("b.jpg"), false},
                                      {QStringLiteral("built:c"), QStringLiteral("C"), dir.file("c.jpg"), false}});
    HomeSettingsView view(*tracker, library);
    view.resize(900, 600);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return view.isActiveWindow(); }));
    const auto tile = [&](const QString& title) -> QAbstractButton* {
        for (QAbstractButton* one : view.grid()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (one->accessibleName() == title)
                return one;
        return nullptr;
    };
    ASSERT_TRUE(test::waitUntil([&] { return tile(QStringLiteral("C")) != nullptr; }));
    const struct {
        const char* title;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {{"B", Qt::Key_Return, Qt::NoModifier}, {"C", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& press : presses) {
        QAbstractButton* target = tile(QString::fromLatin1(press.title));
        ASSERT_TRUE(target) << press.title;
        target->setFocus(Qt::TabFocusReason);
        QKeyEvent down(QEvent::KeyPress, press.key, press.modifiers);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, press.key, press.modifiers);
        QApplication::sendEvent(target, &up);
        ASSERT_TRUE(library.current()) << press.title;
        EXPECT_EQ(library.current()->title, QString::fromLatin1(press.title));
    }
}

TEST_F(HomeSettingsViewTest, RendersForLooking)
{
    const QByteArray folder = qgetenv("PLOMVEX_RENDER_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PLOMVEX_RENDER_DIR not set";
    HomeSettingsView view(*tracker, wallpapers);
    view.setPalette(QPalette(QColor(30, 28, 26), QColor(18, 17, 16)));
    view.setAutoFillBackground(true);
    view.resize(720, 420);
    view.show();
    // With a file that is no picture, so the import's message shows.
    const QString notes = dir.file("Trip notes.jpg");
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();
    view.importFiles({picture("Lake at dusk.png"), notes});
    ASSERT_TRUE(test::waitUntil([&] { return !view.importing(); }));
    test::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(view.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/home-settings.png")));
}

} // namespace
} // namespace plomvex

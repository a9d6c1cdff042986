#include "dashboard/page_render_fixture.h"
#include "ui/style_action_button.h"
#include "engine/regular_file.h"
#include "home/home_wallpapers.h"
#include "engine/focus_timer.h"
#include "ui/clock_ring.h"
#include "ui/home_content.h"
#include "ui/glass_controls.h"
#include "ui/tab_order.h"
#include "home/wallpaper_images.h"
#include "home/home_widgets.h"
#include "home/work_home.h"
#include "model/json_coding.h"
#include "model/text.h"
#include "support/hostile_images.h"
#include "support/stuck_fifo.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QLayout>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plomvex {
namespace {

// A Home page on a Tracker in a temporary folder, with built-in wallpapers drawn there.
class WorkHomeTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        const QString folder = dir.file(QStringLiteral("builtin"));
        builtIn = builtInWallpapersIn(folder);
        builtIn.resize(3);
        for (const Wallpaper& w : builtIn)
            ASSERT_TRUE(ensureBuiltInWallpaper(w.path));
    }

    Tracker& tracker()
    {
        if (!tracker_)
            tracker_ = makeTracker();
        return *tracker_;
    }
    HomeWallpapers& wallpapers()
    {
        if (!wallpapers_)
            wallpapers_ = std::make_unique<HomeWallpapers>(tracker(), builtIn);
        return *wallpapers_;
    }
    std::unique_ptr<WorkHome> makeHome()
    {
        auto home = std::make_unique<WorkHome>(tracker(), wallpapers(), nullptr,
            [this] { return Dashboard::homeFlags(state, tracker().homeClockPreferences().enabled); },
            WorkHome::Actions {}, [] { return QStringLiteral("Ada Lovelace"); });
        home->setReduceMotion(true);
        home->resize(DashboardWindow::kWidth, DashboardWindow::kHeight);
        return home;
    }
    // The data file as saved.
    TrackingData saved() const
    {
        const QByteArray bytes = fileBytes();
        return decodeTrackingData(std::string_view(bytes.constData(), size_t(bytes.size()))).value();
    }
    void writeData(const TrackingData& data)
    {
        QDir().mkpath(QFileInfo(dataFile).path());
        QFile file(dataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(encodeTrackingData(data).value()));
    }
    // A PNG file to import.
    QString picture(const QString& name, QSize size = {320, 200})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 140));
        const QString path = dir.file(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    Dashboard::State state;
    std::vector<Wallpaper> builtIn;
    std::unique_ptr<Tracker> tracker_;
    std::unique_ptr<HomeWallpapers> wallpapers_;
};

TEST_F(WorkHomeTest, ArrowsStepAndStoreTheWallpaperWhileRotationOnlyRemembersIt)
{
    std::unique_ptr<WorkHome> home = makeHome();
    home->show();
    ASSERT_TRUE(home->nextArrow()->isVisibleTo(home.get()));

    // A rotation step changes what is shown without writing the file.
    wallpapers().step(1, false);
    EXPECT_EQ(wallpapers().current()->id, builtIn[1].id);
    EXPECT_TRUE(fileBytes().isEmpty());

    home->nextArrow()->click();
    EXPECT_EQ(saved().homeWallpaperID, builtIn[2].id);
    EXPECT_FALSE(wallpapers().rotatingID());
    home->previousArrow()->click();
    home->previousArrow()->click();
    EXPECT_EQ(saved().homeWallpaperID, builtIn[0].id);
    ASSERT_TRUE(test::waitUntil([&] { return home->displayedWallpaper() == builtIn[0].id; }));

    // One available image: no arrows, and stepping changes nothing.
    HomeAppearance appearance;
    appearance.showArrows = false;
    ASSERT_TRUE(tracker().updateHomeAppearance(appearance));
    home->render();
    EXPECT_FALSE(home->nextArrow()->isVisibleTo(home.get()));
}

TEST_F(WorkHomeTest, AWallpaperThatFailsToDecodeIsNotDecodedAgainOnEveryPublish)
{
    {
        QFile broken(builtIn[0].path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a picture");
    }
    std::unique_ptr<WorkHome> home = makeHome();
    home->show();
    home->render();
    ASSERT_EQ(wallpapers().current()->id, builtIn[0].id);
    ASSERT_TRUE(test::waitUntil([&] { return !home->decodingWallpaper(); }));
    EXPECT_FALSE(home->displayedWallpaper());
    // The next publishes leave the broken file alone.
    home->render();
    EXPECT_FALSE(home->decodingWallpaper());
    // Another wallpaper is decoded as usual.
    wallpapers().step(1, false);
    home->render();
    ASSERT_TRUE(test::waitUntil([&] { return home->displayedWallpaper() == builtIn[1].id; }));
}

TEST_F(WorkHomeTest, TheClockColumnStartsWithTheTimeWhenNoGoalShows)
{
    HomeClockPreferences clock;
    clock.enabled = true;
    tracker().changeHomeClock(clock, kStart);
    std::unique_ptr<WorkHome> home = makeHome();
    home->show();
    home->render();
    ASSERT_FALSE(tracker().homeGoalProgress());
    QWidget* column = home->clockColumn();
    column->layout()->activate();
    // Nothing above the time: the goal's gap goes with the goal.
    EXPECT_EQ(home->timeLabel()->geometry().top(), 0);
}

// A greeting name of any size (only a hand-edited file holds one) is laid out only as far
// as it can show: the welcome line is cut, and the stored name is kept as it is.
TEST_F(WorkHomeTest, AHugeStoredGreetingNameIsCutWhereItIsShown)
{
    const QString huge = QStringLiteral("Ada") + QString(10'000'000, QLatin1Char('a'));
    TrackingData data;
    data.onboarded = true;
    data.homeDisplayName = huge;
    writeData(data);
    std::unique_ptr<WorkHome> home = makeHome();
    home->show();
    home->render();
    const QString welcome = home->welcomeLabel()->text();
    EXPECT_TRUE(welcome.startsWith(QStringLiteral("Welcome, Adaaa"))) << welcome.left(40).toStdString();
    EXPECT_LE(welcome.size(), kLaidOutTextLimit);
    EXPECT_EQ(tracker().data().homeDisplayName, huge);
}

TEST_F(WorkHomeTest, ImportListsChoosesAndRemoves)
{
    const QString folder = wallpapers().folder();
    const Outcome<Wallpaper> imported = importWallpaperImage(picture(QStringLiteral("  Holiday  .png"), {3000, 1000}), folder);
    ASSERT_TRUE(imported) << imported.error().toStdString();
    EXPECT_EQ(imported.value().title, QStringLiteral("Holiday"));
    EXPECT_TRUE(imported.value().path.endsWith(QStringLiteral("_Holiday.jpg")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Stored reduced to 2560 pixels on the longest side, as JPEG.
    const QImage stored(imported.value().path, "JPG");
    EXPECT_EQ(stored.width(), kImportPixels);

    // Not an image: fails and writes nothing.
    const QString text = dir.file(QStringLiteral("notes.png"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    EXPECT_FALSE(importWallpaperImage(text, folder));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);

    wallpapers().relist();
    ASSERT_EQ(wallpapers().imported().size(), 1u);
    wallpapers().choose(wallpapers().imported().front());
    EXPECT_EQ(saved().homeWallpaperID, imported.value().id);

    // Removing the chosen image deletes it and clears the choice.
    wallpapers().remove(imported.value().id);
    EXPECT_FALSE(QFileInfo::exists(imported.value().path));
    EXPECT_FALSE(saved().homeWallpaperID);
    EXPECT_TRUE(wallpapers().imported().empty());
    EXPECT_EQ(wallpapers().current()->id, builtIn[0].id);
}

// Pictures that declare more than the pixel budget are refused before decoding, at the
// import and at every later use; files that are not regular are refused without waiting.
TEST_F(WorkHomeTest, ImageBombsAndFilesThatAreNotRegularAreRefused)
{
    const QString folder = wallpapers().folder();
    const test::StuckFifo fifo(dir.file(QStringLiteral("fifo.jpg")));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.file(QStringLiteral("zero.jpg"))));
    // The refusal names the file and says why.
    const auto tooLarge = [](const char* name) { return QStringLiteral("“%1” is too large to use.").arg(QLatin1String(name)); };
    const auto jpeg = [&](const char* name, QSize size) {
        const QString path = dir.file(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::jpegDeclaring(size));
        return path;
    };
    const auto bytes = [&](const char* name, const QByteArray& content) {
        const QString path = dir.file(QString::fromLatin1(name));
        EXPECT_TRUE(test::writeBytes(path, content));
        return path;
    };
    // A real picture over the budget that decodes within the allocation limit.
    QImage mono(8192, 6145, QImage::Format_Mono);
    mono.fill(1);
    const QString monoPath = dir.file(QStringLiteral("mono.png"));
    ASSERT_TRUE(mono.save(monoPath, "PNG"));
    struct Case {
        const char* name;
        QString path;
        std::optional<QString> error; // none: imported
    };
    const Case cases[] = {
        {"1-bit PNG one row over fifty megapixels", monoPath, tooLarge("mono.png")},
        {"1 KB JPEG declaring 65500 × 65500", jpeg("huge.jpg", {65500, 65500}), tooLarge("huge.jpg")},
        {"one row over fifty megapixels", jpeg("over.jpg", {8192, 6145}), tooLarge("over.jpg")},
        {"fifty megapixels", jpeg("fifty.jpg", {8192, 6144}), std::nullopt},
        // A camera's photo: the decoder's store of a progressive file's coefficients is
        // larger than the picture the program gets. (A 16-bit photo is read by the
        // reader's own tests, without the time limit a busy machine may pass.)
        {"fifty-megapixel progressive JPEG, nothing subsampled",
         bytes("progressive.jpg", test::flatJpeg({8192, 6144}, 3, test::JpegScans::progressiveFirst)), std::nullopt},
        {"a FIFO", dir.file(QStringLiteral("fifo.jpg")), QString::fromUtf8(kNotARegularFile)},
        {"a link to /dev/zero", dir.file(QStringLiteral("zero.jpg")), QString::fromUtf8(kNotARegularFile)},
        {"progressive JPEG with a scan repeated 2000 times", bytes("scans.jpg", test::progressiveJpeg({1024, 768}, 2000)),
         tooLarge("scans.jpg")},
        {"PNG declaring 30000 × 30000", bytes("wide.png", test::pngDeclaring(30000, 30000)), tooLarge("wide.png")},
        {"icon listing 256 × 256 that holds a 7000 × 7000 PNG", bytes("hiding.ico", test::iconHiding(7000)), tooLarge("hiding.ico")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QElapsedTimer timer;
        timer.start();
        const Outcome<Wallpaper> imported = importWallpaperImage(c.path, folder);
        if (c.error) {
            ASSERT_FALSE(imported);
            EXPECT_EQ(imported.error(), *c.error);
            // Shown later from the same file (say, copied into the folder by hand): refused again.
            EXPECT_TRUE(downsampledImage(c.path, kHomeImagePixels).isNull());
            EXPECT_LT(timer.elapsed(), 2000) << "both refusals";
        } else {
            ASSERT_TRUE(imported) << imported.error().toStdString();
            EXPECT_EQ(QImage(imported.value().path).width(), kImportPixels);
        }
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST_F(WorkHomeTest, ARemovalThatFailsChangesNothing)
{
    const Outcome<Wallpaper> imported = importWallpaperImage(picture(QStringLiteral("Lake.png")), wallpapers().folder());
    ASSERT_TRUE(imported);
    wallpapers().relist();
    wallpapers().choose(imported.value());
    ASSERT_TRUE(QFile::remove(imported.value().path)); // gone behind our back: deleting it fails
    wallpapers().remove(imported.value().id);
    ASSERT_TRUE(tracker().failure());
    EXPECT_TRUE(tracker().failure()->startsWith(QStringLiteral("Couldn’t remove the wallpaper. ")));
    EXPECT_EQ(saved().homeWallpaperID, imported.value().id);
    EXPECT_EQ(wallpapers().imported().size(), 1u);
}

// Fanned out, the dial reads as a ring: its disc, then the work side top to bottom, then
// the school side, though the ring's choices were made after the disc.
TEST_F(WorkHomeTest, TabGoesFromTheDialsDiscRoundItsRingWorkSideFirst)
{
    TrackingData data;
    int hour = 0;
    for (const auto& [name, group] : {std::pair {"Report", WorkGroup::quarnel}, {"Memo", WorkGroup::quarnel},
                                      {"Essay", WorkGroup::school}, {"Lab", WorkGroup::school}}) {
        const WorkItem item = test::addItem(data, QString::fromLatin1(name), group);
        test::addSession(data, item, kStart - 3600 * (++hour + 1), kStart - 3600 * hour);
    }
    writeData(data);
    std::unique_ptr<WorkHome> home = makeHome();
    home->show();
    ClockInDial* dial = home->dial();
    dial->setExpanded(true);
    ASSERT_EQ(dial->ring()->choices().size(), 4);
    QStringList expected {dial->disc()->accessibleName()};
    for (QAbstractButton* choice : dial->ring()->choices())
        expected << choice->accessibleName();
    QStringList order;
    for (QWidget* stop : tabStopsInReadingOrder(home.get())) {
        if (dial->isAncestorOf(stop) && stop->isVisibleTo(dial))
            order << stop->accessibleName();
    }
    // The choices come work side first, each side from the top.
    const QList<QAbstractButton*> choices = dial->ring()->choices();
    EXPECT_LT(choices[0]->x(), choices[2]->x());
    EXPECT_LT(choices[0]->y(), choices[1]->y());
    EXPECT_LT(choices[2]->y(), choices[3]->y());
    EXPECT_EQ(order.join(QStringLiteral(" → ")).toStdString(), expected.join(QStringLiteral(" → ")).toStdString());
}

// The goal, the greeting and the fanned-out ring each stand clear of the one above, in
// the smallest window too; where they clear anyway, each keeps its place on the page.
TEST_F(WorkHomeTest, TheGoalGreetingAndRingStandClearOfEachOtherInEveryWindow)
{
    TrackingData data;
    const WorkItem report = test::addItem(data, QStringLiteral("Report"), WorkGroup::quarnel);
    test::addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    test::addSession(data, report, kStart - 7200, kStart - 3600);
    data.weeklyGoals = std::vector<WeeklyGoal> {{QUuid::createUuid(), {WorkGroup::quarnel, std::nullopt}, 20}};
    writeData(data);
    std::unique_ptr<WorkHome> home = makeHome();
    home->show();
    ClockInDial* dial = home->dial();
    dial->setExpanded(true);
    const auto in = [&](QWidget* widget) { return QRect(widget->mapTo(home.get(), QPoint(0, 0)), widget->size()); };
    const struct {
        const char* name;
        HomeGoalStyle style;
        QSize page;
    } cases[] = {
        {"bar, smallest", HomeGoalStyle::bar, {DashboardWindow::kMinimumWidth, DashboardWindow::kMinimumHeight - 30}},
        {"ring, smallest", HomeGoalStyle::ring, {DashboardWindow::kMinimumWidth, DashboardWindow::kMinimumHeight - 30}},
        {"bar, usual", HomeGoalStyle::bar, {DashboardWindow::kWidth, DashboardWindow::kHeight}},
        {"ring, usual", HomeGoalStyle::ring, {DashboardWindow::kWidth, DashboardWindow::kHeight}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeClockPreferences clock = tracker().homeClockPreferences();
        clock.goalStyle = c.style;
        tracker().changeHomeClock(clock, kStart);
        home->resize(c.page);
        home->render();
        ASSERT_TRUE(home->dialGoal()->isVisible());
        EXPECT_LE(in(home->dialGoal()).bottom(), in(home->welcomeLabel()).top()) << "the goal over the greeting";
        // The ring's headers stand at the top of its drawing.
        const double ringTop = in(dial).center().y() - kDialHeight / 2.0;
        EXPECT_LE(in(home->weekSummaryLabel()).bottom(), ringTop) << "the ring over the week's summary";
    }
    // The usual window has room for the bar where the page puts it.
    const HomeDialLayout places = homeDialLayout(home->size(), true, HomeGoalStyle::bar);
    HomeClockPreferences clock = tracker().homeClockPreferences();
    clock.goalStyle = HomeGoalStyle::bar;
    tracker().changeHomeClock(clock, kStart);
    home->render();
    // Placed in whole pixels.
    EXPECT_NEAR(in(dial).center().y(), places.dialCentre.y(), 2);
    EXPECT_NEAR(in(home->dialGoal()).center().y(), places.goalCentre->y(), 2);
}

TEST_F(WorkHomeTest, DialClocksInFromTheRingAndThePickerAndStaysOpenWhenRefused)
{
    TrackingData data;
    const WorkItem report = test::addItem(data, QStringLiteral("Report"), WorkGroup::quarnel);
    const WorkItem essay = test::addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    test::addItem(data, QStringLiteral("Gym"));
    test::addSession(data, report, kStart - 4000, kStart - 3000);
    test::addSession(data, essay, kStart - 2000, kStart - 1000);
    writeData(data);
    std::unique_ptr<WorkHome> home = makeHome();
    home->show();
    ClockInDial* dial = home->dial();
    ASSERT_TRUE(dial->isVisibleTo(home.get()));
    EXPECT_EQ(dial->disc()->text(), QStringLiteral("Clock in"));

    dial->setExpanded(true);
    ASSERT_TRUE(dial->ring()->isVisibleTo(dial));
    const QList<QAbstractButton*> choices = dial->ring()->choices();
    ASSERT_EQ(choices.size(), 2);
    EXPECT_EQ(choices[1]->accessibleName(), QStringLiteral("Clock in for Essay, School"));
    choices[1]->click();
    ASSERT_TRUE(tracker().activeItem());
    EXPECT_EQ(tracker().activeItem()->id, essay.id);
    EXPECT_FALSE(dial->expanded());
    home->render();
    EXPECT_EQ(dial->disc()->text(), QStringLiteral("Switch work"));

    // The picker: the active item is disabled; a refused start leaves it open.
    dial->openPicker();
    ASSERT_TRUE(dial->pickerOpen());
    // The question shows whole in the popover's fixed width, whatever the font.
    const auto labels = dial->findChildren<QLabel*>();
    const auto question = std::find_if(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == QStringLiteral("What are you working on?");
    });
    ASSERT_NE(question, labels.end());
    EXPECT_LE((*question)->minimumSizeHint().width(), (*question)->width());
    EXPECT_GE((*question)->height(), (*question)->heightForWidth((*question)->width()));
    const int reportIndex = dial->picker()->findData(report.id);
    ASSERT_GE(reportIndex, 0);
    dial->picker()->setCurrentIndex(dial->picker()->findData(essay.id));
    EXPECT_FALSE(dial->confirmButton()->isEnabled());
    dial->picker()->setCurrentIndex(reportIndex);
    EXPECT_TRUE(dial->confirmButton()->isEnabled());
    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    dial->confirmButton()->click();
    EXPECT_TRUE(dial->pickerOpen());
    EXPECT_EQ(tracker().activeItem()->id, essay.id);
    fileSystem.failAt = test::FailingFileSystem::Step::none;
    dial->confirmButton()->click();
    EXPECT_FALSE(dial->pickerOpen());
    EXPECT_EQ(saved().active->itemID, report.id);
}

TEST_F(WorkHomeTest, ClockLayoutShowsTimeQuoteAndTheSwitchButton)
{
    HomeClockPreferences clock;
    clock.enabled = true;
    tracker().changeHomeClock(clock, kStart);
    std::unique_ptr<WorkHome> home = makeHome();
    home->show();
    home->render();
    EXPECT_TRUE(home->showingClock());
    EXPECT_EQ(home->timeLabel()->text().size(), 8);
    EXPECT_TRUE(home->switchButton()->isVisibleTo(home.get()));
    EXPECT_EQ(home->switchButton()->accessibleName(), QStringLiteral("Switch to work selection"));
    EXPECT_TRUE(tracker().homeQuote());
    state.showingWork = true;
    home->render();
    EXPECT_FALSE(home->showingClock());
    EXPECT_EQ(home->switchButton()->accessibleName(), QStringLiteral("Switch to clock"));
}

TEST_F(WorkHomeTest, TheQuoteFollowsItsMoodOnlyWhileTheClockShows)
{
    HomeClockPreferences clock;
    clock.enabled = true;
    clock.mood = QuoteMood::ambition;
    tracker().changeHomeClock(clock, kStart);
    std::unique_ptr<WorkHome> home = makeHome();
    home->show();
    home->render();
    ASSERT_TRUE(tracker().homeQuote());
    const DesktopQuote shown = *tracker().homeQuote();
    state.showingWork = true;
    home->render();
    ASSERT_FALSE(home->showingClock());
    // Another mood stored while the clock is hidden (not through the clock's own editor,
    // which refreshes by itself): the hidden clock asks for no quote.
    clock.mood = QuoteMood::strategy;
    ASSERT_TRUE(tracker().update([&](TrackingData& d) { setHomeClockPreferences(d, clock, kStart); }));
    home->render();
    EXPECT_EQ(tracker().homeQuote(), shown);
    state.showingWork = false;
    home->render();
    ASSERT_TRUE(tracker().homeQuote());
    EXPECT_EQ(tracker().homeQuote()->mood, QuoteMood::strategy);

    // The same while the whole home page is off screen (another page shows): the quote
    // waits until the page comes back.
    const DesktopQuote before = *tracker().homeQuote();
    home->hide();
    clock.mood = QuoteMood::discipline;
    ASSERT_TRUE(tracker().update([&](TrackingData& d) { setHomeClockPreferences(d, clock, kStart); }));
    home->render();
    EXPECT_EQ(tracker().homeQuote(), before);
    home->show();
    home->render();
    ASSERT_TRUE(tracker().homeQuote());
    EXPECT_EQ(tracker().homeQuote()->mood, QuoteMood::discipline);
}

// A new wallpaper fades in over the old one unless motion is reduced; the glass buttons
// keep a hit area of at least 37 points however small their face.
TEST_F(WorkHomeTest, WallpapersCrossFadeAndGlassButtonsKeepTheirHitArea)
{
    std::unique_ptr<WorkHome> home = makeHome();
    home->setReduceMotion(false);
    home->show();
    ASSERT_TRUE(test::waitUntil([&] { return home->displayedWallpaper() == builtIn[0].id; }));
    const QPoint spot(home->width() / 4, home->height() / 6);
    const QColor before = home->grab().toImage().pixelColor(spot);
    wallpapers().step(1, false);
    ASSERT_TRUE(test::waitUntil([&] { return home->displayedWallpaper() == builtIn[1].id; }));
    const QColor early = home->grab().toImage().pixelColor(spot);
    QThread::msleep(700);
    QCoreApplication::processEvents();
    const QColor after = home->grab().toImage().pixelColor(spot);
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    ASSERT_GT(distance(before, after), 12) << "the two wallpapers differ at the spot";
    EXPECT_LT(distance(early, before), distance(early, after)) << "the old picture still shows as the fade begins";

    for (const double face : {20.0, 37.0, 45.0}) {
        GlassButton button(QStringLiteral("chevron.right"), face, 1);
        EXPECT_EQ(button.width(), int(std::max(face, 37.0))) << face;
        button.setFace(face / 2, 1);
        EXPECT_EQ(button.width(), int(std::max(face / 2, 37.0))) << face;
    }
}

TEST_F(WorkHomeTest, RemovingTheRotationsImageEndsTheRotation)
{
    const Outcome<Wallpaper> imported = importWallpaperImage(picture(QStringLiteral("Lake.png")), wallpapers().folder());
    ASSERT_TRUE(imported);
    wallpapers().relist();
    for (int step = 0; step < 4 && wallpapers().rotatingID() != imported.value().id; ++step)
        wallpapers().step(1, false);
    ASSERT_EQ(wallpapers().rotatingID(), imported.value().id);
    wallpapers().remove(imported.value().id);
    EXPECT_FALSE(wallpapers().rotatingID());
    EXPECT_EQ(wallpapers().current()->id, builtIn[0].id);
}

TEST_F(WorkHomeTest, ImportIntoASymbolicLinkIsRefusedAndWritesNothing)
{
    const QString elsewhere = dir.file(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString folder = wallpapers().folder();
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    ASSERT_TRUE(QFile::link(elsewhere, folder)) << folder.toStdString();
    const Outcome<Wallpaper> imported = importWallpaperImage(picture(QStringLiteral("Lake.png")), folder);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error(), QStringLiteral("The wallpaper folder is a symbolic link."));
    EXPECT_TRUE(QDir(elsewhere).entryList(QDir::Files).isEmpty());
}

TEST_F(WorkHomeTest, TheLayoutsSlideAndTheRingFadesUnlessMotionIsReduced)
{
    TrackingData data;
    const WorkItem essay = test::addItem(data, QStringLiteral("Essay"), WorkGroup::school);
    test::addSession(data, essay, kStart - 2000, kStart - 1000);
    writeData(data);
    HomeClockPreferences clock;
    clock.enabled = true;
    tracker().changeHomeClock(clock, kStart);
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        state.showingWork = true;
        std::unique_ptr<WorkHome> home = makeHome();
        home->setReduceMotion(reduced);
        home->show();
        ClockInDial* dial = home->dial();
        ASSERT_TRUE(dial->isVisibleTo(home.get()));

        // Fanning out: the ring is there at once, faded in over the dial animation.
        dial->setExpanded(true);
        ASSERT_TRUE(dial->ring()->isVisibleTo(dial));
        EXPECT_EQ(dial->ringOpacity() < 1, !reduced);
        EXPECT_TRUE(test::waitUntil([&] { return dial->ringOpacity() == 1; }));
        // Folding: the ring fades out before it goes.
        dial->setExpanded(false);
        EXPECT_EQ(dial->ring()->isVisibleTo(dial), !reduced);
        EXPECT_TRUE(test::waitUntil([&] { return !dial->ring()->isVisibleTo(dial); }));

        // To the clock: while the layouts slide neither is shown as widgets.
        state.showingWork = false;
        home->render();
        EXPECT_TRUE(home->showingClock());
        EXPECT_EQ(home->switching(), !reduced);
        EXPECT_EQ(home->timeLabel()->isVisibleTo(home.get()), reduced);
        EXPECT_FALSE(dial->isVisibleTo(home.get()));
        // A tick meanwhile keeps them hidden.
        home->render();
        EXPECT_EQ(home->timeLabel()->isVisibleTo(home.get()), reduced);
        ASSERT_TRUE(test::waitUntil([&] { return !home->switching(); }));
        EXPECT_TRUE(home->timeLabel()->isVisibleTo(home.get()));
        EXPECT_FALSE(dial->isVisibleTo(home.get()));
    }
}

// Pictures of the page in both layouts, for looking at.
class WorkHomeRender : public WorkHomeTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("PLOMVEX_RENDER_DIR"))
            GTEST_SKIP() << "PLOMVEX_RENDER_DIR not set";
        WorkHomeTest::SetUp();
    }
    void save(QWidget& widget, const QString& name)
    {
        const QString folder = qEnvironmentVariable("PLOMVEX_RENDER_DIR");
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }
};

TEST_F(WorkHomeRender, BothLayouts)
{
    TrackingData data;
    const WorkItem report = test::addItem(data, QStringLiteral("Quarterly report"), WorkGroup::quarnel);
    const WorkItem essay = test::addItem(data, QStringLiteral("History essay"), WorkGroup::school);
    test::addItem(data, QStringLiteral("Slides"), WorkGroup::quarnel);
    test::addSession(data, report, kStart - 9000, kStart - 3000);
    test::addSession(data, essay, kStart - 2500, kStart - 1000);
    test::addSession(data, essay, kStart - 600, std::nullopt);
    WeeklyGoal goal;
    goal.id = QUuid::createUuid();
    goal.scope.group = WorkGroup::school;
    goal.targetHours = 10;
    data.weeklyGoals = std::vector<WeeklyGoal> {goal};
    writeData(data);

    std::unique_ptr<WorkHome> home = makeHome();
    home->show();
    ASSERT_TRUE(test::waitUntil([&] { return home->displayedWallpaper().has_value(); }));
    save(*home, QStringLiteral("home-dial"));
    home->dial()->setExpanded(true);
    save(*home, QStringLiteral("home-dial-ring"));
    home->dial()->setExpanded(false);

    HomeClockPreferences clock;
    clock.enabled = true;
    clock.method = FocusMethod::pomodoro;
    clock.goalStyle = HomeGoalStyle::ring;
    tracker().changeHomeClock(clock, kStart);
    home->nextArrow()->click();
    home->render();
    ASSERT_TRUE(test::waitUntil([&] { return home->displayedWallpaper() == builtIn[1].id; }));
    save(*home, QStringLiteral("home-clock"));

    // Halfway back to the work selection, with motion.
    home->setReduceMotion(false);
    state.showingWork = true;
    home->render();
    test::waitUntil([] { return false; }, WorkHome::kSwitchMs / 2);
    save(*home, QStringLiteral("home-switching"));
}

} // namespace
} // namespace plomvex

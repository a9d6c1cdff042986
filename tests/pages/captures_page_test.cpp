#include "pages/captures_page.h"

#include "ui/palette.h"
#include "dashboard/model_signals.h"
#include "dashboard/work_items_tracker_fixture.h"
#include "platform/screen/screen_frames.h"
#include "platform/fake/fake_picture_reader.h"
#include "platform/pictures/picture_handover.h"
#include "support/hostile_images.h"
#include "support/program_style.h"
#include "support/stuck_fifo.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <map>

namespace plomvex {
namespace {

QImage picture(const QColor& colour)
{
    QImage image(320, 240, QImage::Format_RGB888);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(80, 60, 160, 120, Qt::white);
    return image;
}

class CapturesPageTest : public test::RecordPagesTest {
protected:
    void keepThumbnails()
    {
        seed([](TrackingData& data) {
            AccountabilityPreferences preferences;
            preferences.saveCameraSamples = true;
            preferences.saveScreenSamples = true;
            data.preferences = preferences;
        });
    }
    void store(CaptureKind kind, std::optional<ScreenFrameRole> role = std::nullopt)
    {
        clock.advance(1); // names carry the time
        tracker().saveCapture(frameFromImage(picture(kind == CaptureKind::camera ? Qt::darkGreen : Qt::darkBlue)),
                              kind, role);
    }
    static QCheckBox* checkBox(QWidget& root, const QString& text)
    {
        for (QCheckBox* box : root.findChildren<QCheckBox*>())
            if (box->text() == text)
                return box;
        return nullptr;
    }
};

TEST_F(CapturesPageTest, ListsNewestFirstFiltersByKindAndFollowsNewCaptures)
{
    keepThumbnails();
    store(CaptureKind::screen, ScreenFrameRole::checked);
    store(CaptureKind::screen, ScreenFrameRole::snapshot);
    store(CaptureKind::camera);
    CapturesPage page(tracker(), {});
    page.resize(900, 700);
    page.show();
    ASSERT_EQ(page.model().rowCount(), 3);
    EXPECT_EQ(page.model().index(0).data(CapturesModel::titleRole).toString(), "Camera");
    // The picture is read off the main thread once asked for, and its row is told when it
    // arrives, so the view paints it without being asked again. The view's own paint asks
    // for the other rows meanwhile and two readers run at once, so rows may be told in
    // any order: each is told alone, for its picture.
    test::ModelSignals told(const_cast<CapturesModel*>(&page.model()));
    (void)page.model().index(0).data(CapturesModel::imageRole);
    const auto toldFirstRow = [&] {
        return std::find(told.changed.begin(), told.changed.end(), std::pair<int, int> {0, 0}) != told.changed.end();
    };
    EXPECT_TRUE(test::waitUntil(toldFirstRow));
    for (size_t i = 0; i < told.changed.size(); ++i) {
        EXPECT_EQ(told.changed[i].first, told.changed[i].second) << "one row at a time";
        EXPECT_TRUE(told.roles[i].contains(CapturesModel::imageRole));
    }
    EXPECT_FALSE(page.model().index(0).data(CapturesModel::imageRole).value<QImage>().isNull());

    page.setKind(CaptureKind::screen);
    page.setOnlyCheckedWindows(true);
    ASSERT_EQ(page.model().rowCount(), 1);
    EXPECT_EQ(page.model().index(0).data(CapturesModel::titleRole).toString(), "Checked window");
    page.setKind(std::nullopt);
    EXPECT_EQ(page.model().rowCount(), 3) << "the hidden toggle no longer filters";

    store(CaptureKind::camera);
    EXPECT_EQ(page.model().rowCount(), 4) << "a saved capture appears without user action";
}

// The kind filters are a row of choices: the one on is drawn filled, the others plain, so
// the row shows which is on.
TEST_F(CapturesPageTest, TheKindFilterOnIsDrawnChosen)
{
    test::ProgramStyle style;
    CapturesPage page(tracker(), {});
    page.resize(900, 700);
    page.show();
    QApplication::processEvents();
    std::map<QString, QAbstractButton*> filters;
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
        if (button->isCheckable() && QStringList {"All", "Screen", "Camera"}.contains(button->text()))
            filters[button->text()] = button;
    }
    ASSERT_EQ(filters.size(), 3u);
    // The fill inside the button's border, beside its text.
    const auto fill = [](QAbstractButton* button) { return button->grab().toImage().pixelColor(3, button->height() / 2); };
    const struct {
        const char* name;
        std::optional<CaptureKind> kind;
        QString on;
    } cases[] = {
        {"all", std::nullopt, "All"},
        {"screen", CaptureKind::screen, "Screen"},
        {"camera", CaptureKind::camera, "Camera"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.setKind(c.kind);
        // As the program's other rows of choices: the chosen filled in the line colour.
        for (const auto& [text, button] : filters)
            EXPECT_EQ(fill(button).name(), (text == c.on ? Palette::line() : Palette::card()).name()) << text.toStdString();
    }
}

TEST_F(CapturesPageTest, SettingsWriteThroughTheTracker)
{
    seed([](TrackingData& data) {
        AccountabilityPreferences preferences;
        preferences.captureDays = 3;
        data.preferences = preferences;
    });
    CapturesPage page(tracker(), {});
    QComboBox* keepFor = page.findChild<QComboBox*>();
    ASSERT_TRUE(keepFor);
    EXPECT_EQ(keepFor->currentIndex(), -1) << "3 days is none of the options";
    emit keepFor->activated(1);
    EXPECT_EQ(tracker().accountabilityPreferences().captureDays, 7);

    QCheckBox* keepCamera = checkBox(page, QStringLiteral("Keep camera thumbnails"));
    ASSERT_TRUE(keepCamera);
    EXPECT_FALSE(keepCamera->isChecked());
    keepCamera->click();
    EXPECT_EQ(tracker().accountabilityPreferences().saveCameraSamples, true);
    keepCamera->click();
    EXPECT_EQ(tracker().accountabilityPreferences().saveCameraSamples, false) << "off is stored, not absent";
}

TEST_F(CapturesPageTest, ARowOfCardsFitsTheWidthAndEachCardKeepsItsMinimum)
{
    keepThumbnails();
    for (int n = 0; n < 9; ++n)
        store(CaptureKind::camera, std::nullopt);
    CapturesPage page(tracker(), {});
    page.show();
    auto* grid = page.findChild<QListView*>();
    ASSERT_TRUE(grid);
    for (const int width : {420, 640, 820, 1000, 1400}) {
        page.resize(width, 640);
        QApplication::processEvents();
        const int viewport = grid->viewport()->width();
        const int cell = grid->gridSize().width();
        EXPECT_GE(cell - 12, 180) << width;
        // The first row: its cards stay inside the list, and no further card would fit beside them.
        const int top = grid->visualRect(grid->model()->index(0, 0)).top();
        int inRow = 0;
        int right = 0;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QRect card = grid->visualRect(grid->model()->index(row, 0));
            if (card.top() == top) {
                ++inRow;
                right = std::max(right, card.right());
            }
        }
        EXPECT_LT(right, viewport) << width;
        EXPECT_LT(viewport - inRow * cell, 180 + 12) << width << ": room for another card left empty";
        EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << width;
    }
}

TEST(CaptureThumbnail, IsReadToCoverTheCardAndNoLarger)
{
    test::TempDir dir;
    // A tall 16-bit picture, the kind a camera or a screenshot tool may leave in the folder.
    QImage large(1600, 2400, QImage::Format_RGBA64);
    large.fill(Qt::darkBlue);
    const QString path = dir.file("large.png");
    ASSERT_TRUE(large.save(path));
    const QImage card = readThumbnail(path, QSize(200, 108)).image;
    ASSERT_FALSE(card.isNull());
    EXPECT_EQ(card.size(), QSize(200, 108)) << "covers the card, cut to it";
    // A small picture is kept at its own size, an unreadable one is blank.
    const QString small = dir.file("small.png");
    ASSERT_TRUE(QImage(50, 40, QImage::Format_RGB32).save(small));
    EXPECT_EQ(readThumbnail(small, QSize(200, 108)).image.size(), QSize(50, 40));
    QFile broken(dir.file("broken.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    EXPECT_TRUE(readThumbnail(broken.fileName(), QSize(200, 108)).image.isNull());
}

// The files that would hold a reader for minutes, or for good, are blank cards at once.
TEST(CaptureThumbnail, CostlyFilesAreRefusedAtOnce)
{
    test::TempDir dir;
    const test::StuckFifo fifo(dir.file("fifo.jpg"));
    ASSERT_TRUE(fifo.made());
    const auto file = [&](const char* name, const QByteArray& bytes) {
        EXPECT_TRUE(test::writeBytes(dir.file(name), bytes));
        return dir.file(name);
    };
    const std::pair<const char*, QString> cases[] = {
        {"scan bomb", file("scans.jpg", test::progressiveJpeg({1024, 768}, 2000))},
        {"PNG declaring 30000 × 30000", file("wide.png", test::pngDeclaring(30000, 30000))},
        {"icon hiding a 7000 × 7000 PNG", file("hiding.ico", test::iconHiding(7000))},
        {"FIFO", dir.file("fifo.jpg")},
        {"scan bomb with a stray byte", file("stray.jpg", test::withStrayByteAfterStart(test::progressiveJpeg({1024, 768}, 2000)))},
        {"sequential 8192 × 6144 JPEG of three scans",
         file("three.jpg", test::flatJpeg({8192, 6144}, 3, test::JpegScans::onePerComponent))},
        {"PNG of compressed text inflating to 1.6 GB", file("text.png", test::pngWithText(200, 8'000'000))},
    };
    for (const auto& [name, path] : cases) {
        SCOPED_TRACE(name);
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(readThumbnail(path, QSize(200, 108)).image.isNull());
        EXPECT_LT(timer.elapsed(), 2000);
    }
}

// One slow picture holds up only its own card: the cards after it get their pictures
// first.
TEST(CapturesModelReading, ASlowPictureHoldsUpOnlyItsCard)
{
    test::TempDir dir;
    // Every one of its scans is a pass over twelve megapixels: a second of decoding.
    const QString slow = dir.file("slow.jpg");
    ASSERT_TRUE(test::writeBytes(slow, test::progressiveJpeg({4096, 3072}, ImageLimits().maxScans - 10)));
    std::vector<CaptureFile> captures {{slow, 2, CaptureKind::camera, std::nullopt}};
    for (int i = 0; i < 3; ++i) {
        const QString path = dir.file(QStringLiteral("small-%1.png").arg(i));
        ASSERT_TRUE(QImage(320, 200, QImage::Format_RGB32).save(path));
        captures.push_back({path, 1.0 - i, CaptureKind::camera, std::nullopt});
    }
    CapturesModel model(nullptr);
    model.setCaptures(captures);
    std::vector<int> arrived;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& at) { arrived.push_back(at.row()); });
    for (int row = 0; row < model.rowCount(); ++row)
        (void)model.index(row).data(CapturesModel::imageRole);
    ASSERT_TRUE(test::waitUntil([&] { return arrived.size() == 4; }, 15000));
    EXPECT_EQ(arrived.back(), 0) << "the slow picture came last";
}

// A card whose picture the reader refused keeps its kind's symbol, and its file is not
// handed to the reader again on every paint.
TEST(CapturesModelReading, ARefusedPictureIsReadOnce)
{
    test::TempDir dir;
    const QString path = dir.file("refused.png");
    ASSERT_TRUE(QImage(320, 200, QImage::Format_RGB32).save(path));
    FakePictureReader reader;
    reader.refusal = ImageRefusal::readerEnded;
    installPictureReader(&reader);
    {
        CapturesModel model(nullptr);
        model.setCaptures({{path, 1, CaptureKind::screen, std::nullopt}});
        bool arrived = false;
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { arrived = true; });
        EXPECT_TRUE(model.index(0).data(CapturesModel::imageRole).value<QImage>().isNull());
        ASSERT_TRUE(test::waitUntil([&] { return arrived; }, 5000));
        for (int paint = 0; paint < 3; ++paint)
            EXPECT_TRUE(model.index(0).data(CapturesModel::imageRole).value<QImage>().isNull());
        // A read asked for by those paints would reach the reader in a moment.
        test::waitUntil([&] { return reader.reads.load() > 1; }, 500);
        EXPECT_EQ(reader.reads.load(), 1);
    }
    installPictureReader(nullptr);
}

// A refused card says why in its tooltip, beside what a click does.
TEST(CapturesModelReading, ARefusedCardSaysWhy)
{
    test::TempDir dir;
    const QString path = dir.file("refused.png");
    ASSERT_TRUE(QImage(32, 20, QImage::Format_RGB32).save(path));
    FakePictureReader reader;
    installPictureReader(&reader);
    struct Case {
        ImageRefusal refusal;
        const char* said;
    };
    const Case cases[] = {
        {ImageRefusal::tooLarge, "This file is too large to use."},
        {ImageRefusal::tooSlow, "This file took too long to read."},
        {ImageRefusal::notAnImage, "This file isn\u2019t a picture."},
        {ImageRefusal::noSandbox, "This file couldn\u2019t be read safely on this system."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        reader.refusal = c.refusal;
        CapturesModel model(nullptr);
        model.setCaptures({{path, 1, CaptureKind::screen, std::nullopt}});
        const QString before = model.index(0).data(Qt::ToolTipRole).toString();
        EXPECT_FALSE(before.contains(QStringLiteral("This file")));
        bool arrived = false;
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { arrived = true; });
        model.index(0).data(CapturesModel::imageRole);
        ASSERT_TRUE(test::waitUntil([&] { return arrived; }, 5000));
        EXPECT_EQ(model.index(0).data(Qt::ToolTipRole).toString(), QString::fromUtf8(c.said) + QLatin1Char('\n') + before);
    }
    installPictureReader(nullptr);
}

// The card pictures kept are bounded in bytes: a long folder's cards past the bound are
// dropped, the least lately painted first, and read again when painted again.
TEST(CapturesModelReading, KeepsCardPicturesWithinItsBound)
{
    test::TempDir dir;
    FakePictureReader reader;
    installPictureReader(&reader);
    {
        const QSize card(180, 108);
        const qsizetype cardBytes = qsizetype(card.width()) * card.height() * 4;
        CapturesModel model(nullptr, nullptr, 3 * cardBytes);
        std::vector<CaptureFile> captures;
        for (int i = 0; i < 6; ++i) {
            const QString path = dir.file(QStringLiteral("%1.png").arg(i));
            // A thin panorama: read to cover the card, it would be far longer than the card.
            ASSERT_TRUE(QImage(6000, 216, QImage::Format_RGB32).save(path));
            captures.push_back({path, Date(i + 1), CaptureKind::screen, std::nullopt});
        }
        model.setCaptures(captures);
        model.setThumbnailSize(card);
        const auto paint = [&](int row) {
            const int before = reader.reads.load();
            if (!model.index(row).data(CapturesModel::imageRole).value<QImage>().isNull())
                return true;
            EXPECT_TRUE(test::waitUntil([&] { return reader.reads.load() > before; }, 5000));
            return test::waitUntil([&] { return !model.index(row).data(CapturesModel::imageRole).value<QImage>().isNull(); }, 5000);
        };
        for (int row = 0; row < 6; ++row) {
            ASSERT_TRUE(paint(row)) << row;
            EXPECT_LE(model.keptPictureBytes(), 3 * cardBytes);
        }
        const int reads = reader.reads.load();
        ASSERT_TRUE(paint(5));
        EXPECT_EQ(reader.reads.load(), reads) << "a card painted last was dropped";
        ASSERT_TRUE(paint(0));
        EXPECT_EQ(reader.reads.load(), reads + 1) << "a dropped card is read again";
    }
    installPictureReader(nullptr);
}

TEST_F(CapturesPageTest, RendersCards)
{
    const QByteArray folder = qgetenv("PLOMVEX_RENDER_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PLOMVEX_RENDER_DIR not set";
    keepThumbnails();
    for (int n = 0; n < 5; ++n)
        store(n % 2 ? CaptureKind::camera : CaptureKind::screen,
              n % 2 ? std::nullopt : std::optional(ScreenFrameRole::checked));
    CapturesPage page(tracker(), {});
    page.setPalette(darkPalette(accentColor(AccentChoice::ember)));
    page.setAutoFillBackground(true);
    page.resize(820, 640);
    page.show();
    QApplication::processEvents();
    (void)page.grab(); // asks for the pictures
    test::waitUntil([&] {
        for (int row = 0; row < page.model().rowCount(); ++row)
            if (page.model().index(row).data(CapturesModel::imageRole).value<QImage>().isNull())
                return false;
        return true;
    });
    QDir().mkpath(QString::fromLocal8Bit(folder));
    EXPECT_TRUE(page.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/captures-page.png")));
}

} // namespace
} // namespace plomvex

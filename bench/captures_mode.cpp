#include "bench/bench_support.h"
#include "bench/bench_tracker.h"
#include "bench/images_mode.h"
#include "checks/camera/capture_library.h"
#include "pages/captures_page.h"
#include "platform/pictures/picture_handover.h"
#include "platform/threads/owned_pool.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUuid>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

namespace {

// As many cards as the page reads side by side (CapturesModel's readers).
constexpr int kPageReaders = 2;
constexpr QSize kCardSize {180, 108};

// A screenshot-like picture: a window's panels and lines of text, different per index.
QImage screenshot(int index)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(QColor(30 + index % 20, 32, 36));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 1920, 48), QColor(60, 62, 70));
    painter.fillRect(QRect(40, 90, 600, 950), QColor(240, 240, 236));
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPixelSize(18);
    painter.setFont(font);
    for (int line = 0; line < 40; ++line)
        painter.drawText(60, 120 + line * 23, QStringLiteral("Line %1 of capture %2: notes, figures 1234.56, and more words").arg(line).arg(index));
    painter.fillRect(QRect(700, 90 + index * 7, 1100, 420), QColor(90 + index * 4, 140, 200));
    return image;
}

// A card's picture decoded by the toolkit in this process, as the reader decodes it:
// reduced while read to cover the card, then cut to it.
QImage decodedHere(const QString& path, QSize card)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid())
        reader.setScaledSize(stored.scaled(card, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    if (image.isNull())
        return image;
    const QSize kept = image.size().boundedTo(card);
    return image.copy(QRect(QPoint((image.width() - kept.width()) / 2, (image.height() - kept.height()) / 2), kept));
}

} // namespace

int capturesMode(const QStringList& args)
{
    using namespace plomvex;
    const int cards = bench::wholeOption(args, QStringLiteral("--cards"), 30, 1);
    const int runs = bench::wholeOption(args, QStringLiteral("--runs"), 5, 1);
    bench::RunningTracker running;
    if (!running.error.isEmpty())
        return bench::fail(running.error);
    const CaptureLibrary library = CaptureLibrary::besideDataFile(running.file);
    QDir().mkpath(library.root());
    std::vector<QString> paths;
    for (int i = 0; i < cards; ++i) {
        paths.push_back(QDir(library.root())
                            .filePath(CaptureLibrary::fileName(CaptureKind::screen, running.clock.now() - 60 * (i + 1),
                                                               QUuid::createUuid(), ScreenFrameRole::checked)));
        if (!screenshot(i).save(paths.back(), "JPG", 85))
            return bench::fail(QStringLiteral("could not write the screenshots"));
    }
    // The whole page first, while no reader runs yet: made, shown tall enough for every card, until every card shows its
    // picture.
    std::vector<double> pages;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        QWidget window;
        auto* page = new CapturesPage(*running.tracker, {}, &window);
        window.resize(1000, 3000);
        page->resize(window.size());
        window.show();
        const auto allShown = [&] {
            const CapturesModel& model = page->model();
            if (model.rowCount() < cards)
                return false;
            for (int row = 0; row < cards; ++row)
                if (model.data(model.index(row), CapturesModel::imageRole).value<QImage>().isNull())
                    return false;
            return true;
        };
        while (!allShown() && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 2);
        pages.push_back(double(timer.nsecsElapsed()) / 1e6);
        std::printf("page run %d: %s in %.1f ms\n", run + 1, allShown() ? "every card shown" : "NOT ALL SHOWN", pages.back());
    }
    // The page's pictures alone, side by side in each run: read as its model reads them (one
    // batch, its readers reused), with a reader for each picture, and decoded in this process
    // with the toolkit alone, as before there were readers.
    const auto readAll = [&](const std::function<bool(const QString&, const StopFlag&)>& readOne) {
        OwnedPool readers(kPageReaders);
        std::atomic_int shown {0};
        const auto start = std::chrono::steady_clock::now();
        const StopFlag stop = readers.stopFlag();
        for (const QString& path : paths)
            readers.start([&, path, stop] {
                if (readOne(path, stop))
                    ++shown;
            });
        readers.waitForIdle();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return std::make_pair(ms, int(shown));
    };
    std::vector<double> reads;
    std::vector<double> single;
    std::vector<double> inProcess;
    for (int run = 0; run < runs; ++run) {
        const auto [batched, batchedShown] = readAll([batch = std::make_shared<PictureBatch>()](const QString& path, const StopFlag& stop) {
            return !readThumbnail(path, kCardSize, &stop, batch.get()).image.isNull();
        });
        const auto [each, eachShown] = readAll([](const QString& path, const StopFlag& stop) {
            return !readThumbnail(path, kCardSize, &stop).image.isNull();
        });
        const auto [here, hereShown] = readAll([](const QString& path, const StopFlag&) { return !decodedHere(path, kCardSize).isNull(); });
        reads.push_back(batched);
        single.push_back(each);
        inProcess.push_back(here);
        std::printf("cards run %d: %d of %d read in %.1f ms (a reader each: %d in %.1f ms; in process: %d in %.1f ms)\n", run + 1,
                    batchedShown, cards, batched, eachShown, each, hereShown, here);
    }
    std::printf("captures_%d_cards_read_median_ms=%.1f first_ms=%.1f\n", cards, bench::medianOf(reads), reads.front());
    std::printf("captures_%d_cards_reader_each_median_ms=%.1f\n", cards, bench::medianOf(single));
    std::printf("captures_%d_cards_in_process_median_ms=%.1f\n", cards, bench::medianOf(inProcess));
    std::printf("captures_%d_cards_read_vs_in_process=%.2f reader_each_vs_in_process=%.2f\n", cards,
                bench::medianOf(reads) / bench::medianOf(inProcess), bench::medianOf(single) / bench::medianOf(inProcess));
    std::printf("captures_page_%d_cards_median_ms=%.1f first_ms=%.1f\n", cards, bench::medianOf(pages), pages.front());
    return 0;
}

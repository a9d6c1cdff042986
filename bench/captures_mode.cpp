#include "bench/bench_support.h"
#include "bench/images_mode.h"
#include "pages/captures_page.h"
#include "platform/owned_pool.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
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

} // namespace

int capturesMode(const QStringList& args)
{
    using namespace plomvex;
    const int cards = bench::wholeOption(args, QStringLiteral("--cards"), 30, 1);
    const int runs = bench::wholeOption(args, QStringLiteral("--runs"), 5, 1);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    std::vector<QString> paths;
    for (int i = 0; i < cards; ++i) {
        paths.push_back(dir.filePath(QStringLiteral("Screen_%1_window.jpg").arg(i)));
        if (!screenshot(i).save(paths.back(), "JPG", 85))
            return bench::fail(QStringLiteral("could not write the screenshots"));
    }
    std::vector<double> pages;
    for (int run = 0; run < runs; ++run) {
        OwnedPool readers(kPageReaders);
        std::atomic_int read {0};
        std::atomic_int shown {0};
        const auto start = std::chrono::steady_clock::now();
        const StopFlag stop = readers.stopFlag();
        for (const QString& path : paths)
            readers.start([&, path, stop] {
                if (!readThumbnail(path, kCardSize, &stop).isNull())
                    ++shown;
                ++read;
            });
        readers.waitForIdle();
        pages.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::printf("run %d: %d cards in %.1f ms (%d shown)\n", run + 1, int(read), pages.back(), int(shown));
    }
    std::printf("captures_page_%d_cards_median_ms=%.1f\n", cards, bench::medianOf(pages));
    return 0;
}

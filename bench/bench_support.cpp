#include "bench/bench_support.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace plomvex::bench {

double clockMilliseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "plomvex-bench: %s\n", qPrintable(message));
    return 1;
}

std::optional<QString> keptFile(const QStringList& args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--keep"));
    if (at < 0)
        return std::nullopt;
    if (at + 1 >= args.size())
        return QString();
    return QFileInfo(args.at(at + 1)).absoluteFilePath();
}

int wholeOption(const QStringList& args, const QString& name, int fallback, int least)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    return std::max(least, args.at(at + 1).toInt());
}

double millisecondsOf(const std::function<void()>& body)
{
    const auto start = std::chrono::steady_clock::now();
    body();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double medianMilliseconds(int runs, const std::function<void()>& body)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(millisecondsOf(body));
    return medianOf(std::move(times));
}

double processCpuSeconds()
{
    return clockMilliseconds(CLOCK_PROCESS_CPUTIME_ID) / 1000.0;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void postClick(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

} // namespace plomvex::bench

#include "bench/ocr_mode.h"

#include "bench/bench_support.h"
#include "bench/fixtures/window_fixtures.h"

#include "platform/screen/banded_recognition.h"
#include "platform/linux/vision/tesseract_text_recognizer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <vector>

namespace {

using plomvex::fixtures::RenderedWindow;
using plomvex::fixtures::WindowKind;

constexpr int kDefaultRuns = 5;
constexpr int kCliTimeoutMs = 120000;

QList<WindowKind> fixturesOption(const QStringList& args)
{
    const qsizetype at = args.indexOf(QStringLiteral("--fixture"));
    if (at < 0 || at + 1 >= args.size())
        return plomvex::fixtures::allWindowKinds();
    QList<WindowKind> chosen;
    for (WindowKind kind : plomvex::fixtures::allWindowKinds())
        if (plomvex::fixtures::windowKindName(kind) == args.at(at + 1))
            chosen.append(kind);
    return chosen;
}

double childrenCpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1000.0
        + (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000.0;
}

struct CliReading {
    bool ok = false;
    QStringList lines;
    QString error;
};

// The tesseract command with its default settings, on one thread as our worker runs.
CliReading readWithCommand(const QString& path, double& milliseconds, double& cpuMilliseconds)
{
    const double cpuBefore = childrenCpuMilliseconds();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    QProcess tesseract;
    tesseract.setProcessEnvironment(environment);
    bool finished = false;
    milliseconds = plomvex::bench::millisecondsOf([&] {
        tesseract.start(QStringLiteral("tesseract"), {path, QStringLiteral("stdout")});
        finished = tesseract.waitForFinished(kCliTimeoutMs);
    });
    cpuMilliseconds = childrenCpuMilliseconds() - cpuBefore;
    CliReading reading;
    if (!finished || tesseract.exitStatus() != QProcess::NormalExit || tesseract.exitCode() != 0) {
        reading.error = QStringLiteral("the tesseract command failed: %1").arg(tesseract.errorString());
        return reading;
    }
    reading.ok = true;
    reading.lines = QString::fromUtf8(tesseract.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return reading;
}

} // namespace

int ocrMode(const QStringList& args)
{
    const std::optional<QString> kept = plomvex::bench::keptFile(args);
    if (kept && kept->isEmpty())
        return plomvex::bench::fail(QStringLiteral("--keep needs a folder"));
    const int runs = plomvex::bench::wholeOption(args, QStringLiteral("--runs"), kDefaultRuns, 1);
    const QList<WindowKind> kinds = fixturesOption(args);
    if (kinds.isEmpty())
        return plomvex::bench::fail(QStringLiteral("unknown fixture"));

    QTemporaryDir scratch;
    const QDir folder(kept ? *kept : scratch.path());
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return plomvex::bench::fail(QStringLiteral("could not create %1").arg(folder.path()));

    // The engine is loaded once per thread and kept, as on the checks' worker thread,
    // so the first, loading run is not timed.
    plomvex::TesseractTextRecognizer recognizer;
    bool allWithinGoal = true;
    for (WindowKind kind : kinds) {
        const RenderedWindow window = plomvex::fixtures::renderWindow(kind);
        const QString path = folder.filePath(window.name + QStringLiteral(".png"));
        if (!window.image.save(path, "PNG"))
            return plomvex::bench::fail(QStringLiteral("could not write %1").arg(path));

        const auto read = [&] { return recognizer.recognizeText(window.image, plomvex::RecognitionCancel()); };
        plomvex::Outcome<QStringList> lines = read();
        if (!lines.ok())
            return plomvex::bench::fail(lines.error());
        // The two are timed in turns, so a change in the machine's load reaches both alike.
        std::vector<double> ours;
        std::vector<double> cli;
        std::vector<double> oursCpu;
        std::vector<double> cliCpu;
        CliReading command;
        for (int run = 0; run < runs; ++run) {
            const double cpuBefore = plomvex::bench::clockMilliseconds(CLOCK_THREAD_CPUTIME_ID);
            ours.push_back(plomvex::bench::millisecondsOf([&] { lines = read(); }));
            oursCpu.push_back(plomvex::bench::clockMilliseconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore);
            if (!lines.ok())
                return plomvex::bench::fail(lines.error());
            double cliMs = 0;
            double cliCpuMs = 0;
            command = readWithCommand(path, cliMs, cliCpuMs);
            cliCpu.push_back(cliCpuMs);
            if (!command.ok)
                return plomvex::bench::fail(command.error);
            cli.push_back(cliMs);
        }
        const double oursMs = plomvex::bench::medianOf(ours);
        const double cliMs = plomvex::bench::medianOf(cli);
        const double oursCpuMs = plomvex::bench::medianOf(oursCpu);
        const double cliCpuMs = plomvex::bench::medianOf(cliCpu);
        const int total = int(plomvex::fixtures::matchableWords(window.texts.join(QLatin1Char('\n'))).size());
        const int found = plomvex::fixtures::wordsFound(window, lines.value());
        const int cliFound = plomvex::fixtures::wordsFound(window, command.lines);
        std::printf("%-12s ocr_cpu_ms=%.0f (wall %.0f) words_found=%d/%d lines=%lld | tesseract_cli_cpu_ms=%.0f "
                    "(wall %.0f) cli_words=%d/%d | speedup=%.2f\n",
                    qPrintable(window.name), oursCpuMs, oursMs, found, total,
                    static_cast<long long>(lines.value().size()), cliCpuMs, cliMs, cliFound, total,
                    cliCpuMs / oursCpuMs);
        std::fflush(stdout);
        allWithinGoal = allWithinGoal && found >= cliFound;

        // What the checks spend on the same window again: unchanged, then with a line typed.
        plomvex::RecognitionMemory memory;
        (void)recognizer.recognizeText(window.image, plomvex::RecognitionCancel(), &memory);
        const double repeatMs = plomvex::bench::millisecondsOf(
            [&] { (void)recognizer.recognizeText(window.image, plomvex::RecognitionCancel(), &memory); });
        std::printf("%-12s unchanged_ms=%.1f reused=%s\n", "", repeatMs, memory.lastWork().frameReused ? "yes" : "no");
        if (kind == WindowKind::editor) {
            const RenderedWindow typed = plomvex::fixtures::renderWindow(kind, 1);
            const double typedMs = plomvex::bench::millisecondsOf(
                [&] { (void)recognizer.recognizeText(typed.image, plomvex::RecognitionCancel(), &memory); });
            std::printf("%-12s line_typed_ms=%.1f pieces_read=%d/%d\n", "", typedMs, memory.lastWork().piecesRead,
                        memory.lastWork().pieces);
        }
        std::fflush(stdout);
    }
    return allWithinGoal ? 0 : 1;
}

int windowMode(const QStringList& args)
{
    const QList<WindowKind> kinds = fixturesOption(args);
    if (kinds.size() != 1)
        return plomvex::bench::fail(QStringLiteral("window needs one --fixture"));
    const WindowKind kind = kinds.first();
    const int typeEverySeconds = plomvex::bench::wholeOption(args, QStringLiteral("--type-every"), 0, 0);
    const bool blinking = args.contains(QStringLiteral("--blink-cursor"));

    QLabel window;
    window.setWindowTitle(QStringLiteral("Bench window: %1").arg(plomvex::fixtures::windowKindName(kind)));
    window.setPixmap(QPixmap::fromImage(plomvex::fixtures::renderWindow(kind).image));
    window.setFixedSize(plomvex::fixtures::kFixtureWidth, plomvex::fixtures::kFixtureHeight);
    window.move(0, 0);
    window.show();

    // A user writing: one more line at the end of the editor now and then; and the
    // editor's cursor blinking where it rests, as a text field's does all day.
    QTimer typing;
    QTimer blink;
    int typed = 0;
    bool cursorShown = true;
    const auto draw = [&] {
        window.setPixmap(QPixmap::fromImage(plomvex::fixtures::renderWindow(kind, typed, cursorShown).image));
    };
    QObject::connect(&typing, &QTimer::timeout, &window, [&] {
        ++typed;
        cursorShown = true; // an editor shows the cursor lit as a key is typed
        draw();
        if (blink.isActive())
            blink.start();
    });
    QObject::connect(&blink, &QTimer::timeout, &window, [&] {
        cursorShown = !cursorShown;
        draw();
    });
    if (typeEverySeconds > 0)
        typing.start(typeEverySeconds * 1000);
    if (blinking)
        blink.start(plomvex::fixtures::kCursorBlinkMs);
    return QApplication::exec();
}

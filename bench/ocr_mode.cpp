#include "bench/ocr_mode.h"

#include "bench/bench_support.h"

#include "checks/screen/phrase_matching.h"
#include "platform/linux/tesseract_text_recognizer.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kOcrRuns = 7;
constexpr int kImageWidth = 1920;
constexpr int kImageHeight = 1080;
constexpr int kCliTimeoutMs = 60000;
constexpr char kFontFolder[] = "/usr/share/fonts/truetype/dejavu/";

QString loadFontFamily(const char* file)
{
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFolder) + QLatin1String(file));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

QFont pixelFont(const QString& family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The rendered texts, kept so the recognised words can be compared with them.
struct WindowText {
    QStringList pieces;
    void add(const QString& text) { pieces.append(text); }
};

const QStringList kSidebarFiles = {
    QStringLiteral("README.md"),           QStringLiteral("quarterly-report.md"), QStringLiteral("budget-2026.csv"),
    QStringLiteral("meeting-notes.md"),    QStringLiteral("lab_report_draft.txt"), QStringLiteral("chemistry/"),
    QStringLiteral("src/parser.cpp"),      QStringLiteral("src/parser.h"),         QStringLiteral("tests/parser_test.cpp"),
    QStringLiteral("CMakeLists.txt"),      QStringLiteral("notes/reading-list.md"), QStringLiteral("drafts/essay.md"),
};

const QStringList kParagraphs = {
    QStringLiteral("The quarterly report summarises the work done between January and March. Most of the effort went "
                   "into the budget review, the migration of the invoice archive and the preparation of the annual "
                   "chemistry lab report for the school board."),
    QStringLiteral("During the budget review we compared the planned spending with the actual invoices of every "
                   "department. Travel costs were lower than expected, while software licences and hardware "
                   "replacements were higher. The difference is explained in the appendix, together with a proposal "
                   "for the next financial year."),
    QStringLiteral("The invoice archive now lives in a single folder per year. Each document keeps its original file "
                   "name, and a small index lists the supplier, the amount and the payment date. Searching the "
                   "archive takes seconds instead of minutes, which makes the monthly reconciliation much easier."),
    QStringLiteral("Open questions for the next meeting: who reviews the lab report before it is submitted, whether "
                   "the reading list should move to the shared drive, and how often the parser tests should run on "
                   "the build machine."),
};

const QStringList kCodeLines = {
    QStringLiteral("// Splits one line of the invoice index into its fields."),
    QStringLiteral("std::vector<std::string> splitFields(const std::string& line, char separator)"),
    QStringLiteral("{"),
    QStringLiteral("    std::vector<std::string> fields;"),
    QStringLiteral("    std::string current;"),
    QStringLiteral("    for (char c : line) {"),
    QStringLiteral("        if (c == separator) {"),
    QStringLiteral("            fields.push_back(current);"),
    QStringLiteral("            current.clear();"),
    QStringLiteral("        } else {"),
    QStringLiteral("            current += c;"),
    QStringLiteral("        }"),
    QStringLiteral("    }"),
    QStringLiteral("    fields.push_back(current);"),
    QStringLiteral("    return fields;"),
    QStringLiteral("}"),
};

const QStringList kOutline = {
    QStringLiteral("Outline"),         QStringLiteral("Summary"),       QStringLiteral("Budget review"),
    QStringLiteral("Invoice archive"), QStringLiteral("Parser changes"), QStringLiteral("Open questions"),
    QStringLiteral("Appendix"),
};

// A document editor window: title bar, menu, file sidebar, paragraphs, a code
// block, an outline and a status bar, in common UI font sizes.
QImage renderEditorWindow(WindowText& text)
{
    const QString sans = loadFontFamily("DejaVuSans.ttf");
    const QString sansBold = loadFontFamily("DejaVuSans-Bold.ttf");
    const QString mono = loadFontFamily("DejaVuSansMono.ttf");

    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
    image.fill(QColor(0xfa, 0xfa, 0xfa));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const auto write = [&](const QRect& box, int flags, const QString& line) {
        painter.drawText(box, flags, line);
        text.add(line);
    };

    // Title bar and menu.
    painter.fillRect(0, 0, kImageWidth, 34, QColor(0x2d, 0x2d, 0x30));
    painter.setPen(QColor(0xee, 0xee, 0xee));
    painter.setFont(pixelFont(sansBold, 13, true));
    write(QRect(0, 0, kImageWidth, 34), Qt::AlignCenter, QStringLiteral("quarterly-report.md — Notes Editor"));
    painter.fillRect(0, 34, kImageWidth, 28, QColor(0xf0, 0xf0, 0xf0));
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.setFont(pixelFont(sans, 13));
    int menuX = 14;
    for (const QString& menu : {QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                                QStringLiteral("Insert"), QStringLiteral("Format"), QStringLiteral("Tools"),
                                QStringLiteral("Help")}) {
        write(QRect(menuX, 34, 80, 28), Qt::AlignVCenter | Qt::AlignLeft, menu);
        menuX += 70;
    }

    // File sidebar.
    painter.fillRect(0, 62, 280, kImageHeight - 62 - 26, QColor(0xe8, 0xe8, 0xeb));
    painter.setPen(QColor(0x55, 0x55, 0x55));
    painter.setFont(pixelFont(sansBold, 12, true));
    write(QRect(16, 72, 250, 24), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("PROJECT FILES"));
    painter.setPen(QColor(0x22, 0x22, 0x22));
    painter.setFont(pixelFont(sans, 13));
    int fileY = 104;
    for (const QString& file : kSidebarFiles) {
        write(QRect(28, fileY, 240, 24), Qt::AlignVCenter | Qt::AlignLeft, file);
        fileY += 26;
    }

    // Document: heading, paragraphs, code block.
    const int left = 320;
    const int width = 1160;
    painter.setPen(QColor(0x11, 0x11, 0x11));
    painter.setFont(pixelFont(sansBold, 20, true));
    write(QRect(left, 84, width, 32), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Quarterly report: January to March"));
    painter.setFont(pixelFont(sans, 14));
    int y = 132;
    for (const QString& paragraph : kParagraphs) {
        const QRect bounds = painter.boundingRect(QRect(left, y, width, 400), Qt::TextWordWrap, paragraph);
        write(QRect(left, y, width, bounds.height()), Qt::TextWordWrap, paragraph);
        y += bounds.height() + 16;
    }
    const int codeLine = 18;
    painter.fillRect(left - 8, y, width + 16, int(kCodeLines.size()) * codeLine + 16, QColor(0xf0, 0xf2, 0xf5));
    painter.setPen(QColor(0x1a, 0x33, 0x66));
    painter.setFont(pixelFont(mono, 12));
    y += 8;
    for (const QString& line : kCodeLines) {
        write(QRect(left, y, width, codeLine), Qt::AlignVCenter | Qt::AlignLeft, line);
        y += codeLine;
    }

    // Outline pane.
    painter.fillRect(1520, 62, kImageWidth - 1520, kImageHeight - 62 - 26, QColor(0xf3, 0xf3, 0xf3));
    painter.setPen(QColor(0x33, 0x33, 0x33));
    int outlineY = 76;
    for (int i = 0; i < kOutline.size(); ++i) {
        painter.setFont(i == 0 ? pixelFont(sansBold, 13, true) : pixelFont(sans, 12));
        write(QRect(1540, outlineY, 360, 22), Qt::AlignVCenter | Qt::AlignLeft, kOutline.at(i));
        outlineY += 24;
    }

    // Status bar.
    painter.fillRect(0, kImageHeight - 26, kImageWidth, 26, QColor(0x00, 0x7a, 0xcc));
    painter.setPen(Qt::white);
    painter.setFont(pixelFont(sans, 12));
    write(QRect(14, kImageHeight - 26, 900, 26), Qt::AlignVCenter | Qt::AlignLeft,
          QStringLiteral("Ln 42, Col 17    Spaces: 4    UTF-8    Markdown"));
    painter.end();
    return image;
}

// Distinct words of three or more characters, folded as the checks fold them.
QSet<QString> matchableWords(const QString& text)
{
    QSet<QString> words;
    for (const QString& word : plomvex::normalizeForMatching(text).words) {
        if (word.size() >= 3)
            words.insert(word);
    }
    return words;
}

} // namespace

int ocrMode(const QStringList& args)
{
    const std::optional<QString> kept = plomvex::bench::keptFile(args);
    if (kept && kept->isEmpty())
        return plomvex::bench::fail(QStringLiteral("--keep needs a file"));

    WindowText rendered;
    const QImage window = renderEditorWindow(rendered);
    QTemporaryDir folder;
    const QString path = kept ? *kept : QDir(folder.path()).filePath(QStringLiteral("window.png"));
    if (!window.save(path, "PNG"))
        return plomvex::bench::fail(QStringLiteral("could not write %1").arg(path));

    // The engine is loaded once per thread and kept, as on the checks' worker thread,
    // so the first, loading run is not timed.
    plomvex::TesseractTextRecognizer recognizer;
    plomvex::Outcome<QStringList> lines = recognizer.recognizeText(window, plomvex::RecognitionCancel());
    if (!lines.ok())
        return plomvex::bench::fail(lines.error());
    // The two are timed in turns, so a change in the machine's load reaches both alike.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    std::vector<double> ours;
    std::vector<double> cli;
    for (int run = 0; run < kOcrRuns; ++run) {
        ours.push_back(plomvex::bench::millisecondsOf([&] { lines = recognizer.recognizeText(window, plomvex::RecognitionCancel()); }));
        if (!lines.ok())
            return plomvex::bench::fail(lines.error());

        QProcess tesseract;
        tesseract.setProcessEnvironment(environment);
        bool finished = false;
        cli.push_back(plomvex::bench::millisecondsOf([&] {
            tesseract.start(QStringLiteral("tesseract"), {path, QStringLiteral("stdout")});
            finished = tesseract.waitForFinished(kCliTimeoutMs);
        }));
        if (!finished || tesseract.exitStatus() != QProcess::NormalExit || tesseract.exitCode() != 0)
            return plomvex::bench::fail(QStringLiteral("the tesseract command failed: %1").arg(tesseract.errorString()));
    }
    const double oursMs = plomvex::bench::medianOf(ours);
    const double cliMs = plomvex::bench::medianOf(cli);

    const QSet<QString> expected = matchableWords(rendered.pieces.join(QLatin1Char('\n')));
    const QSet<QString> read = matchableWords(lines.value().join(QLatin1Char('\n')));
    const qsizetype found = QSet<QString>(expected).intersect(read).size();
    std::printf("ocr_ms=%.0f lines=%lld\n", oursMs, static_cast<long long>(lines.value().size()));
    std::printf("words_found=%lld/%lld\n", static_cast<long long>(found), static_cast<long long>(expected.size()));
    std::printf("tesseract_cli_ms=%.0f ratio=%.2f\n", cliMs, oursMs / cliMs);
    return 0;
}

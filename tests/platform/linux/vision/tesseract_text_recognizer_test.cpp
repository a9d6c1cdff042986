#include "platform/linux/vision/tesseract_text_recognizer.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

TEST(TesseractTextRecognizerTest, AnImageWithoutTextGivesNoLines)
{
    QImage blank(400, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    TesseractTextRecognizer recognizer;
    const Outcome<QStringList> lines = recognizer.recognizeText(blank, RecognitionCancel());
    ASSERT_TRUE(lines.ok()) << lines.error().toStdString();
    EXPECT_TRUE(lines.value().isEmpty());
}

TEST(TesseractTextRecognizerTest, MissingRecognitionDataAndCancellationAreErrors)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::gray);
    TesseractTextRecognizer missing("/nonexistent/tessdata", "eng");
    EXPECT_FALSE(missing.recognizeText(image, RecognitionCancel()).ok());

    TesseractTextRecognizer recognizer;
    RecognitionCancel cancelled;
    cancelled.cancel();
    EXPECT_FALSE(recognizer.recognizeText(image, cancelled).ok());
}

QString fontFamily(const QString& file)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + file);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

// Lower-cased words of letters and digits, as the phrase matching sees them.
QSet<QString> foldedWords(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QSet<QString> words;
    for (const QString& word : text.toLower().split(separators, Qt::SkipEmptyParts))
        words.insert(word);
    return words;
}

struct RenderedLine {
    const char* name;
    const char* fontFile;
    int pixelSize;
    QColor ink;
    QColor background;
    const char* text;
};

// UI text at its usual size, drawn antialiased as a window shows it.
const RenderedLine kLines[] = {
    {"body text", "DejaVuSans.ttf", 13, Qt::black, QColor(0xfa, 0xfa, 0xfa),
     "Quarterly budget review for the chemistry lab report"},
    {"small label", "DejaVuSans.ttf", 11, QColor(0x33, 0x33, 0x33), QColor(0xe8, 0xe8, 0xeb),
     "Invoice archive and meeting notes"},
    {"code", "DejaVuSansMono.ttf", 12, QColor(0x1a, 0x33, 0x66), QColor(0xf0, 0xf2, 0xf5),
     "std::vector<std::string> splitFields(const std::string& line);"},
    {"light on dark bar", "DejaVuSans-Bold.ttf", 13, QColor(0xee, 0xee, 0xee), QColor(0x2d, 0x2d, 0x30),
     "Project Editor settings"},
};

TEST(TesseractTextRecognizerTest, ReadsTheWordsOfUiSizedText)
{
    TesseractTextRecognizer recognizer;
    for (const RenderedLine& line : kLines) {
        SCOPED_TRACE(line.name);
        QImage image(640, 48, QImage::Format_RGB32);
        image.fill(line.background);
        QPainter painter(&image);
        QFont font(fontFamily(QString::fromLatin1(line.fontFile)));
        font.setPixelSize(line.pixelSize);
        painter.setFont(font);
        painter.setPen(line.ink);
        const QString text = QString::fromLatin1(line.text);
        painter.drawText(image.rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        painter.end();

        const Outcome<QStringList> read = recognizer.recognizeText(image, RecognitionCancel());
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        const QSet<QString> found = foldedWords(read.value().join(QLatin1Char('\n')));
        for (const QString& word : foldedWords(text))
            EXPECT_TRUE(found.contains(word)) << word.toStdString() << " not in: " << read.value().join('|').toStdString();
    }
}

TEST(TesseractTextRecognizerTest, ReadsLinesInReadingOrder)
{
    QImage image(700, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(fontFamily(QStringLiteral("DejaVuSans.ttf")));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(20, 40), QStringLiteral("Weekly planning meeting"));
    painter.drawText(QPoint(20, 80), QStringLiteral("Reading list for history"));
    painter.drawText(QPoint(20, 120), QStringLiteral("Algebra homework answers"));
    painter.end();

    TesseractTextRecognizer recognizer;
    const Outcome<QStringList> read = recognizer.recognizeText(image, RecognitionCancel());
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read.value(), (QStringList{QStringLiteral("Weekly planning meeting"), QStringLiteral("Reading list for history"),
                                         QStringLiteral("Algebra homework answers")}));
}

} // namespace
} // namespace plomvex

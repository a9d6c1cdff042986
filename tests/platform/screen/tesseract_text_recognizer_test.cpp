#include "platform/linux/tesseract_text_recognizer.h"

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

} // namespace
} // namespace plomvex

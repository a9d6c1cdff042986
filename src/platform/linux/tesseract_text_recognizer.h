#pragma once

#include "platform/text_recognizer.h"

#include <QByteArray>

namespace plomvex {

// Debian's English recognition data.
inline constexpr char kTessdataPath[] = "/usr/share/tesseract-ocr/5/tessdata";
inline constexpr char kRecognitionLanguage[] = "eng";

// Text recognition with Tesseract: one engine per worker thread, loaded on that
// thread's first use and kept. The image is read in line bands and panels
// (banded_recognition.h), each as one block without table finding, so a cancelled
// recognition stops within one band; each text line is the engine's best reading.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    explicit TesseractTextRecognizer(QByteArray dataPath = kTessdataPath, QByteArray language = kRecognitionLanguage);
    using TextRecognizer::recognizeText;
    Outcome<QStringList> recognizeText(const QImage& image, const RecognitionCancel& cancel,
                                       RecognitionMemory* memory) override;

private:
    QByteArray dataPath_;
    QByteArray language_;
};

} // namespace plomvex

#pragma once

#include "platform/text_recognizer.h"

#include <QByteArray>

namespace plomvex {

// Debian's English recognition data.
inline constexpr char kTessdataPath[] = "/usr/share/tesseract-ocr/5/tessdata";
inline constexpr char kRecognitionLanguage[] = "eng";

// Text recognition with Tesseract: one engine per worker thread, loaded on that
// thread's first use and kept; automatic page layout; each text line read as
// the engine's best reading.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    explicit TesseractTextRecognizer(QByteArray dataPath = kTessdataPath, QByteArray language = kRecognitionLanguage);
    Outcome<QStringList> recognizeText(const QImage& image, const RecognitionCancel& cancel) override;

private:
    QByteArray dataPath_;
    QByteArray language_;
};

} // namespace plomvex

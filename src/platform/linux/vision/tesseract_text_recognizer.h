#pragma once

#include "platform/text_recognizer.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace tesseract {
class TessBaseAPI;
}

namespace plomvex {

// Debian's English recognition data.
inline constexpr char kTessdataPath[] = "/usr/share/tesseract-ocr/5/tessdata";
inline constexpr char kRecognitionLanguage[] = "eng";

// Text recognition with Tesseract: one engine per worker thread, loaded on that
// thread's first use and kept as long as the recognizer, which owns them all: letting
// the recognizer go frees every engine (no recognition may run then). It goes before the
// program's exit: as a static its engines would outlive Tesseract's own caches. The
// image is read in line bands and panels (banded_recognition.h), each as one block
// without table finding, so a cancelled recognition stops within one band; each text
// line is the engine's best reading.
class TesseractTextRecognizer final : public TextRecognizer {
public:
    explicit TesseractTextRecognizer(QByteArray dataPath = kTessdataPath, QByteArray language = kRecognitionLanguage);
    ~TesseractTextRecognizer() override;
    using TextRecognizer::recognizeText;
    Outcome<QStringList> recognizeText(const QImage& image, const RecognitionCancel& cancel,
                                       RecognitionMemory* memory) override;

private:
    // The calling thread's engine, loaded on its first use; none when the data cannot be
    // loaded (remembered, not tried again).
    tesseract::TessBaseAPI* threadEngine();

    QByteArray dataPath_;
    QByteArray language_;
    std::mutex mutex_; // guards the map; each engine is used by its own thread alone
    std::map<std::thread::id, std::unique_ptr<tesseract::TessBaseAPI>> engines_;
};

} // namespace plomvex

#include "platform/linux/tesseract_text_recognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace plomvex {

namespace {

// Each recognition runs on one worker thread; the engine's OpenMP teams would only
// compete with the other workers, and on a busy machine their spinning threads made
// one recognition several times slower. OMP_THREAD_LIMIT is read when the OpenMP
// runtime loads, before any code of ours runs, and the engine asks for its team
// sizes explicitly, so the only lever left is allowing no active parallel level on
// this thread. Looked up at run time: an engine built without OpenMP has nothing to limit.
void keepEngineOnThisThread()
{
    using SetMaxActiveLevels = void (*)(int);
    static const auto setMaxActiveLevels =
        reinterpret_cast<SetMaxActiveLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setMaxActiveLevels)
        setMaxActiveLevels(0);
}

struct EngineKey {
    QByteArray dataPath;
    QByteArray language;
    bool operator<(const EngineKey& other) const
    {
        return std::tie(dataPath, language) < std::tie(other.dataPath, other.language);
    }
};

// The engines of the current thread, loaded once per data set; a failed load is remembered.
tesseract::TessBaseAPI* threadEngine(const QByteArray& dataPath, const QByteArray& language)
{
    thread_local std::map<EngineKey, std::unique_ptr<tesseract::TessBaseAPI>> engines;
    const EngineKey key{dataPath, language};
    auto found = engines.find(key);
    if (found == engines.end()) {
        keepEngineOnThisThread();
        auto engine = std::make_unique<tesseract::TessBaseAPI>();
        // Debian ships the fast LSTM-only English model; the legacy engine has no data.
        if (engine->Init(dataPath.constData(), language.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
            engine.reset();
        } else {
            // Screen captures carry no resolution; the engine's note that it estimated
            // one would otherwise reach the program's error output on every check.
            engine->SetVariable("debug_file", "/dev/null");
        }
        found = engines.emplace(key, std::move(engine)).first;
    }
    return found->second.get();
}

bool recognitionCancelled(void* cancel, int /*words*/)
{
    return static_cast<const RecognitionCancel*>(cancel)->isCancelled();
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer(QByteArray dataPath, QByteArray language)
    : dataPath_(std::move(dataPath)), language_(std::move(language))
{
}

Outcome<QStringList> TesseractTextRecognizer::recognizeText(const QImage& image, const RecognitionCancel& cancel)
{
    if (cancel.isCancelled())
        return Outcome<QStringList>::failure(QStringLiteral("Text recognition was cancelled."));
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return QStringList();

    tesseract::TessBaseAPI* engine = threadEngine(dataPath_, language_);
    if (!engine) {
        return Outcome<QStringList>::failure(
            QStringLiteral("Text recognition is unavailable: the English recognition data could not be loaded."));
    }

    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    engine->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));

    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &recognitionCancelled;
    monitor.cancel_this = const_cast<RecognitionCancel*>(&cancel);
    const int failed = engine->Recognize(&monitor);
    if (cancel.isCancelled()) {
        engine->Clear();
        return Outcome<QStringList>::failure(QStringLiteral("Text recognition was cancelled."));
    }
    if (failed != 0) {
        engine->Clear();
        return Outcome<QStringList>::failure(QStringLiteral("Text recognition failed."));
    }

    QStringList lines;
    std::unique_ptr<tesseract::ResultIterator> line(engine->GetIterator());
    if (line) {
        do {
            std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text)
                continue;
            const QString read = QString::fromUtf8(text.get()).trimmed();
            if (!read.isEmpty())
                lines.append(read);
        } while (line->Next(tesseract::RIL_TEXTLINE));
    }
    engine->Clear();
    return lines;
}

} // namespace plomvex

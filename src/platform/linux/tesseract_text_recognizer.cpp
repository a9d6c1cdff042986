#include "platform/linux/tesseract_text_recognizer.h"

#include "platform/banded_recognition.h"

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
            // Screen text is read band by band (banded_recognition.h), and the aligned
            // columns of code, terminals and grids sent the table finder into seconds of
            // work per frame for no words.
            engine->SetVariable("textord_tabfind_find_tables", "0");
        }
        found = engines.emplace(key, std::move(engine)).first;
    }
    return found->second.get();
}

bool recognitionCancelled(void* cancel, int /*words*/)
{
    return static_cast<const RecognitionCancel*>(cancel)->isCancelled();
}

// The lines of one greyscale band, each the engine's best reading.
Outcome<QStringList> readBand(tesseract::TessBaseAPI& engine, const QImage& band, const RecognitionCancel& cancel)
{
    // A band is a few lines of one panel: read as one block, it needs no page layout
    // (automatic layout found no block at all in many one-line bands).
    engine.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    engine.SetImage(band.constBits(), band.width(), band.height(), 1, int(band.bytesPerLine()));

    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &recognitionCancelled;
    monitor.cancel_this = const_cast<RecognitionCancel*>(&cancel);
    const int failed = engine.Recognize(&monitor);
    if (cancel.isCancelled()) {
        engine.Clear();
        return Outcome<QStringList>::failure(QStringLiteral("Text recognition was cancelled."));
    }
    if (failed != 0) {
        engine.Clear();
        return Outcome<QStringList>::failure(QStringLiteral("Text recognition failed."));
    }

    QStringList lines;
    std::unique_ptr<tesseract::ResultIterator> line(engine.GetIterator());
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
    engine.Clear();
    return lines;
}

} // namespace

TesseractTextRecognizer::TesseractTextRecognizer(QByteArray dataPath, QByteArray language)
    : dataPath_(std::move(dataPath)), language_(std::move(language))
{
}

Outcome<QStringList> TesseractTextRecognizer::recognizeText(const QImage& image, const RecognitionCancel& cancel,
                                                            RecognitionMemory* memory)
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
    return recognizeInBands([engine, &cancel](const QImage& band) { return readBand(*engine, band, cancel); }, image,
                            cancel, memory);
}

} // namespace plomvex

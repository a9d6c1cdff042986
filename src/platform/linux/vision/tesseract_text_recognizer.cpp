#include "platform/linux/vision/tesseract_text_recognizer.h"

#include "platform/screen/banded_recognition.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <memory>
#include <utility>

namespace plomvex {

namespace {

// Each recognition runs on one worker thread, and the engine's OpenMP teams would
// only compete with the other workers: on a busy machine their spinning threads
// made one recognition several times slower. A team of one still costs a team's
// setup and a futex wake-up for every parallel region, and the network opens one
// region per time step, hundreds of thousands per frame. So on a thread that runs
// the engine its regions run inline (see the OpenMP entry points below), as OpenMP
// runs a region whose team is one thread; elsewhere they go to the runtime.
thread_local bool engineRunsInline = false;

// The sections region running inline on this thread: how many sections it has and
// how many were handed out.
struct InlineSections {
    unsigned count = 0;
    unsigned handedOut = 0;
};
thread_local InlineSections* inlineSections = nullptr;

template <typename Function>
Function runtimeEntry(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Should the interposition not take (an engine built without OpenMP needs none),
// allow no active parallel level on this thread either: no team of other threads.
void keepEngineOnThisThread()
{
    if (engineRunsInline)
        return;
    engineRunsInline = true;
    using SetMaxActiveLevels = void (*)(int);
    static const auto setMaxActiveLevels = runtimeEntry<SetMaxActiveLevels>("omp_set_max_active_levels");
    if (setMaxActiveLevels)
        setMaxActiveLevels(0);
}

// Loads the engine for one worker thread; none when the data cannot be loaded.
std::unique_ptr<tesseract::TessBaseAPI> loadEngine(const QByteArray& dataPath, const QByteArray& language)
{
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // Debian ships the fast LSTM-only English model; the legacy engine has no data.
    if (engine->Init(dataPath.constData(), language.constData(), tesseract::OEM_LSTM_ONLY) != 0)
        return nullptr;
    // Screen captures carry no resolution; the engine's note that it estimated
    // one would otherwise reach the program's error output on every check.
    engine->SetVariable("debug_file", "/dev/null");
    // Screen text is read band by band (banded_recognition.h), and the aligned
    // columns of code, terminals and grids sent the table finder into seconds of
    // work per frame for no words.
    engine->SetVariable("textord_tabfind_find_tables", "0");
    return engine;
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

TesseractTextRecognizer::~TesseractTextRecognizer()
{
    engines_.clear();
    // The dictionaries the engines loaded stay in Tesseract's own cache for the next
    // engine; a recognizer let go takes them with it.
    tesseract::TessBaseAPI::ClearPersistentCache();
}

tesseract::TessBaseAPI* TesseractTextRecognizer::threadEngine()
{
    keepEngineOnThisThread();
    const std::lock_guard lock(mutex_);
    auto found = engines_.find(std::this_thread::get_id());
    if (found == engines_.end())
        found = engines_.emplace(std::this_thread::get_id(), loadEngine(dataPath_, language_)).first;
    return found->second.get();
}

Outcome<QStringList> TesseractTextRecognizer::recognizeText(const QImage& image, const RecognitionCancel& cancel,
                                                            RecognitionMemory* memory)
{
    if (cancel.isCancelled())
        return Outcome<QStringList>::failure(QStringLiteral("Text recognition was cancelled."));
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return QStringList();

    tesseract::TessBaseAPI* engine = threadEngine();
    if (!engine) {
        return Outcome<QStringList>::failure(
            QStringLiteral("Text recognition is unavailable: the English recognition data could not be loaded."));
    }
    return recognizeInBands([engine, &cancel](const QImage& band) { return readBand(*engine, band, cancel); }, image,
                            cancel, memory);
}

} // namespace plomvex

// The OpenMP entry points the engine calls (GCC's runtime interface), defined in the
// program so they come before the runtime's own. On an engine thread a region runs
// inline, as one thread: omp_get_num_threads() and omp_get_thread_num() give 1 and 0
// outside a team, and a sections region hands out its sections in order. Every other
// call goes to the runtime unchanged.
extern "C" {

void GOMP_parallel(void (*body)(void*), void* data, unsigned threads, unsigned flags)
{
    using Entry = void (*)(void (*)(void*), void*, unsigned, unsigned);
    static const auto runtime = plomvex::runtimeEntry<Entry>("GOMP_parallel");
    if (plomvex::engineRunsInline || !runtime) {
        body(data);
        return;
    }
    runtime(body, data, threads, flags);
}

void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned threads, unsigned count, unsigned flags)
{
    using Entry = void (*)(void (*)(void*), void*, unsigned, unsigned, unsigned);
    static const auto runtime = plomvex::runtimeEntry<Entry>("GOMP_parallel_sections");
    if (plomvex::engineRunsInline || !runtime) {
        plomvex::InlineSections sections{count, 0};
        plomvex::InlineSections* const outer = std::exchange(plomvex::inlineSections, &sections);
        body(data);
        plomvex::inlineSections = outer;
        return;
    }
    runtime(body, data, threads, count, flags);
}

unsigned GOMP_sections_next()
{
    if (plomvex::InlineSections* sections = plomvex::inlineSections)
        return sections->handedOut < sections->count ? ++sections->handedOut : 0;
    using Entry = unsigned (*)();
    static const auto runtime = plomvex::runtimeEntry<Entry>("GOMP_sections_next");
    return runtime ? runtime() : 0;
}

void GOMP_sections_end_nowait()
{
    if (plomvex::inlineSections)
        return;
    using Entry = void (*)();
    static const auto runtime = plomvex::runtimeEntry<Entry>("GOMP_sections_end_nowait");
    if (runtime)
        runtime();
}

} // extern "C"

#include "app/vision_engines.h"

#include "platform/linux/video_device.h"
#include "platform/linux/vision_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <dlfcn.h>

namespace plomvex {

namespace {

const QString kNoEngine = QStringLiteral("The camera and text recognition module (%1) could not be loaded.")
                              .arg(QLatin1String(kVisionModuleName));

// The module's handle, opened once for the process and never closed (engines made from it
// live as long as the program).
void* visionModule()
{
    static void* const handle = [] {
        const QDir programs(QCoreApplication::applicationDirPath());
        for (const QString& path : {programs.filePath(QLatin1String(kVisionModuleName)),
                                    programs.filePath(QLatin1String(kInstalledVisionFolder) + QLatin1Char('/')
                                                      + QLatin1String(kVisionModuleName))}) {
            if (!QFileInfo::exists(path))
                continue;
            // Deep binding: the recognition engine's libraries find the module's own OpenMP
            // entry points before the runtime that the toolkit already brought in.
            if (void* opened = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND))
                return opened;
            qWarning("%s", dlerror());
        }
        return static_cast<void*>(nullptr);
    }();
    return handle;
}

template <typename Function>
Function* entry(const char* name)
{
    void* module = visionModule();
    return module ? reinterpret_cast<Function*>(dlsym(module, name)) : nullptr;
}

} // namespace

TextRecognizer* LazyTextRecognizer::engine()
{
    std::call_once(made_, [this] {
        if (auto* create = entry<decltype(plomvexCreateTextRecognizer)>("plomvexCreateTextRecognizer"))
            engine_.reset(create());
    });
    return engine_.get();
}

Outcome<QStringList> LazyTextRecognizer::recognizeText(const QImage& image, const RecognitionCancel& cancel,
                                                       RecognitionMemory* memory)
{
    if (TextRecognizer* made = engine())
        return made->recognizeText(image, cancel, memory);
    return Outcome<QStringList>::failure(kNoEngine);
}

FrameDetectors* LazyFrameDetectors::engine()
{
    std::call_once(made_, [this] {
        if (auto* create = entry<decltype(plomvexCreateFrameDetectors)>("plomvexCreateFrameDetectors"))
            engine_.reset(create());
    });
    return engine_.get();
}

Outcome<int> LazyFrameDetectors::faceCount(const CameraFrame& frame)
{
    if (FrameDetectors* made = engine())
        return made->faceCount(frame);
    return Outcome<int>::failure(kNoEngine);
}

Outcome<std::vector<ImageLabel>> LazyFrameDetectors::classify(const CameraFrame& frame)
{
    if (FrameDetectors* made = engine())
        return made->classify(frame);
    return Outcome<std::vector<ImageLabel>>::failure(kNoEngine);
}

Outcome<std::vector<QRectF>> LazyFrameDetectors::rectangles(const CameraFrame& frame, const RectangleSearch& search)
{
    if (FrameDetectors* made = engine())
        return made->rectangles(frame, search);
    return Outcome<std::vector<QRectF>>::failure(kNoEngine);
}

Outcome<std::vector<QRectF>> LazyFrameDetectors::documents(const CameraFrame& frame)
{
    if (FrameDetectors* made = engine())
        return made->documents(frame);
    return Outcome<std::vector<QRectF>>::failure(kNoEngine);
}

Outcome<std::vector<DetectedHand>> LazyFrameDetectors::hands(const CameraFrame& frame, int maximumHands)
{
    if (FrameDetectors* made = engine())
        return made->hands(frame, maximumHands);
    return Outcome<std::vector<DetectedHand>>::failure(kNoEngine);
}

Camera* LazyCamera::engine()
{
    std::call_once(made_, [this] {
        if (auto* create = entry<decltype(plomvexCreateCamera)>("plomvexCreateCamera"))
            engine_.reset(create(&imageSequence_));
    });
    return engine_.get();
}

// Asked at every evaluation, so answered without the module.
Camera::Authorization LazyCamera::authorization()
{
    return videoDeviceAuthorization(imageSequence_);
}

bool LazyCamera::present()
{
    return videoDevicePresent(imageSequence_);
}

void LazyCamera::requestAccess(std::function<void(bool granted)> done)
{
    if (Camera* made = engine())
        return made->requestAccess(std::move(done));
    QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done)] { done(false); });
}

// A module never loaded has no captures: the quit does not load it.
void LazyCamera::requestStop()
{
    stopped_ = true;
    if (engine_)
        engine_->stopCaptures();
}

bool LazyCamera::waitStopped(QDeadlineTimer deadline)
{
    return !engine_ || engine_->waitCapturesStopped(deadline);
}

std::unique_ptr<CameraStream> LazyCamera::open(bool paperFormat, Callbacks callbacks)
{
    if (Camera* made = stopped_ ? nullptr : engine())
        return made->open(paperFormat, std::move(callbacks));
    QTimer::singleShot(0, QCoreApplication::instance(), [failed = std::move(callbacks.failed)] {
        if (failed)
            failed();
    });
    return std::make_unique<CameraStream>();
}

} // namespace plomvex

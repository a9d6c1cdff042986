#include "app/vision_engines.h"

#include "platform/linux/system/heap_return.h"
#include "platform/linux/system/helper_files.h"
#include "platform/linux/vision/video_device.h"
#include "platform/linux/vision/vision_module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <dlfcn.h>

namespace plomvex {

namespace {

QString noEngine(const char* kind, const char* moduleName)
{
    return QStringLiteral("The %1 module (%2) could not be loaded.").arg(QLatin1String(kind), QLatin1String(moduleName));
}

// A module's handle, opened on first use and never closed: an engine let go is made again
// from it, and libraries that have run threads of their own do not unload cleanly.
void* openModule(const char* name)
{
    const QString path = helperFile(QLatin1String(name));
    if (!QFileInfo::exists(path))
        return nullptr;
    // Deep binding: the recognition engine's libraries find the module's own OpenMP
    // entry points before the runtime that the toolkit already brought in.
    if (void* opened = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND))
        return opened;
    qWarning("%s", dlerror());
    return nullptr;
}

void* visionModule()
{
    static void* const handle = openModule(kVisionModuleName);
    return handle;
}

void* textModule()
{
    static void* const handle = openModule(kTextModuleName);
    return handle;
}

template <typename Function>
Function* entry(void* module, const char* name)
{
    return module ? reinterpret_cast<Function*>(dlsym(module, name)) : nullptr;
}

template <typename Function>
Function* entry(const char* name)
{
    return entry<Function>(visionModule(), name);
}

} // namespace

LazyTextRecognizer::LazyTextRecognizer(const Clock& clock, DelayedCalls& delayedCalls, Maker make)
    : clock_(clock), delayedCalls_(delayedCalls), make_(std::move(make)), owner_(std::make_unique<QObject>())
{
    if (!make_) {
        make_ = []() -> std::unique_ptr<TextRecognizer> {
            if (auto* create = entry<decltype(plomvexCreateTextRecognizer)>(textModule(), "plomvexCreateTextRecognizer"))
                return std::unique_ptr<TextRecognizer>(create());
            return nullptr;
        };
    }
}

LazyTextRecognizer::~LazyTextRecognizer()
{
    if (idleCheck_)
        delayedCalls_.cancel(*idleCheck_);
}

void LazyTextRecognizer::setKeepLoaded(std::function<bool()> keepLoaded) { keepLoaded_ = std::move(keepLoaded); }

void LazyTextRecognizer::setOnRelease(std::function<void()> released) { onRelease_ = std::move(released); }

bool LazyTextRecognizer::loaded() const
{
    const std::lock_guard lock(mutex_);
    return engine_ != nullptr;
}

Outcome<QStringList> LazyTextRecognizer::recognizeText(const QImage& image, const RecognitionCancel& cancel,
                                                       RecognitionMemory* memory)
{
    TextRecognizer* engine = nullptr;
    {
        const std::lock_guard lock(mutex_);
        if (!engine_) {
            engine_ = make_();
            if (engine_) {
                lastUse_ = clock_.uptime();
                // The owner's thread starts watching the idle spell.
                QMetaObject::invokeMethod(owner_.get(), [this] { scheduleIdleCheck(kIdleReleaseSeconds); },
                                          Qt::QueuedConnection);
            }
        }
        if (!engine_)
            return Outcome<QStringList>::failure(noEngine("text recognition", kTextModuleName));
        ++running_;
        engine = engine_.get();
    }
    Outcome<QStringList> lines = engine->recognizeText(image, cancel, memory);
    const std::lock_guard lock(mutex_);
    --running_;
    lastUse_ = clock_.uptime();
    return lines;
}

void LazyTextRecognizer::scheduleIdleCheck(double seconds)
{
    if (idleCheck_)
        delayedCalls_.cancel(*idleCheck_);
    idleCheck_ = delayedCalls_.schedule(seconds, [this] {
        idleCheck_.reset();
        checkIdle();
    });
}

void LazyTextRecognizer::checkIdle()
{
    const bool keep = keepLoaded_ && keepLoaded_();
    std::unique_ptr<TextRecognizer> released;
    {
        const std::lock_guard lock(mutex_);
        if (!engine_)
            return;
        const double idle = clock_.uptime() - lastUse_;
        if (running_ > 0 || keep) {
            // Looked at again a whole spell later: a running recognition ends long before,
            // and a switch turned off waits at most one spell.
            scheduleIdleCheck(kIdleReleaseSeconds);
            return;
        }
        if (idle < kIdleReleaseSeconds) {
            scheduleIdleCheck(kIdleReleaseSeconds - idle);
            return;
        }
        released = std::move(engine_);
    }
    // Out of the lock: a worker starting a recognition meanwhile makes a new engine.
    returnFreedMemory([&released] { released.reset(); });
    if (onRelease_)
        onRelease_();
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
    return Outcome<int>::failure(noEngine("camera", kVisionModuleName));
}

Outcome<std::vector<ImageLabel>> LazyFrameDetectors::classify(const CameraFrame& frame)
{
    if (FrameDetectors* made = engine())
        return made->classify(frame);
    return Outcome<std::vector<ImageLabel>>::failure(noEngine("camera", kVisionModuleName));
}

Outcome<std::vector<QRectF>> LazyFrameDetectors::rectangles(const CameraFrame& frame, const RectangleSearch& search)
{
    if (FrameDetectors* made = engine())
        return made->rectangles(frame, search);
    return Outcome<std::vector<QRectF>>::failure(noEngine("camera", kVisionModuleName));
}

Outcome<std::vector<QRectF>> LazyFrameDetectors::documents(const CameraFrame& frame)
{
    if (FrameDetectors* made = engine())
        return made->documents(frame);
    return Outcome<std::vector<QRectF>>::failure(noEngine("camera", kVisionModuleName));
}

Outcome<std::vector<DetectedHand>> LazyFrameDetectors::hands(const CameraFrame& frame, int maximumHands)
{
    if (FrameDetectors* made = engine())
        return made->hands(frame, maximumHands);
    return Outcome<std::vector<DetectedHand>>::failure(noEngine("camera", kVisionModuleName));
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

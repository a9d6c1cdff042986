#include "platform/screen_frames.h"

#include "platform/recognition_slot.h"
#include "platform/screen_capture.h"
#include "platform/text_recognizer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>

#include <algorithm>

namespace plomvex {

struct CapturedFrame {
    QImage image;
};

namespace {
const QString kNoCaptureError = QStringLiteral("Screen capture is not available on this desktop.");
const QString kNoRecognizerError = QStringLiteral("Text recognition is not available.");

QSize reducedSize(QSize size, int longestSide)
{
    const int longest = std::max(size.width(), size.height());
    if (longest <= longestSide || longest <= 0)
        return size;
    const double scale = double(longestSide) / double(longest);
    return QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
}
} // namespace

ScreenFrames::ScreenFrames(ScreenCapture* capture, TextRecognizer* recognizer)
    : capture_(capture), recognizer_(recognizer), context_(std::make_unique<QObject>()),
      fileWorker_(std::make_unique<QThreadPool>())
{
    fileWorker_->setMaxThreadCount(1);
}

ScreenFrames::~ScreenFrames()
{
    for (auto& slot : slots_)
        slot.reset();
    fileWorker_->waitForDone();
}

bool ScreenFrames::screenCaptureAllowed() { return capture_ && capture_->screenCaptureAllowed(); }

Outcome<ShareableContent> ScreenFrames::shareableContent()
{
    if (!capture_)
        return Outcome<ShareableContent>::failure(kNoCaptureError);
    return capture_->shareableContent();
}

WindowOrder ScreenFrames::onScreenWindowList() { return capture_ ? capture_->onScreenWindowList() : WindowOrder{}; }

QList<OnScreenWindowEntry> ScreenFrames::onScreenWindows()
{
    return capture_ ? capture_->onScreenWindows() : QList<OnScreenWindowEntry>{};
}

void ScreenFrames::capture(const CaptureFilter& filter, const StreamConfiguration& configuration, QUuid token,
                           FrameDone done)
{
    if (!capture_) {
        QMetaObject::invokeMethod(
            context_.get(),
            [token, done = std::move(done)] { done(token, Outcome<FrameHandle>::failure(kNoCaptureError)); },
            Qt::QueuedConnection);
        return;
    }
    capture_->captureImage(filter, configuration, token,
                           [done = std::move(done)](QUuid answered, Outcome<QImage> image) {
                               if (!image) {
                                   done(answered, Outcome<FrameHandle>::failure(image.error()));
                                   return;
                               }
                               auto frame = std::make_shared<CapturedFrame>();
                               frame->image = std::move(image).value();
                               done(answered, FrameHandle(std::move(frame)));
                           });
}

QByteArray ScreenFrames::blankProbe(const FrameHandle& frame)
{
    return frame ? blankProbeGreyValues(frame->image) : QByteArray();
}

RecognitionSlot* ScreenFrames::slot(RecognitionKind kind)
{
    auto& slot = slots_[int(kind)];
    if (!slot && recognizer_)
        slot = std::make_unique<RecognitionSlot>(*recognizer_);
    return slot.get();
}

void ScreenFrames::recognize(RecognitionKind kind, QUuid token, FrameHandle frame, LinesDone done)
{
    RecognitionSlot* running = slot(kind);
    if (!running || !frame) {
        QMetaObject::invokeMethod(
            context_.get(),
            [token, done = std::move(done)] { done(token, Outcome<QStringList>::failure(kNoRecognizerError)); },
            Qt::QueuedConnection);
        return;
    }
    running->start(token, frame->image, std::move(done));
}

void ScreenFrames::cancelRecognition(QUuid token)
{
    for (auto& slot : slots_)
        if (slot)
            slot->cancel(token);
}

void ScreenFrames::loadImageFile(QUuid token, const QString& path, int longestSide, ImageFileDone done)
{
    QPointer<QObject> context = context_.get();
    fileWorker_->start([context, token, path, longestSide, done = std::move(done)]() mutable {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        std::optional<FrameHandle> loaded;
        if (reader.canRead()) {
            const QSize size = reader.size();
            if (size.isValid())
                reader.setScaledSize(reducedSize(size, longestSide));
            QImage image = reader.read();
            if (!image.isNull()) {
                if (std::max(image.width(), image.height()) > longestSide)
                    image = image.scaled(reducedSize(image.size(), longestSide), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
                auto frame = std::make_shared<CapturedFrame>();
                frame->image = std::move(image);
                loaded = FrameHandle(std::move(frame));
            }
        }
        if (!context)
            return;
        QMetaObject::invokeMethod(
            context.data(), [token, done = std::move(done), loaded = std::move(loaded)] { done(token, loaded); },
            Qt::QueuedConnection);
    });
}

Status ScreenFrames::writeJpegThumbnail(const FrameHandle& frame, const QString& path, int longestSide, int quality)
{
    if (!frame || frame->image.isNull())
        return Status::failure(QStringLiteral("The frame holds no image."));
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return Status::failure(QStringLiteral("Could not create the folder %1.").arg(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QImage image = frame->image
                             .scaled(reducedSize(frame->image.size(), longestSide), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB888);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure(file.errorString());
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        return Status::failure(writer.errorString());
    }
    if (!file.commit())
        return Status::failure(file.errorString());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return Status::success();
}

void ScreenFrames::waitForIdle()
{
    for (auto& slot : slots_)
        if (slot)
            slot->waitForIdle();
    fileWorker_->waitForDone();
}

} // namespace plomvex

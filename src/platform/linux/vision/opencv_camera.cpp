#include "platform/linux/vision/opencv_camera.h"

#include "platform/linux/vision/video_device.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>


namespace plomvex {
namespace {

constexpr int kPaperWidth = 640;
constexpr int kPaperHeight = 480;
constexpr auto kSequenceFrameGap = std::chrono::milliseconds(33);

// What the capture thread and the main thread share. The thread posts only while
// `receiver` is set; the stream clears it under the lock before it goes away.
struct StreamState {
    std::mutex lock;
    QObject* receiver = nullptr;
    std::atomic<bool> stop = false;
    std::atomic<bool> finished = false;
    std::condition_variable ended; // with `lock`, once `finished` is set
    std::atomic<bool> frameOutstanding = false;
    Camera::Callbacks callbacks;

    void finish()
    {
        std::lock_guard guard(lock);
        finished = true;
        ended.notify_all();
    }

    void post(std::function<void()> call)
    {
        std::lock_guard guard(lock);
        if (receiver)
            QMetaObject::invokeMethod(receiver, std::move(call), Qt::QueuedConnection);
    }
};

class OpenCvStream final : public CameraStream {
public:
    explicit OpenCvStream(std::shared_ptr<StreamState> state) : state_(std::move(state))
    {
        std::lock_guard guard(state_->lock);
        state_->receiver = &receiver_;
    }
    ~OpenCvStream() override
    {
        state_->stop = true;
        std::lock_guard guard(state_->lock);
        state_->receiver = nullptr;
    }

private:
    std::shared_ptr<StreamState> state_;
    QObject receiver_;
};

// The frame as the analysis wants it: RGB, and the luma plane straight from YUYV data.
std::shared_ptr<CameraFrame> convertFrame(const cv::Mat& raw)
{
    auto frame = std::make_shared<CameraFrame>();
    cv::Mat rgb;
    if (raw.type() == CV_8UC2) {
        cv::Mat luma;
        cv::extractChannel(raw, luma, 0);
        frame->luma = QByteArray(reinterpret_cast<const char*>(luma.data), qsizetype(luma.total()));
        frame->lumaWidth = luma.cols;
        frame->lumaHeight = luma.rows;
        cv::cvtColor(raw, rgb, cv::COLOR_YUV2RGB_YUYV);
    } else if (raw.type() == CV_8UC3) {
        cv::cvtColor(raw, rgb, cv::COLOR_BGR2RGB);
        // Decoded pictures carry no luma plane; a grey copy stands in for it.
        cv::Mat grey;
        cv::cvtColor(raw, grey, cv::COLOR_BGR2GRAY);
        frame->luma = QByteArray(reinterpret_cast<const char*>(grey.data), qsizetype(grey.total()));
        frame->lumaWidth = grey.cols;
        frame->lumaHeight = grey.rows;
    } else {
        return nullptr;
    }
    frame->image = QImage(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888).copy();
    return frame;
}

void captureLoop(std::shared_ptr<StreamState> state, QString device, QString sequence, bool paperFormat)
{
    cv::VideoCapture capture;
    const bool fromFiles = !sequence.isEmpty();
    auto openCapture = [&] {
        if (fromFiles)
            return capture.open(sequence.toStdString(), cv::CAP_IMAGES);
        if (device.isEmpty())
            return false;
        return capture.open(device.toStdString(), cv::CAP_V4L2);
    };
    if (!openCapture() || state->stop) {
        capture.release();
        state->post([state] { state->callbacks.failed(); });
        state->finish();
        return;
    }
    if (!fromFiles) {
        capture.set(cv::CAP_PROP_READ_TIMEOUT_MSEC, 2000);
        if (paperFormat) {
            capture.set(cv::CAP_PROP_FRAME_WIDTH, kPaperWidth);
            capture.set(cv::CAP_PROP_FRAME_HEIGHT, kPaperHeight);
            capture.set(cv::CAP_PROP_FOURCC, cv::VideoWriter::fourcc('Y', 'U', 'Y', 'V'));
            // Raw YUYV keeps the luma plane readable without a conversion.
            capture.set(cv::CAP_PROP_CONVERT_RGB, 0);
        }
    }
    state->post([state] { state->callbacks.started(); });
    cv::Mat raw;
    while (!state->stop) {
        if (!capture.grab()) {
            if (fromFiles && openCapture())
                continue;
            state->post([state] { state->callbacks.failed(); });
            break;
        }
        if (fromFiles)
            std::this_thread::sleep_for(kSequenceFrameGap);
        if (state->frameOutstanding || !capture.retrieve(raw))
            continue;
        std::shared_ptr<const CameraFrame> frame = convertFrame(raw);
        if (!frame)
            continue;
        state->frameOutstanding = true;
        state->post([state, frame] {
            state->frameOutstanding = false;
            state->callbacks.frame(frame);
        });
    }
    capture.release();
    state->finish();
}

} // namespace

struct OpenCvCamera::CaptureThread {
    std::shared_ptr<StreamState> state;
    std::thread thread;
};

OpenCvCamera::OpenCvCamera(QString imageSequence) : imageSequence_(std::move(imageSequence)) {}

OpenCvCamera::~OpenCvCamera()
{
    // A thread the quit gave up on is never waited for here: the program ends without
    // this teardown then.
    for (const std::unique_ptr<CaptureThread>& capture : threads_)
        capture->state->stop = true;
    for (const std::unique_ptr<CaptureThread>& capture : threads_)
        capture->thread.join();
}

QString OpenCvCamera::firstDevice()
{
    return firstVideoDevice();
}

Camera::Authorization OpenCvCamera::authorization()
{
    return videoDeviceAuthorization(imageSequence_);
}

bool OpenCvCamera::present()
{
    return videoDevicePresent(imageSequence_);
}

void OpenCvCamera::requestAccess(std::function<void(bool granted)> done)
{
    // Device access is the user's group membership; nothing can be asked for here.
    const bool granted = authorization() == Authorization::authorized;
    QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done), granted] { done(granted); });
}

void OpenCvCamera::stopCaptures()
{
    stopped_ = true;
    for (const std::unique_ptr<CaptureThread>& capture : threads_)
        capture->state->stop = true;
}

bool OpenCvCamera::waitCapturesStopped(QDeadlineTimer deadline)
{
    for (const std::unique_ptr<CaptureThread>& capture : threads_) {
        StreamState& state = *capture->state;
        std::unique_lock guard(state.lock);
        const auto ended = [&state] { return state.finished.load(); };
        if (deadline.isForever())
            state.ended.wait(guard, ended);
        else if (!state.ended.wait_until(guard, deadline.deadline<std::chrono::steady_clock>(), ended))
            return false;
    }
    for (const std::unique_ptr<CaptureThread>& capture : threads_)
        capture->thread.join();
    threads_.clear();
    return true;
}

std::unique_ptr<CameraStream> OpenCvCamera::open(bool paperFormat, Callbacks callbacks)
{
    auto state = std::make_shared<StreamState>();
    state->callbacks = std::move(callbacks);
    auto stream = std::make_unique<OpenCvStream>(state);
    if (stopped_) { // the program is quitting: no device is opened any more
        state->post([state] { state->callbacks.failed(); });
        return stream;
    }
    // Threads of earlier streams that have ended are joined here; one that still waits on
    // its device keeps to itself until it ends or the camera goes.
    std::erase_if(threads_, [](const std::unique_ptr<CaptureThread>& capture) {
        if (!capture->state->finished)
            return false;
        capture->thread.join();
        return true;
    });
    threads_.push_back(std::make_unique<CaptureThread>(CaptureThread{
        state, std::thread(captureLoop, state, imageSequence_.isEmpty() ? firstDevice() : QString(), imageSequence_,
                           paperFormat)}));
    return stream;
}

} // namespace plomvex

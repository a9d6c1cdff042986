#pragma once

#include "model/outcome.h"
#include "platform/threads/qt_delayed_calls.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace plomvex {

// The picture of one raw video buffer in one of the accepted layouts (the spa video
// formats BGRx, BGRA, RGBx and RGBA, four bytes a pixel), rows `stride` bytes apart,
// `available` bytes readable from `data`. The fourth byte is never trusted as alpha: a
// screen is opaque, and some compositors leave it zero. A null image when the layout is
// not one of these or the buffer is too small for the size and stride.
QImage imageFromVideoBuffer(std::uint32_t spaVideoFormat, QSize size, int stride, const void* data,
                            std::size_t available);

// One PipeWire video stream read on demand: connected to a node of a remote (the desktop
// portal's descriptor), it stays inactive between requests, so the compositor sends no
// frames and nothing runs; a request wakes it, takes the first frame that arrives, and
// puts it back to rest. Memory buffers only (mapped memory or memory descriptors).
// Requests and answers on the main thread; PipeWire runs on a thread of its own.
class PipeWireFrames final : public QObject {
    Q_OBJECT
public:
    using FrameDone = std::function<void(Outcome<QImage> frame)>;

    explicit PipeWireFrames(QObject* parent = nullptr);
    ~PipeWireFrames() override;
    PipeWireFrames(const PipeWireFrames&) = delete;
    PipeWireFrames& operator=(const PipeWireFrames&) = delete;

    // Connects to `nodeID` on the remote behind `remoteFD` (which is duplicated, the caller
    // keeps its own); false when the remote cannot be reached. A previous stream is closed.
    bool open(int remoteFD, std::uint32_t nodeID);
    void close();
    // Connected and not failed since.
    bool isOpen() const;

    // The next frame of the stream; `done` runs once on the main thread. When no frame
    // comes within `timeoutMs` the last frame received is answered, else a failure.
    void requestFrame(int timeoutMs, FrameDone done);

private:
    struct Stream;
    void deliver(quint64 request, Outcome<QImage> frame);

    std::unique_ptr<Stream> stream_;
    quint64 requests_ = 0;
    quint64 pending_ = 0; // the request waiting for a frame; 0 for none
    FrameDone done_;
    QtDelayedCalls delays_;
    DelayedCalls::CallID timeout_ = 0; // the pending request's
    QImage last_; // the last frame received, for a screen that sends nothing new
};

} // namespace plomvex

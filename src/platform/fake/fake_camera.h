#pragma once

#include "platform/camera.h"

#include <QList>

#include <optional>

namespace plomvex {

// A scripted camera: the test decides when the stream starts, delivers each frame and
// fails it, and sees which streams are still held.
class FakeCamera final : public Camera {
public:
    struct Opened {
        bool paperFormat = false;
        Callbacks callbacks;
        bool released = false;
    };
    class Stream final : public CameraStream {
    public:
        explicit Stream(std::shared_ptr<Opened> opened) : opened_(std::move(opened)) {}
        ~Stream() override { opened_->released = true; }

    private:
        std::shared_ptr<Opened> opened_;
    };

    Authorization access = Authorization::authorized;
    bool attached = true; // a camera is there to open
    std::optional<bool> answer; // the answer `requestAccess` gives; none holds it
    std::function<void(bool)> pendingRequest;
    QList<std::shared_ptr<Opened>> streams;

    Authorization authorization() override { return access; }
    bool present() override { return attached; }
    void requestAccess(std::function<void(bool)> done) override
    {
        if (answer) {
            access = *answer ? Authorization::authorized : Authorization::denied;
            done(*answer);
        } else {
            pendingRequest = std::move(done);
        }
    }
    std::unique_ptr<CameraStream> open(bool paperFormat, Callbacks callbacks) override
    {
        auto opened = std::make_shared<Opened>(Opened{paperFormat, std::move(callbacks), false});
        streams.append(opened);
        return std::make_unique<Stream>(opened);
    }

    std::shared_ptr<Opened> last() const { return streams.isEmpty() ? nullptr : streams.last(); }
    int held() const
    {
        int count = 0;
        for (const auto& stream : streams)
            count += stream->released ? 0 : 1;
        return count;
    }
    // Drive the latest stream, as the device would.
    void start() { last()->callbacks.started(); }
    void deliver(QImage image, QByteArray luma = {}, int lumaWidth = 0, int lumaHeight = 0)
    {
        auto frame = std::make_shared<CameraFrame>(CameraFrame{std::move(image), std::move(luma), lumaWidth, lumaHeight});
        last()->callbacks.frame(frame);
    }
    void fail() { last()->callbacks.failed(); }
};

} // namespace plomvex

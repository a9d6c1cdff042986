#pragma once

#include <QRgb>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>

namespace plomvex::test {

// A video source on a PipeWire daemon, as a compositor's screen share is: BGRx pictures
// of a known pattern, rows padded past their pixels. Pixel (x, y) holds blue 16x + 1,
// green 16y + 2 and, as red, the number of the frame (counted from 1, held at 255), so a
// reader can tell a later frame from an earlier one.
class TestPictureSource {
public:
    static constexpr int kWidth = 6;
    static constexpr int kHeight = 4;
    static constexpr int kStride = kWidth * 4 + 8;
    static constexpr unsigned char kPadding = 0xEE;

    static QRgb expectedPixel(int x, int y, int frame) { return qRgb(std::min(frame, 255), 16 * y + 2, 16 * x + 1); }

    // Connects to the daemon behind `remoteFD` (taken over); false when it cannot.
    bool start(int remoteFD)
    {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("test-picture-source", nullptr);
        if (!loop_)
            return false;
        context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
        if (!context_ || pw_thread_loop_start(loop_) < 0)
            return false;
        pw_thread_loop_lock(loop_);
        core_ = pw_context_connect_fd(context_, remoteFD, nullptr, 0);
        if (core_)
            stream_ = pw_stream_new(core_, "test-picture-source",
                                    pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_NODE_NAME,
                                                      "plomvex-test-picture-source", nullptr));
        int connected = -1;
        if (stream_) {
            events_.version = PW_VERSION_STREAM_EVENTS;
            events_.state_changed = &TestPictureSource::onStateChanged;
            events_.param_changed = &TestPictureSource::onParamChanged;
            events_.process = &TestPictureSource::onProcess;
            pw_stream_add_listener(stream_, &listener_, &events_, this);
            uint8_t buffer[512];
            spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
            const spa_rectangle size = SPA_RECTANGLE(kWidth, kHeight);
            const spa_fraction rate = SPA_FRACTION(30, 1);
            const spa_pod* params[1];
            params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
                &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
                SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                SPA_FORMAT_VIDEO_format, SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size,
                SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
            connected = pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, PW_STREAM_FLAG_MAP_BUFFERS,
                                          params, 1);
        }
        pw_thread_loop_unlock(loop_);
        return connected == 0;
    }

    // The source's node, once the daemon made it.
    std::optional<std::uint32_t> nodeID() const
    {
        const std::uint32_t id = node_.load();
        return id == PW_ID_ANY ? std::nullopt : std::optional<std::uint32_t>(id);
    }
    int framesSent() const { return frames_.load(); }

    ~TestPictureSource()
    {
        if (loop_)
            pw_thread_loop_stop(loop_);
        if (stream_)
            pw_stream_destroy(stream_);
        if (core_)
            pw_core_disconnect(core_);
        if (context_)
            pw_context_destroy(context_);
        if (loop_)
            pw_thread_loop_destroy(loop_);
    }

private:
    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*)
    {
        auto* self = static_cast<TestPictureSource*>(data);
        if (state == PW_STREAM_STATE_PAUSED || state == PW_STREAM_STATE_STREAMING)
            self->node_ = pw_stream_get_node_id(self->stream_);
    }

    static void onParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<TestPictureSource*>(data);
        if (!param || id != SPA_PARAM_Format)
            return;
        uint8_t buffer[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        const spa_pod* params[1];
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
            SPA_POD_Int(kStride * kHeight), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(kStride),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)));
        pw_stream_update_params(self->stream_, params, 1);
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<TestPictureSource*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream_);
        if (!buffer)
            return;
        spa_data& plane = buffer->buffer->datas[0];
        if (plane.data && plane.maxsize >= std::uint32_t(kStride * kHeight)) {
            const int frame = self->frames_.load() + 1;
            auto* bytes = static_cast<unsigned char*>(plane.data);
            std::memset(bytes, kPadding, std::size_t(kStride * kHeight));
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    unsigned char* pixel = bytes + y * kStride + x * 4;
                    pixel[0] = static_cast<unsigned char>(16 * x + 1);
                    pixel[1] = static_cast<unsigned char>(16 * y + 2);
                    pixel[2] = static_cast<unsigned char>(std::min(frame, 255));
                    pixel[3] = 0; // padding a compositor leaves at zero
                }
            }
            plane.chunk->offset = 0;
            plane.chunk->size = std::uint32_t(kStride * kHeight);
            plane.chunk->stride = kStride;
            self->frames_ = frame;
        }
        pw_stream_queue_buffer(self->stream_, buffer);
    }

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook listener_ {};
    pw_stream_events events_ {};
    std::atomic<std::uint32_t> node_ = PW_ID_ANY;
    std::atomic<int> frames_ = 0;
};

} // namespace plomvex::test

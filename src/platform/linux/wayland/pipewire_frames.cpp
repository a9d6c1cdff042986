#include "platform/linux/wayland/pipewire_frames.h"

#include <QMetaObject>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace plomvex {

namespace {

const QString kNoStream = QStringLiteral("The shared screen is not connected.");
const QString kNoFrame = QStringLiteral("The shared screen sent no picture.");

void initialisePipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

} // namespace

QImage imageFromVideoBuffer(std::uint32_t spaVideoFormat, QSize size, int stride, const void* data,
                            std::size_t available)
{
    QImage::Format layout = QImage::Format_Invalid;
    switch (spaVideoFormat) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
        layout = QImage::Format_ARGB32; // B, G, R, A in memory on a little-endian machine
        break;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
        layout = QImage::Format_RGBA8888;
        break;
    default:
        return QImage();
    }
    if (!data || size.width() <= 0 || size.height() <= 0 || stride < size.width() * 4)
        return QImage();
    const std::size_t needed = std::size_t(stride) * std::size_t(size.height() - 1) + std::size_t(size.width()) * 4;
    if (available < needed)
        return QImage();
    // Read as non-premultiplied, the fourth byte only becomes the alpha the conversion
    // then drops: the result is a copy, opaque, whatever the fourth byte held.
    const QImage view(static_cast<const uchar*>(data), size.width(), size.height(), stride, layout);
    return view.convertToFormat(QImage::Format_RGB32);
}

struct PipeWireFrames::Stream {
    PipeWireFrames* owner = nullptr;
    quint64 generation = 0;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    pw_registry* registry = nullptr;
    std::uint32_t source = PW_ID_ANY; // the node read
    spa_hook coreListener {};
    spa_hook streamListener {};
    spa_hook registryListener {};
    pw_core_events coreEvents {};
    pw_stream_events streamEvents {};
    pw_registry_events registryEvents {};
    spa_video_info_raw format {}; // loop thread
    std::atomic<bool> failed = false;
    std::atomic<bool> wanted = false;

    ~Stream()
    {
        if (loop)
            pw_thread_loop_stop(loop);
        if (stream)
            pw_stream_destroy(stream);
        if (registry)
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        if (core)
            pw_core_disconnect(core);
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_thread_loop_destroy(loop);
    }

    void post(Outcome<QImage> frame)
    {
        QMetaObject::invokeMethod(
            owner,
            [owner = owner, generation = generation, frame = std::move(frame)]() mutable {
                if (owner->stream_ && owner->stream_->generation == generation)
                    owner->deliver(owner->pending_, std::move(frame));
            },
            Qt::QueuedConnection);
    }

    void setActive(bool active)
    {
        pw_thread_loop_lock(loop);
        pw_stream_set_active(stream, active);
        pw_thread_loop_unlock(loop);
    }

    static void onCoreError(void* data, uint32_t id, int, int, const char*)
    {
        auto* self = static_cast<Stream*>(data);
        if (id == PW_ID_CORE && !self->failed.exchange(true))
            self->post(Outcome<QImage>::failure(kNoStream));
    }

    // A stream is not told when the node it reads goes away (it rests unlinked, and a
    // request would end in the last picture, stale for good): the registry tells.
    static void onGlobalRemoved(void* data, uint32_t id)
    {
        auto* self = static_cast<Stream*>(data);
        if (id == self->source && !self->failed.exchange(true))
            self->post(Outcome<QImage>::failure(kNoStream));
    }

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char*)
    {
        auto* self = static_cast<Stream*>(data);
        if ((state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) && !self->failed.exchange(true))
            self->post(Outcome<QImage>::failure(kNoStream));
    }

    static void onParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<Stream*>(data);
        if (!param || id != SPA_PARAM_Format)
            return;
        uint32_t mediaType = 0;
        uint32_t mediaSubtype = 0;
        if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video
            || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
            return;
        spa_video_info_raw format {};
        if (spa_format_video_raw_parse(param, &format) < 0)
            return;
        self->format = format;
        // Memory the program can read: no DMA-BUF, which would need the GPU to read back.
        uint8_t buffer[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        const spa_pod* params[1];
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
            SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
        pw_stream_update_params(self->stream, params, 1);
    }

    static void onProcess(void* data)
    {
        auto* self = static_cast<Stream*>(data);
        // Only the newest buffer counts; older ones go straight back.
        pw_buffer* newest = nullptr;
        while (pw_buffer* next = pw_stream_dequeue_buffer(self->stream)) {
            if (newest)
                pw_stream_queue_buffer(self->stream, newest);
            newest = next;
        }
        if (!newest)
            return;
        if (self->wanted.load()) {
            const spa_buffer* buffer = newest->buffer;
            if (buffer->n_datas > 0 && buffer->datas[0].data && buffer->datas[0].chunk
                && !(buffer->datas[0].chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) {
                const spa_data& plane = buffer->datas[0];
                const std::size_t offset = std::min<std::size_t>(plane.chunk->offset, plane.maxsize);
                const int stride = plane.chunk->stride > 0 ? plane.chunk->stride : int(self->format.size.width * 4);
                QImage image = imageFromVideoBuffer(
                    self->format.format, QSize(int(self->format.size.width), int(self->format.size.height)), stride,
                    static_cast<const uchar*>(plane.data) + offset, plane.maxsize - offset);
                if (!image.isNull() && self->wanted.exchange(false))
                    self->post(std::move(image));
            }
        }
        pw_stream_queue_buffer(self->stream, newest);
    }
};

PipeWireFrames::PipeWireFrames(QObject* parent) : QObject(parent) {}

PipeWireFrames::~PipeWireFrames()
{
    stream_.reset();
}

bool PipeWireFrames::open(int remoteFD, std::uint32_t nodeID)
{
    close();
    initialisePipeWire();
    static quint64 generations = 0;
    auto stream = std::make_unique<Stream>();
    stream->owner = this;
    stream->generation = ++generations;
    stream->loop = pw_thread_loop_new("plomvex-screen", nullptr);
    if (!stream->loop)
        return false;
    stream->context = pw_context_new(pw_thread_loop_get_loop(stream->loop), nullptr, 0);
    if (!stream->context)
        return false;
    const int fd = fcntl(remoteFD, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return false;
    pw_thread_loop_lock(stream->loop);
    if (pw_thread_loop_start(stream->loop) < 0) {
        pw_thread_loop_unlock(stream->loop);
        ::close(fd);
        return false;
    }
    stream->core = pw_context_connect_fd(stream->context, fd, nullptr, 0); // owns fd from here on
    bool connected = false;
    if (stream->core) {
        stream->coreEvents.version = PW_VERSION_CORE_EVENTS;
        stream->coreEvents.error = &Stream::onCoreError;
        pw_core_add_listener(stream->core, &stream->coreListener, &stream->coreEvents, stream.get());
        stream->source = nodeID;
        stream->registry = pw_core_get_registry(stream->core, PW_VERSION_REGISTRY, 0);
        if (stream->registry) {
            stream->registryEvents.version = PW_VERSION_REGISTRY_EVENTS;
            stream->registryEvents.global_remove = &Stream::onGlobalRemoved;
            pw_registry_add_listener(stream->registry, &stream->registryListener, &stream->registryEvents,
                                     stream.get());
        }
        stream->stream = pw_stream_new(stream->core, "PLOMVEX screen check",
                                       pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                         PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    }
    if (stream->stream) {
        stream->streamEvents.version = PW_VERSION_STREAM_EVENTS;
        stream->streamEvents.state_changed = &Stream::onStateChanged;
        stream->streamEvents.param_changed = &Stream::onParamChanged;
        stream->streamEvents.process = &Stream::onProcess;
        pw_stream_add_listener(stream->stream, &stream->streamListener, &stream->streamEvents, stream.get());

        uint8_t buffer[1024];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
        const spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080);
        const spa_rectangle smallest = SPA_RECTANGLE(1, 1);
        const spa_rectangle largest = SPA_RECTANGLE(16384, 16384);
        const spa_fraction defaultRate = SPA_FRACTION(30, 1);
        const spa_fraction slowest = SPA_FRACTION(0, 1);
        const spa_fraction fastest = SPA_FRACTION(1000, 1);
        const spa_pod* params[1];
        params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat,
            SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
            SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format, SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                                                            SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_BGRA,
                                                            SPA_VIDEO_FORMAT_RGBA),
            SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &smallest, &largest),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &slowest, &fastest)));
        // Inactive until a frame is asked for: the compositor sends nothing meanwhile.
        connected = pw_stream_connect(stream->stream, PW_DIRECTION_INPUT, nodeID,
                                      pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS
                                                      | PW_STREAM_FLAG_INACTIVE),
                                      params, 1)
            == 0;
    }
    pw_thread_loop_unlock(stream->loop);
    if (!connected)
        return false;
    stream_ = std::move(stream);
    return true;
}

void PipeWireFrames::close()
{
    stream_.reset();
    if (pending_)
        deliver(pending_, Outcome<QImage>::failure(kNoStream));
}

bool PipeWireFrames::isOpen() const
{
    return stream_ && !stream_->failed.load();
}

void PipeWireFrames::requestFrame(int timeoutMs, FrameDone done)
{
    if (!isOpen()) {
        done(Outcome<QImage>::failure(kNoStream));
        return;
    }
    if (pending_) {
        // One frame answers everyone who waits for it.
        done_ = [first = std::move(done_), second = std::move(done)](Outcome<QImage> frame) {
            first(frame);
            second(std::move(frame));
        };
        return;
    }
    pending_ = ++requests_;
    done_ = std::move(done);
    stream_->wanted = true;
    stream_->setActive(true);
    timeout_ = delays_.schedule(timeoutMs / 1000.0, [this, request = pending_] {
        if (pending_ == request)
            deliver(request, Outcome<QImage>::failure(kNoFrame));
    });
}

void PipeWireFrames::deliver(quint64 request, Outcome<QImage> frame)
{
    if (!request || request != pending_)
        return;
    pending_ = 0;
    delays_.cancel(timeout_);
    if (stream_) {
        stream_->wanted = false;
        if (!stream_->failed.load())
            stream_->setActive(false);
    }
    if (frame.ok())
        last_ = frame.value();
    else if (!last_.isNull() && isOpen())
        frame = Outcome<QImage>(last_); // a still screen sends nothing new: its last picture stands
    FrameDone done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(std::move(frame));
}

} // namespace plomvex

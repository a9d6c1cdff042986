#pragma once

#include "platform/screen_capture.h"

#include <QHash>
#include <QList>

namespace plomvex {

// A scripted screen: permission, content, window order and one scripted answer per
// captured window or display. Captures are held until `finishCaptures()`, so a test
// can stop or replace a check while its capture is out, and every request is recorded.
class FakeScreenCapture final : public ScreenCapture {
public:
    struct Request {
        CaptureFilter filter;
        StreamConfiguration configuration;
        QUuid token;
    };

    bool allowed = true;
    Outcome<ShareableContent> content = ShareableContent{};
    WindowOrder order;
    QList<OnScreenWindowEntry> windows;
    // Answers by window id (window filters) or display id (display filters).
    QHash<quint32, Outcome<QImage>> windowImages;
    QHash<quint32, Outcome<QImage>> displayImages;
    QList<Request> requests;

    bool screenCaptureAllowed() override { return allowed; }
    Outcome<ShareableContent> shareableContent() override { return content; }
    WindowOrder onScreenWindowList() override { return order; }
    QList<OnScreenWindowEntry> onScreenWindows() override { return windows; }
    void captureImage(const CaptureFilter& filter, const StreamConfiguration& configuration, QUuid token,
                      CaptureDone done) override
    {
        requests.append({filter, configuration, token});
        pending_.append({filter, token, std::move(done)});
    }

    int pendingCaptures() const { return int(pending_.size()); }
    // Answers every capture asked for so far, in order.
    void finishCaptures()
    {
        const QList<Pending> answering = std::exchange(pending_, {});
        for (const Pending& capture : answering)
            capture.done(capture.token, answerFor(capture.filter));
    }

private:
    struct Pending {
        CaptureFilter filter;
        QUuid token;
        CaptureDone done;
    };

    Outcome<QImage> answerFor(const CaptureFilter& filter) const
    {
        const auto& images = filter.kind == CaptureFilter::Kind::window ? windowImages : displayImages;
        const quint32 key = filter.kind == CaptureFilter::Kind::window ? filter.windowID : filter.displayID;
        if (const auto found = images.constFind(key); found != images.constEnd())
            return *found;
        return Outcome<QImage>::failure(QStringLiteral("No scripted image."));
    }

    QList<Pending> pending_;
};

} // namespace plomvex

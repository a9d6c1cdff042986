#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace plomvex {

// Folds a burst of redraw requests into one redraw on the next turn of the event loop,
// so that a page is never rebuilt from inside a click on one of its own controls and
// several changes published together cost one rebuild. The redraw runs only while
// `owner` lives; the coalescer is meant to be a member of it.
class RenderCoalescer {
public:
    RenderCoalescer(QObject* owner, std::function<void()> render) : owner_(owner), render_(std::move(render)) {}
    RenderCoalescer(const RenderCoalescer&) = delete;
    RenderCoalescer& operator=(const RenderCoalescer&) = delete;

    void schedule()
    {
        if (queued_)
            return;
        queued_ = true;
        QTimer::singleShot(0, owner_, [this] {
            queued_ = false;
            render_();
        });
    }

private:
    QObject* owner_;
    std::function<void()> render_;
    bool queued_ = false;
};

} // namespace plomvex

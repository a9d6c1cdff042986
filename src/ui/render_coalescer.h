#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace plomvex {

// True while `widget` has been put away: hidden on purpose (a page of the dashboard
// that is not selected) or inside a window that was closed. A widget that was never
// shown is not put away, so a view made off screen still follows its source.
inline bool isPutAway(const QWidget* widget)
{
    if (widget->isVisible())
        return false;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
    }
    return false;
}

// Folds a burst of update requests into one update on the next turn of the event loop,
// so that a view is never changed from inside a click on one of its own controls and
// several changes published together cost one update. While the owner widget is put
// away (see `isPutAway`) the update waits until it is shown again, so hidden pages
// cost nothing. The update runs only while `owner` lives; the coalescer is meant to be
// a member of it.
class RenderCoalescer {
public:
    RenderCoalescer(QObject* owner, std::function<void()> render) : owner_(owner), render_(std::move(render)) {}
    RenderCoalescer(const RenderCoalescer&) = delete;
    RenderCoalescer& operator=(const RenderCoalescer&) = delete;

    void schedule()
    {
        if (queued_)
            return;
        if (auto* widget = qobject_cast<QWidget*>(owner_); widget && isPutAway(widget)) {
            waitForShow(widget);
            return;
        }
        queued_ = true;
        QTimer::singleShot(0, owner_, [this] {
            queued_ = false;
            render_();
        });
    }

private:
    // Runs the update when the owner (or the window holding it) is shown again.
    class ShowWatch : public QObject {
    public:
        ShowWatch(RenderCoalescer& coalescer, QWidget* widget) : QObject(widget), coalescer_(coalescer) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show && pending) {
                pending = false;
                coalescer_.schedule();
            }
            return false;
        }
        bool pending = false;

    private:
        RenderCoalescer& coalescer_;
    };

    void waitForShow(QWidget* widget)
    {
        if (!watch_) {
            watch_ = new ShowWatch(*this, widget);
            widget->installEventFilter(watch_);
        }
        watch_->pending = true;
    }

    QObject* owner_;
    std::function<void()> render_;
    bool queued_ = false;
    ShowWatch* watch_ = nullptr; // owned by the widget
};

} // namespace plomvex

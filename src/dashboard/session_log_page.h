#pragma once

#include "dashboard/render_coalescer.h"

#include <QWidget>

namespace plomvex {

class Tracker;
namespace Dashboard {
struct PageContext;
}

// The "Session log" page: every clocked session, the running one first. It changes
// nothing and redraws whenever the Tracker publishes a change.
class SessionLogPage : public QWidget {
    Q_OBJECT

public:
    explicit SessionLogPage(Tracker& tracker, QWidget* parent = nullptr);

private:
    void scheduleRender() { rendering_.schedule(); }
    void render();

    Tracker& tracker_;
    QWidget* card_ = nullptr;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

QWidget* makeSessionLogPage(const Dashboard::PageContext& context);

} // namespace plomvex

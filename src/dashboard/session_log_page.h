#pragma once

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
    void scheduleRender();
    void render();

    Tracker& tracker_;
    QWidget* card_ = nullptr;
    bool renderQueued_ = false;
};

QWidget* makeSessionLogPage(const Dashboard::PageContext& context);

} // namespace plomvex

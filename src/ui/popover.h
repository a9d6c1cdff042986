#pragma once

#include <QFrame>

#include <functional>

namespace plomvex::Dashboard {

// A popover below a button; closing it by clicking outside calls `closed`.
class Popover : public QFrame {
public:
    explicit Popover(QWidget* parent);
    std::function<void()> closed;
    void showBelow(QWidget* anchor);

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace plomvex::Dashboard

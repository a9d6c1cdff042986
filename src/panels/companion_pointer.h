#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace plomvex {

class DesktopSpace;

// A press, drag or release on a floating panel's handle, in desktop coordinates.
struct CompanionPointer {
    enum class Phase { began, moved, ended };
    Phase phase = Phase::began;
    QPointF point;        // began and moved: the pointer
    bool dragged = false; // ended: the press became a drag

    static CompanionPointer began(QPointF point) { return {Phase::began, point, false}; }
    static CompanionPointer moved(QPointF point) { return {Phase::moved, point, false}; }
    static CompanionPointer ended(bool dragged) { return {Phase::ended, {}, dragged}; }
};

// A press travels this far (Euclidean, in points) before it counts as a drag.
inline constexpr double kDragThreshold = 4;

// The part of the clock and the pet that takes the pointer: a press, drag and release
// move the panel through `onPointer`; a press released unmoved inside it is a click. The
// panel itself never moves with the pointer on its own: the owner moves it. With
// `showsHandle` a grip is drawn and the tooltip says what the handle does.
class CompanionPointerTarget : public QWidget {
public:
    CompanionPointerTarget(bool showsHandle, QWidget* parent = nullptr);

    void setOnPointer(std::function<void(const CompanionPointer&)> onPointer) { onPointer_ = std::move(onPointer); }
    void setOnClick(std::function<void()> onClick) { onClick_ = std::move(onClick); }
    void setShowsHandle(bool showsHandle);
    bool showsHandle() const { return showsHandle_; }
    // Accessible title and value.
    void setTitle(const QString& title);
    void setValue(const QString& value);

    // The pointer in desktop coordinates, for a global Qt position (tests press through these).
    void press(const QPointF& desktopPoint);
    void drag(const QPointF& desktopPoint);
    void release(bool insideBounds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF desktopPoint(const QPointF& globalQt) const;

    bool showsHandle_;
    std::function<void(const CompanionPointer&)> onPointer_;
    std::function<void()> onClick_;
    std::optional<QPointF> downLocation_;
    bool didDrag_ = false;
};

} // namespace plomvex

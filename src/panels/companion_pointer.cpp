#include "panels/companion_pointer.h"

#include "ui/symbols.h"
#include "panels/panel_window.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace plomvex {

CompanionPointerTarget::CompanionPointerTarget(bool showsHandle, QWidget* parent)
    : QWidget(parent), showsHandle_(!showsHandle)
{
    setCursor(Qt::OpenHandCursor);
    setAccessibleDescription(QStringLiteral("Click to open or close controls. Drag to move the floating panel."));
    setShowsHandle(showsHandle);
}

void CompanionPointerTarget::setShowsHandle(bool showsHandle)
{
    if (showsHandle == showsHandle_)
        return;
    showsHandle_ = showsHandle;
    setToolTip(showsHandle ? QStringLiteral("Click for controls. Drag to move.") : QString());
    update();
}

void CompanionPointerTarget::setTitle(const QString& title)
{
    setAccessibleName(title);
}

void CompanionPointerTarget::setValue(const QString& value)
{
    // The value is spoken after the title; Qt widgets carry it in the description's place.
    setWhatsThis(value);
}

QPointF CompanionPointerTarget::desktopPoint(const QPointF& globalQt) const
{
    return currentDesktopLayout().space.fromQt(globalQt);
}

void CompanionPointerTarget::press(const QPointF& desktopPoint)
{
    downLocation_ = desktopPoint;
    didDrag_ = false;
    if (onPointer_)
        onPointer_(CompanionPointer::began(desktopPoint));
}

void CompanionPointerTarget::drag(const QPointF& desktopPoint)
{
    if (!downLocation_)
        return;
    const QPointF travel = desktopPoint - *downLocation_;
    if (!didDrag_ && std::hypot(travel.x(), travel.y()) < kDragThreshold)
        return;
    didDrag_ = true;
    if (onPointer_)
        onPointer_(CompanionPointer::moved(desktopPoint));
}

void CompanionPointerTarget::release(bool insideBounds)
{
    if (!downLocation_)
        return;
    downLocation_.reset();
    const bool dragged = didDrag_;
    // Reset first: the callbacks may hide or rebuild the panel.
    didDrag_ = false;
    if (onPointer_)
        onPointer_(CompanionPointer::ended(dragged));
    if (!dragged && insideBounds && onClick_)
        onClick_();
}

void CompanionPointerTarget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !window()) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(desktopPoint(event->globalPosition()));
    event->accept();
}

void CompanionPointerTarget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    drag(desktopPoint(event->globalPosition()));
    event->accept();
}

void CompanionPointerTarget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    release(rect().contains(event->position().toPoint()));
    event->accept();
}

void CompanionPointerTarget::paintEvent(QPaintEvent*)
{
    if (!showsHandle_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = 14;
    paintSymbol(painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side),
                QStringLiteral("line.3.horizontal"), QColor::fromRgbF(1, 1, 1, 0.82), 0.86);
}

} // namespace plomvex

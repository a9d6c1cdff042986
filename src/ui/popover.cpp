#include "ui/popover.h"

#include "ui/palette.h"
#include "ui/style_panel.h"

#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace plomvex {

namespace {

constexpr int kPopoverGap = 6;

} // namespace

Popover::Popover(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void Popover::showBelow(QWidget* anchor)
{
    adjustSize();
    QPoint origin = anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height() + kPopoverGap));
    if (const QScreen* screen = anchor->screen()) {
        // Within the anchor's window where it fits there (a control near the window's edge
        // would otherwise hang it past that edge), and within the screen always.
        QRect area = screen->availableGeometry();
        const QWidget* window = anchor->window();
        const QRect inWindow = QRect(window->mapToGlobal(QPoint()), window->size()) & area;
        if (inWindow.width() >= width())
            area = inWindow;
        origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.left() + area.width() - width())));
    }
    move(origin);
    show();
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (closed)
        closed();
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedCard(painter, QRectF(rect()), kCardRadius, Palette::canvas(), Palette::line());
}

void Popover::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Without a compositor the translucent corners would show black: the window itself
    // takes the rounded shape, and the card fills it opaquely.
    setMask(roundedShape(rect(), kCardRadius));
}

} // namespace plomvex

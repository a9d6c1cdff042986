#include "panels/panel_window.h"

#include "platform/panel_windows.h"
#include "ui/control_style.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace plomvex {

std::optional<size_t> DesktopLayout::indexOf(const QScreen* screen) const
{
    for (size_t i = 0; i < qtScreens.size(); ++i) {
        if (qtScreens[i] == screen)
            return i;
    }
    return std::nullopt;
}

namespace {

std::function<std::optional<QPoint>()>& pointerReader()
{
    static std::function<std::optional<QPoint>()> reader;
    return reader;
}

QPointF pointerOnDesktop()
{
    if (pointerReader() && qGuiApp->devicePixelRatio() == 1) {
        if (const std::optional<QPoint> point = pointerReader()())
            return QPointF(*point);
    }
    return QPointF(QCursor::pos());
}

} // namespace

void setDesktopPointerReader(std::function<std::optional<QPoint>()> reader)
{
    pointerReader() = std::move(reader);
}

DesktopLayout currentDesktopLayout()
{
    DesktopLayout layout;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return layout;
    layout.space = DesktopSpace(primary->geometry());
    layout.qtScreens.push_back(primary);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            layout.qtScreens.push_back(screen);
    }
    for (QScreen* screen : layout.qtScreens)
        layout.screens.push_back({layout.space.fromQt(screen->geometry()), layout.space.fromQt(screen->availableGeometry())});
    layout.pointer = layout.space.fromQt(pointerOnDesktop() + QPointF(0.5, 0.5));
    return layout;
}

QPointF currentPointer()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    return DesktopSpace(primary->geometry()).fromQt(pointerOnDesktop() + QPointF(0.5, 0.5));
}

PanelWindow::PanelWindow(const PanelLook& look, PanelWindows* windows, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint
                          | (look.belowOthers ? Qt::WindowStaysOnBottomHint : Qt::WindowStaysOnTopHint)),
      windows_(windows),
      shadow_(look.shadow),
      belowOthers_(look.belowOthers),
      translucent_(windows && windows->compositing()),
      settledShape_(new QTimer(this))
{
    setWindowTitle(look.title);
    setAccessibleName(look.title);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content never sizes its panel: only the placement code sets frames.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    resize(look.size.toSize());
    settledShape_->setSingleShot(true);
    settledShape_->setInterval(0);
    connect(settledShape_, &QTimer::timeout, this, [this] {
        if (isVisible())
            updateMask();
    });
    // Closed until its owner first shows it: views inside that wait for their window to
    // come on screen do no work for a panel that was never opened.
    hide();
}

void PanelWindow::setContent(QWidget* content)
{
    content_ = content;
    layout()->addWidget(content);
}

QRect PanelWindow::windowGeometry() const
{
    return unheardPlace_ ? QRect(*unheardPlace_, size()) : geometry();
}

QRectF PanelWindow::desktopFrame(const DesktopSpace& space) const
{
    return space.fromQt(QRectF(windowGeometry()));
}

void PanelWindow::setDesktopFrame(const QRectF& frame, const DesktopSpace& space)
{
    settleMoves();
    setGeometry(space.toWindow(frame));
}

void PanelWindow::moveDesktopOrigin(const QPointF& origin, const DesktopSpace& space)
{
    const QRect target = space.toWindow(QRectF(origin, desktopFrame(space).size()));
    if (target.topLeft() == windowGeometry().topLeft())
        return;
    if (windows_ && isVisible() && devicePixelRatio() == 1) {
        // Unheard before the first move is sent, so the toolkit hears none of the run.
        const bool unheard = unheardPlace_ || windows_->ignoreMoves(winId());
        if (windows_->moveWindow(winId(), target.topLeft())) {
            if (unheard)
                unheardPlace_ = target.topLeft();
            return;
        }
        if (unheard && !unheardPlace_)
            windows_->heedMoves(winId());
    }
    settleMoves();
    setGeometry(target);
}

void PanelWindow::settleMoves()
{
    if (!unheardPlace_)
        return;
    const QPoint place = *unheardPlace_;
    unheardPlace_.reset();
    windows_->heedMoves(winId());
    // Asked of the window manager like any move (the window is already there), so the
    // toolkit's geometry, screen and frame margins catch up from its answer.
    if (geometry().topLeft() != place)
        move(place);
}

void PanelWindow::setVisible(bool visible)
{
    if (!visible)
        settleMoves();
    QWidget::setVisible(visible);
}

void PanelWindow::applyFrame(const QRectF& frame, const DesktopSpace& space)
{
    if (frameNeedsApplying(desktopFrame(space), frame))
        setDesktopFrame(frame, space);
    if (!isVisible())
        orderFront();
}

void PanelWindow::orderFront()
{
    if (isVisible())
        return;
    // The window manager forgets a withdrawn window's state, so it is marked before every showing.
    if (windows_ && belowOthers_)
        windows_->keepBelowEverywhere(quintptr(winId()));
    else if (windows_)
        windows_->keepAboveEverywhere(quintptr(winId()));
    show();
    if (!belowOthers_)
        raise();
}

void PanelWindow::makeKey()
{
    activateWindow();
}

void PanelWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!isVisible())
        return; // cut when it shows
    updateMask();
    // What the content does in the same turn (a stage's controls shown) is in the next cut.
    settledShape_->start();
}

void PanelWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Before the window is mapped, so it never shows uncut.
    updateMask();
    settledShape_->start();
    if (!translucent_)
        qApp->installEventFilter(this);
}

void PanelWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    qApp->removeEventFilter(this);
}

bool PanelWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
        break;
    default:
        return false;
    }
    // Once the event has done its work: the cut waits for the turn to end.
    if (watched->isWidgetType() && ControlStyle::shownInWindow(static_cast<QWidget*>(watched)) == this)
        settledShape_->start();
    return false;
}

void PanelWindow::setOutline(const QRegion& outline)
{
    outline_ = outline;
    updateMask();
}

void PanelWindow::reshape()
{
    if (isVisible())
        updateMask();
}

PanelWindow* PanelWindow::cutPanelOf(const QWidget* widget)
{
    auto* panel = widget ? dynamic_cast<PanelWindow*>(widget->window()) : nullptr;
    return panel && !panel->translucent_ ? panel : nullptr;
}

QRegion paintedShape(const QImage& drawing)
{
    // Half opaque: the glass (drawn at 0.9) and the figures' bodies are in, the soft
    // shadows under them (at most 0.45) are out.
    constexpr int kPaintedAlpha = 128;
    const QImage argb = drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage mono(argb.size(), QImage::Format_MonoLSB);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    mono.fill(0);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* bits = mono.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) >= kPaintedAlpha)
                bits[x >> 3] |= uchar(1 << (x & 7));
        }
    }
    return QRegion(QBitmap::fromImage(mono));
}

QRegion PanelWindow::drawnShape()
{
    // The panel's own layouts only, parents before children, so the drawing is the one
    // about to go on screen.
    if (layout())
        layout()->activate();
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->layout() && child->isVisibleTo(this))
            child->layout()->activate();
    }
    QImage drawing(size(), QImage::Format_ARGB32_Premultiplied);
    if (drawing.isNull())
        return {};
    drawing.fill(Qt::transparent);
    // The children without the window's own background, which is the opaque box to leave
    // out; each on its own, since the window's drawing would be clipped to its present cut.
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && child->isVisibleTo(this))
            child->render(&drawing, child->pos(), QRegion(), QWidget::DrawChildren);
    }
    return paintedShape(drawing);
}

void PanelWindow::updateMask()
{
    // Drawing the content sends the resizes it had pending, which would ask for a cut again.
    if (translucent_ || shaping_)
        return;
    shaping_ = true;
    QRegion shape = outline_.isEmpty() ? drawnShape() : outline_;
    shaping_ = false;
    // An empty mask would show the whole window: a panel that draws nothing shows nothing.
    if (shape.isEmpty())
        shape = QRegion(-1, -1, 1, 1);
    if (mask() != shape) {
        setMask(shape);
        // What the cut now takes in may have been painted while it lay outside, where the
        // window server dropped it (a focus ring's margin).
        update();
    }
}

} // namespace plomvex

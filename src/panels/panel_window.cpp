#include "panels/panel_window.h"

#include "platform/panel_windows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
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
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      windows_(windows),
      radius_(look.radius),
      shadow_(look.shadow),
      translucent_(windows && windows->compositing())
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
    if (windows_)
        windows_->keepAboveEverywhere(quintptr(winId()));
    show();
    raise();
}

void PanelWindow::makeKey()
{
    activateWindow();
}

void PanelWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void PanelWindow::setOutline(const QRegion& outline)
{
    outline_ = outline;
    updateMask();
}

void PanelWindow::updateMask()
{
    if (translucent_)
        return;
    if (!outline_.isEmpty()) {
        setMask(outline_);
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

} // namespace plomvex

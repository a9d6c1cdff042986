#include "panels/panel_window.h"

#include "platform/panel_windows.h"
#include "ui/control_style.h"
#include "ui/made_windows.h"
#include "ui/style_panel.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <optional>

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
      takesKeyboard_(look.takesKeyboard),
      translucent_(windows && windows->compositing()),
      settledShape_(new QTimer(this))
{
    setWindowTitle(look.title);
    setAccessibleName(look.title);
    setAttribute(Qt::WA_ShowWithoutActivating);
    applyMode();
    applyFraming();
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
    if (windows)
        connect(windows, &PanelWindows::compositingChanged, this, &PanelWindow::followCompositing);
    // Closed until its owner first shows it: views inside that wait for their window to
    // come on screen do no work for a panel that was never opened.
    hide();
    tellWindowMade(this, MadeWindow::panel);
}

void PanelWindow::applyMode()
{
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    // Translucency turned on also turns off the window's fill, which a cut window draws.
    setAttribute(Qt::WA_NoSystemBackground, translucent_);
    setSolidGlass(this, !translucent_);
    if (translucent_) {
        clearMask();
        underlay_ = QImage();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
}

void PanelWindow::applyFraming()
{
    // A compositing manager draws a shadow under a framed window's whole rectangle: a grey
    // box round a see-through panel's drawing. Above the others, such a panel is not framed
    // (it is raised each time it shows) unless it takes the keyboard, which the window
    // manager gives only to the windows it frames; one kept below is the desktop's kind of
    // window, which compositors draw no shadow for.
    if (!belowOthers_)
        setWindowFlag(Qt::X11BypassWindowManagerHint, translucent_ && !takesKeyboard_);
}

void PanelWindow::followCompositing()
{
    const bool translucent = windows_->compositing();
    if (translucent == translucent_)
        return;
    const bool shown = isVisible();
    const bool active = shown && isActiveWindow();
    if (shown)
        hide();
    translucent_ = translucent;
    applyMode();
    // X11 gives a window its visual, with or without an alpha channel, once, when it is
    // made: the window is made again for the new mode as it next shows.
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
    inputShape_ = QRegion();
    // Changed flags make a created window again at once, with the attributes it had.
    applyFraming();
    if (modeChanged_)
        modeChanged_(translucent_);
    if (!shown)
        return;
    remadeActive_ = active;
    if (translucent_) {
        // A window made now would start from the picture on screen, the old window in it, which
        // the window manager's frame keeps under the new window's clear pixels: it shows
        // once the compositor has drawn the desktop without the old one.
        delays_.cancel(showRemade_);
        showRemade_ = delays_.schedule(kCompositorSettleMs / 1000.0, [this] {
            showRemade_ = 0;
            showRemade();
        });
        return;
    }
    showRemade();
}

void PanelWindow::showRemade()
{
    orderFront();
    if (remadeActive_)
        makeKey();
}

void PanelWindow::setBelowOthers(bool below)
{
    if (below == belowOthers_)
        return;
    belowOthers_ = below;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnBottomHint, below);
    setWindowFlag(Qt::WindowStaysOnTopHint, !below);
    if (shown)
        orderFront();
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
    if (!visible) {
        settleMoves();
        // Put away by its owner meanwhile: it stays away.
        delays_.cancel(showRemade_);
        showRemade_ = 0;
    }
    QWidget::setVisible(visible);
    if (!visible && !underlay_.isNull()) {
        // Taken again as it shows.
        underlay_ = QImage();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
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
    // A panel made again for a compositor that just started waits for it to settle.
    if (isVisible() || showRemade_ != 0)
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
    case QEvent::Show:
    case QEvent::Hide:
        // A blended panel's content tells of no change of its shape (a section, a control
        // shown or hidden): the input shape is taken again as its parts come and go.
        if (translucent_)
            break;
        return false;
    default:
        return false;
    }
    if (!watched->isWidgetType() || ControlStyle::shownInWindow(static_cast<QWidget*>(watched)) != this)
        return false;
    // The window manager gives the keyboard to a window it frames when it is clicked; an
    // unframed one takes it itself, so Tab and Escape reach a popup clicked under a
    // compositor as they do without one.
    if (event->type() == QEvent::MouseButtonPress && (windowFlags() & Qt::X11BypassWindowManagerHint)
        && !isActiveWindow() && !testAttribute(Qt::WA_TransparentForMouseEvents))
        activateWindow();
    // Once the event has done its work: the cut waits for the turn to end.
    settledShape_->start();
    return false;
}

void PanelWindow::paintEvent(QPaintEvent* event)
{
    if (underlay_.isNull())
        return;
    // The content draws over its own colours, so its partly covered pixels blend with
    // themselves and keep their colour.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const QRect area = event->rect();
    painter.drawImage(area.topLeft(), underlay_, area);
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

QRegion cutToPaintedShape(QImage& drawing)
{
    // Three quarters opaque: the glass (solid in a cut window) and the figures' bodies are
    // in; the soft shadows, which stack to about half under a figure's edge, are out, and
    // so are the faint lines and rings (at most 0.65).
    constexpr int kPaintedAlpha = 191;
    if (drawing.format() != QImage::Format_ARGB32_Premultiplied)
        drawing.convertTo(QImage::Format_ARGB32_Premultiplied);
    QImage mono(drawing.size(), QImage::Format_MonoLSB);
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    mono.fill(0);
    // Neighbours are read as drawn, before any of them is turned to full strength.
    const QImage original = drawing;
    const int width = drawing.width();
    const int height = drawing.height();
    // The nearest solid pixel within two steps (a rim's tip lies two from the body).
    const auto opaqueBeside = [&](int x, int y) -> std::optional<QRgb> {
        for (int reach = 1; reach <= 2; ++reach) {
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (std::max(std::abs(dx), std::abs(dy)) != reach || nx < 0 || ny < 0 || nx >= width
                        || ny >= height)
                        continue;
                    const QRgb pixel = reinterpret_cast<const QRgb*>(original.constScanLine(ny))[nx];
                    if (qAlpha(pixel) == 255)
                        return pixel;
                }
            }
        }
        return std::nullopt;
    };
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(drawing.scanLine(y));
        uchar* bits = mono.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(line[x]);
            if (alpha < kPaintedAlpha)
                continue;
            bits[x >> 3] |= uchar(1 << (x & 7));
            if (alpha == 255)
                continue;
            // An edge's partly covered pixel shows over the drawing's own colour just inside
            // it, as it would over the drawing: a faint light rim drawn along an outline,
            // turned to full strength alone, would stand out as a light fringe.
            if (const std::optional<QRgb> inside = opaqueBeside(x, y)) {
                const auto over = [&](int own, int under) { return own + under * (255 - alpha) / 255; };
                line[x] = qRgba(over(qRed(line[x]), qRed(*inside)), over(qGreen(line[x]), qGreen(*inside)),
                                over(qBlue(line[x]), qBlue(*inside)), 255);
            } else {
                line[x] = qUnpremultiply(line[x]) | 0xff000000u;
            }
        }
    }
    return QRegion(QBitmap::fromImage(mono));
}

QRegion paintedShape(const QImage& drawing)
{
    QImage copy = drawing;
    return cutToPaintedShape(copy);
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
    if (drawing.isNull()) {
        underlay_ = QImage();
        return {};
    }
    drawing.fill(Qt::transparent);
    // The children without the window's own background, which is the opaque box to leave
    // out; each on its own, since the window's drawing would be clipped to its present cut.
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && child->isVisibleTo(this))
            child->render(&drawing, child->pos(), QRegion(), QWidget::DrawChildren);
    }
    const QRegion shape = cutToPaintedShape(drawing);
    underlay_ = std::move(drawing);
    return shape;
}

void PanelWindow::updateInputShape()
{
    if (!windows_ || !testAttribute(Qt::WA_WState_Created))
        return;
    shaping_ = true;
    QRegion shape;
    if (windowFlags() & Qt::WindowTransparentForInput) {
        // Empty, as the toolkit makes it: set here too for the window manager's frame.
        shape = QRegion(-1, -1, 1, 1);
    } else if (outline_.isEmpty()) {
        // Taken as a cut window would be, its glass solid, so the glass takes the pointer
        // wherever it shows; the drawing itself is not kept, a compositor blends the window.
        setSolidGlass(this, true);
        shape = drawnShape();
        setSolidGlass(this, false);
        underlay_ = QImage();
    } else {
        shape = outline_;
    }
    shaping_ = false;
    if (shape != inputShape_ && windows_->setInputShape(winId(), shape))
        inputShape_ = shape;
}

void PanelWindow::updateMask()
{
    // Drawing the content sends the resizes it had pending, which would ask for a cut again.
    if (shaping_)
        return;
    if (translucent_) {
        updateInputShape();
        return;
    }
    shaping_ = true;
    QRegion shape;
    if (outline_.isEmpty()) {
        shape = drawnShape();
    } else {
        shape = outline_;
        underlay_ = QImage();
    }
    shaping_ = false;
    // The underlay covers every pixel the window shows: the plain background is not drawn.
    if (testAttribute(Qt::WA_OpaquePaintEvent) == underlay_.isNull())
        setAttribute(Qt::WA_OpaquePaintEvent, !underlay_.isNull());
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

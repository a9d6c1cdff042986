#pragma once

#include "ui/control_style.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "support/pointer_clicks.h"
#include "support/wait_until.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace plomvex::test {

// Walks of a window's Tab stops as the keyboard reaches them, for tests over every page,
// sheet and panel.

inline void settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
}

// Where a widget lies in `root` with every scroll area between them at its top: the walk
// scrolls them, and the order asked for is the content's, not the viewport's. A widget
// staged in a graphics view's scene lies where the view shows it (scaled, on a ring).
inline QRect placeIn(QWidget* widget, QWidget* root)
{
    const QGraphicsProxyWidget* proxy = widget->window()->graphicsProxyWidget();
    if (proxy && proxy->scene() && !proxy->scene()->views().isEmpty()) {
        QGraphicsView* view = proxy->scene()->views().constFirst();
        const QRectF inStage(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
        const QRect inView = view->mapFromScene(proxy->mapToScene(inStage)).boundingRect();
        return inView.translated(placeIn(view->viewport(), root).topLeft());
    }
    QPoint at;
    for (QWidget* w = widget; w && w != root; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        const auto* area = qobject_cast<QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr);
        const bool scrolledContent = area && area->viewport() == parent;
        if (!scrolledContent)
            at += w->pos();
    }
    return {at, widget->size()};
}

inline QString describe(QWidget* widget, QWidget* root)
{
    const QRect place = placeIn(widget, root);
    QString name = widget->accessibleName();
    if (name.isEmpty())
        name = widget->property("text").toString();
    if (name.isEmpty())
        name = widget->objectName();
    return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
        .arg(QString::fromUtf8(widget->metaObject()->className()), name)
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height());
}

// The control with the focus inside a graphics view's scene (a dial on a ring), if any.
inline QWidget* focusInScene(QWidget* widget)
{
    const auto* view = qobject_cast<QGraphicsView*>(widget);
    if (!view || !view->scene())
        return nullptr;
    const auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(view->scene()->focusItem());
    return proxy && proxy->widget() ? proxy->widget()->focusWidget() : nullptr;
}

// Where `widget` shows in `root`: through a graphics view's scene (scaled, on the ring)
// for a widget staged in one.
inline QRect shownIn(QWidget* widget, QWidget* root)
{
    const QGraphicsProxyWidget* proxy = widget->window()->graphicsProxyWidget();
    if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
        return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
    QGraphicsView* view = proxy->scene()->views().constFirst();
    const QRectF inStage(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    const QRect inView = view->mapFromScene(proxy->mapToScene(inStage)).boundingRect();
    return {view->viewport()->mapTo(root, inView.topLeft()), inView.size()};
}

// Whether the pixel at (x, y) of `with` is the ring's: it differs from `without` there
// and is the ring's colour.
inline bool isRingPixel(const QImage& with, const QImage& without, const QColor& accent, int x, int y)
{
    const QColor now = with.pixelColor(x, y);
    if (now == without.pixelColor(x, y) || now.alpha() < 200)
        return false;
    const int distance = std::abs(now.red() - accent.red()) + std::abs(now.green() - accent.green())
        + std::abs(now.blue() - accent.blue());
    return distance < 60;
}

// How many pixels of `with` that differ from `without` are the ring's colour.
inline int ringPixels(const QImage& with, const QImage& without, const QColor& accent)
{
    if (with.size() != without.size())
        return 0;
    int count = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            count += isRingPixel(with, without, accent, x, y);
    return count;
}

// The round face `control` paints, in its own coordinates: what it paints by itself on
// nothing is a circle filling a square. None for any other shape.
inline std::optional<QRectF> roundFace(QWidget* control)
{
    QImage alone(control->size(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::transparent);
    control->render(&alone, QPoint(), QRegion(), QWidget::RenderFlags());
    QRect painted;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x)
            if (qAlpha(alone.pixel(x, y)) > 0)
                painted |= QRect(x, y, 1, 1);
    // Smaller shapes (a glyph) are told from a circle by too few pixels.
    if (painted.width() < 20 || std::abs(painted.width() - painted.height()) > 2)
        return std::nullopt;
    const auto paintedAt = [&](const QPointF& at) {
        const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
        return alone.valid(pixel) && qAlpha(alone.pixel(pixel)) > 0;
    };
    const QPointF centre = QRectF(painted).center();
    const double r = painted.width() / 2.0;
    // A circle's edge is painted all the way round, and the square's corners past it are
    // left bare.
    constexpr int kAngles = 24;
    for (int step = 0; step < kAngles; ++step) {
        const double angle = 2 * M_PI * step / kAngles;
        const QPointF way(std::cos(angle), std::sin(angle));
        bool touches = false;
        for (double in = 0.5; in <= 3; in += 0.5)
            touches = touches || paintedAt(centre + (r - in) * way);
        if (!touches)
            return std::nullopt;
    }
    for (const QPointF corner : {QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1)})
        if (paintedAt(centre + 0.85 * r * corner))
            return std::nullopt;
    return QRectF(painted);
}

// The ring's pixels (in `with`, not in `without`, in the accent) farther than a ring's
// width from the circle drawn the ring's margin round `face`, both in the images' frame.
inline int ringPixelsOffCircle(const QImage& with, const QImage& without, const QColor& accent, const QRectF& face,
                               double ringMargin, double ringWidth)
{
    const QPointF centre = face.center();
    const double radius = face.width() / 2 + ringMargin - ringWidth / 2;
    int off = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const double fromCentre = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            off += std::abs(fromCentre - radius) > ringWidth + 1 && isRingPixel(with, without, accent, x, y);
        }
    }
    return off;
}

// Every stop Tab reaches in `root`, in its scenes too: "" when each wears the ring in the
// accent while the keyboard is in use there, and loses it after a click elsewhere in the
// window, which leaves the focus where it is; else the stops that do not.
inline QString unringedStops(QWidget* root)
{
    constexpr int kMostStops = 300;
    constexpr int kPressesInOneControl = 8;
    QWidget* window = root->window();
    window->activateWindow();
    if (!waitUntil([&] { return window->isActiveWindow(); }, 500))
        QApplication::setActiveWindow(window);
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QStringList faults;
    std::vector<QWidget*> seen;
    QWidget* lastStop = nullptr;
    int presses = 0;
    int stops = 0;
    for (int step = 0; step < kMostStops; ++step) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(from, &tab);
        settle();
        QWidget* now = QApplication::focusWidget();
        if (!now || !root->isAncestorOf(now))
            break;
        QWidget* stop = focusInScene(now) ? focusInScene(now) : now;
        // A control with parts of its own (a date field's day, month and year) takes a
        // few presses before Tab leaves it.
        if (now == from && stop == lastStop && ++presses < kPressesInOneControl)
            continue;
        presses = 0;
        if (std::find(seen.begin(), seen.end(), stop) != seen.end())
            break; // round to the start
        lastStop = stop;
        seen.push_back(stop);
        ++stops;
        const QRect around = shownIn(stop, root).adjusted(-6, -6, 6, 6) & root->rect();
        const QImage with = root->grab(around).toImage();
        // A press off every control, as on the window's own background.
        pressAndRelease(window, QPointF(0, 0));
        settle();
        const QImage without = root->grab(around).toImage();
        if (QApplication::focusWidget() != now)
            faults << describe(stop, root) + QStringLiteral(" lost the focus to the click");
        else if (ringPixels(with, without, programAccent()) < 8)
            faults << describe(stop, root) + QStringLiteral(" wears no ring");
        else if (const std::optional<QRectF> face = roundFace(stop)) {
            // A round control wears a round ring, hugging its face.
            const QRect shown = shownIn(stop, root);
            const double scale = double(shown.width()) / stop->width();
            const QRectF inImage(QPointF(shown.topLeft() - around.topLeft()) + face->topLeft() * scale,
                                 face->size() * scale);
            if (const int off = ringPixelsOffCircle(with, without, programAccent(), inImage,
                                                    kFocusRingMargin * scale, kFocusRingWidth * scale);
                off > 0)
                faults << describe(stop, root) + QStringLiteral(" wears a ring off its round face (%1 pixels)").arg(off);
        }
        // Back to the keyboard for the next Tab.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F13, Qt::NoModifier);
        QApplication::sendEvent(now, &key);
    }
    if (stops == 0)
        faults << QStringLiteral("Tab reaches nothing");
    return faults.join(QStringLiteral("\n  "));
}

} // namespace plomvex::test

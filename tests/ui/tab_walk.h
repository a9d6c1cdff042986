#pragma once

#include "support/acting_controls.h"
#include "support/wait_until.h"
#include "ui/focus_walk.h"
#include "ui/tab_order.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace plomvex::test {

// The order Tab walks a window's controls in, for tests over every page, sheet and panel.

// The controls of `root` in the order Tab (or Shift+Tab) reaches them, from the window's
// first (or last) control round to it again. Tab goes through a graphics view's scene
// without leaving the view: the controls it reaches there are in the walk where Tab
// reaches them, and also go to `inScenes`.
inline std::vector<QWidget*> tabWalk(QWidget* root, Qt::Key key = Qt::Key_Tab, std::vector<QWidget*>* inScenes = nullptr)
{
    // A control with parts of its own (a date field's day, month and year) takes a few
    // presses before Tab leaves it.
    constexpr int kPressesInOneControl = 8;
    constexpr int kMostPresses = 600;
    QWidget* window = root->window();
    window->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    std::vector<QWidget*> reached;
    std::vector<QWidget*> outside;
    const auto seen = [&](QWidget* widget) {
        return std::find(reached.begin(), reached.end(), widget) != reached.end()
            || std::find(outside.begin(), outside.end(), widget) != outside.end();
    };
    int presses = 0;
    QWidget* lastStop = nullptr;
    for (int step = 0; step < kMostPresses; ++step) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QKeyEvent tab(QEvent::KeyPress, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QApplication::sendEvent(from, &tab);
        QWidget* now = QApplication::focusWidget();
        QWidget* inner = focusInScene(now);
        QWidget* stop = inner ? inner : now;
        if (stop && stop == lastStop && ++presses < kPressesInOneControl)
            continue;
        presses = 0;
        if (!stop || stop == lastStop || seen(stop))
            break; // round to the start
        if (inner && inScenes)
            inScenes->push_back(inner);
        (root->isAncestorOf(now) ? reached : outside).push_back(stop);
        lastStop = stop;
    }
    return reached;
}

// The shown, enabled controls under `root`, and in the scenes of its graphics views, that
// act but that no Tab press reaches. A control's own parts (a tab bar's scroll arrows)
// are reached with it.
inline QStringList unreachedControls(QWidget* root, const std::vector<QWidget*>& walk, const std::vector<QWidget*>& inScenes)
{
    const auto reached = [&](QWidget* widget) {
        while (widget->focusProxy())
            widget = widget->focusProxy();
        return std::find(walk.begin(), walk.end(), widget) != walk.end()
            || std::find(inScenes.begin(), inScenes.end(), widget) != inScenes.end();
    };
    const auto partOfReached = [&](QWidget* widget) {
        for (QWidget* outer = widget->parentWidget(); outer && outer != root; outer = outer->parentWidget()) {
            if (reached(outer) && actsForUser(outer))
                return true;
        }
        return false;
    };
    QStringList unreached;
    const auto check = [&](QWidget* widget, QWidget* shownIn) {
        if (!widget->isVisibleTo(shownIn) || !widget->isEnabled() || !actsForUser(widget))
            return;
        if (!reached(widget) && !partOfReached(widget))
            unreached << describe(widget, root) + QStringLiteral(" is not reached by Tab");
    };
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        check(widget, root);
        const auto* view = qobject_cast<QGraphicsView*>(widget);
        if (!view || !view->scene() || !widget->isVisibleTo(root))
            continue;
        for (QGraphicsItem* item : view->scene()->items()) {
            const auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item);
            if (!proxy || !proxy->widget() || !proxy->isVisible())
                continue;
            for (QWidget* inner : proxy->widget()->findChildren<QWidget*>())
                check(inner, proxy->widget());
        }
    }
    return unreached;
}

// The ring `widget` is a stop of, if any, also through the graphics view it is staged in.
inline QWidget* ringOf(QWidget* widget)
{
    for (QWidget* outer = widget->parentWidget(); outer;) {
        if (isTabRing(outer))
            return outer;
        const QGraphicsProxyWidget* proxy = outer->isWindow() ? outer->graphicsProxyWidget() : nullptr;
        if (proxy && proxy->scene() && !proxy->scene()->views().isEmpty())
            outer = proxy->scene()->views().constFirst();
        else
            outer = outer->parentWidget();
    }
    return nullptr;
}

// Where a ring lies in `root`, cut to the graphics view it is staged in, if any: the
// margin its choices keep round them may reach past the view.
inline QRect ringShown(QWidget* ring, QWidget* root)
{
    const QGraphicsProxyWidget* proxy = ring->window()->graphicsProxyWidget();
    if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty())
        return placeIn(ring, root);
    return placeIn(ring, root) & placeIn(proxy->scene()->views().constFirst()->viewport(), root);
}

// Where Tab goes back up the page or leftward along a row, or breaks a ring's order, or
// Shift+Tab does not retrace it, or an acting control is left out of the walk: "" when
// none of these happens. Up into a column to the right of the one left is reading on,
// and a scroll area comes before what it holds. A ring is walked in one go, where it
// lies on the page: the stop over its middle first, then the stops left of the middle
// top to bottom, then those right of it top to bottom.
inline QString tabFaults(QWidget* root, int* stops = nullptr)
{
    std::vector<QWidget*> inScenes;
    const std::vector<QWidget*> walk = tabWalk(root, Qt::Key_Tab, &inScenes);
    if (stops)
        *stops += int(walk.size());
    QStringList faults = unreachedControls(root, walk, inScenes);
    const auto step = [&](size_t i) { return describe(walk[i - 1], root) + QStringLiteral(" → ") + describe(walk[i], root); };
    std::vector<QWidget*> ringsLeft;
    for (size_t i = 1; i < walk.size(); ++i) {
        QWidget* ringBefore = ringOf(walk[i - 1]);
        QWidget* ring = ringOf(walk[i]);
        if (ring && ring == ringBefore) {
            const QRect area = placeIn(ring, root);
            const QRect afterPlace = placeIn(walk[i], root);
            const auto rank = [&](QWidget* stop) {
                const QRect place = placeIn(stop, root);
                if (place.contains(area.center()))
                    return std::make_pair(0, 0);
                return std::make_pair(place.center().x() < area.center().x() ? 1 : 2, place.center().y());
            };
            const bool overMiddle = afterPlace.contains(area.center());
            const bool backward = rank(walk[i]) < rank(walk[i - 1]);
            if (overMiddle || backward)
                faults << QStringLiteral("in the ring: ") + step(i);
            continue;
        }
        if (ringBefore)
            ringsLeft.push_back(ringBefore);
        if (ring) {
            if (std::find(ringsLeft.begin(), ringsLeft.end(), ring) != ringsLeft.end())
                faults << QStringLiteral("back into a ring: ") + step(i);
            if (!placeIn(walk[i], root).contains(placeIn(ring, root).center()))
                faults << QStringLiteral("into a ring off its middle: ") + step(i);
        }
        // A ring stands in the page's order as a whole, as far as it is shown.
        const QRect before = ringBefore ? ringShown(ringBefore, root) : placeIn(walk[i - 1], root);
        const QRect after = ring ? ringShown(ring, root) : placeIn(walk[i], root);
        if (before.contains(after) || after.contains(before))
            continue;
        const bool up = after.bottom() < before.top() && after.left() < before.right();
        const bool sameLine = after.top() <= before.bottom() && before.top() <= after.bottom();
        const bool left = sameLine && after.right() < before.center().x();
        if (up || left)
            faults << step(i);
    }
    std::vector<QWidget*> back = tabWalk(root, Qt::Key_Backtab);
    std::reverse(back.begin(), back.end());
    if (back != walk)
        faults << QStringLiteral("Shift+Tab goes another way");
    if (!faults.isEmpty()) {
        QStringList all;
        for (QWidget* widget : walk)
            all << describe(widget, root);
        faults << QStringLiteral("walk:\n    ") + all.join(QStringLiteral("\n    "));
    }
    return faults.join(QStringLiteral("\n  "));
}

} // namespace plomvex::test

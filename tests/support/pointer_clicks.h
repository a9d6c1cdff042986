#pragma once

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QWidget>

namespace plomvex::test {

// A left press and release at `at` (the receiver's coordinates), sent as the window
// system would: each through the application's event delivery, the release after the
// press has been handled.
inline void pressAndRelease(QWidget* receiver, QPointF at)
{
    const QPointF global = receiver->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(receiver, &release);
}

// A click in the middle of `target`, delivered to the widget itself.
inline void clickOn(QWidget* target)
{
    pressAndRelease(target, QRectF(target->rect()).center());
}

// A click in the middle of `target`, a widget that `view` shows in its scene: the
// pointer's events go to the view, which hands them through the scene and the proxy of
// the embedded widget, as a user's click does.
inline void clickThroughView(QGraphicsView* view, QWidget* target)
{
    QWidget* embedded = target;
    while (embedded->parentWidget() && !embedded->graphicsProxyWidget())
        embedded = embedded->parentWidget();
    QGraphicsProxyWidget* proxy = embedded->graphicsProxyWidget();
    if (!proxy)
        return;
    const QPointF inEmbedded = target->mapTo(embedded, QRectF(target->rect()).center());
    const QPoint inViewport = view->mapFromScene(proxy->mapToScene(inEmbedded));
    pressAndRelease(view->viewport(), QPointF(inViewport));
}

} // namespace plomvex::test

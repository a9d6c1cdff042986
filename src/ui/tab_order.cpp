#include "ui/tab_order.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QLineF>
#include <QWidget>

#include <algorithm>
#include <tuple>
#include <unordered_set>

namespace plomvex {

namespace {

constexpr const char* kTabRingProperty = "plomvexTabRing";

// A part that hands its focus to the control it belongs to (a number field's text, a
// scroll area's viewport) is no stop of its own.
bool isTabStop(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// Where a layout item sits: its row, then its column (or a form's label before its field).
struct Placed {
    int row;
    int column;
    QLayoutItem* item;
};

std::vector<QLayoutItem*> byRowThenColumn(std::vector<Placed> placed)
{
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.row, a.column) < std::tie(b.row, b.column);
    });
    std::vector<QLayoutItem*> items;
    for (const Placed& one : placed)
        items.push_back(one.item);
    return items;
}

// The layout's items in the order they are placed on screen.
std::vector<QLayoutItem*> placedItems(QLayout* layout)
{
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        std::vector<Placed> placed;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            placed.push_back({row, column, grid->itemAt(i)});
        }
        return byRowThenColumn(std::move(placed));
    }
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        std::vector<Placed> placed;
        for (int i = 0; i < form->count(); ++i) {
            int row = 0;
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(i, &row, &role);
            placed.push_back({row, int(role), form->itemAt(i)});
        }
        return byRowThenColumn(std::move(placed));
    }
    std::vector<QLayoutItem*> items;
    for (int i = 0; i < layout->count(); ++i)
        items.push_back(layout->itemAt(i));
    if (auto* box = qobject_cast<QBoxLayout*>(layout);
        box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
        std::reverse(items.begin(), items.end());
    return items;
}

void addLaidOut(QLayout* layout, QWidget* owner, std::vector<QWidget*>& children)
{
    for (QLayoutItem* item : placedItems(layout)) {
        if (!item)
            continue;
        if (QWidget* widget = item->widget()) {
            if (widget->parentWidget() == owner)
                children.push_back(widget);
        } else if (QLayout* inner = item->layout()) {
            addLaidOut(inner, owner, children);
        }
    }
}

// Whether two widgets placed by hand read as one line: each one's middle is level with
// the other. A mark a pixel taller than the buttons beside it is on their line; an
// overlay across the top of a layer that fills the widget is not.
bool onOneLine(const QWidget* a, const QWidget* b)
{
    const QRect ra = a->geometry();
    const QRect rb = b->geometry();
    const auto levelWith = [](const QRect& line, const QRect& other) {
        return line.top() <= other.center().y() && other.center().y() <= line.bottom();
    };
    return levelWith(ra, rb) && levelWith(rb, ra);
}

// Widgets placed by hand in reading order: top to bottom by their middles (an overlay
// across the top comes before a layer that fills the widget), then left to right along
// each line.
void sortPlacedByHand(std::vector<QWidget*>& widgets)
{
    std::stable_sort(widgets.begin(), widgets.end(), [](const QWidget* a, const QWidget* b) {
        const QPoint ma = a->geometry().center();
        const QPoint mb = b->geometry().center();
        return std::make_pair(ma.y(), ma.x()) < std::make_pair(mb.y(), mb.x());
    });
    const auto leftToRight = [](const QWidget* a, const QWidget* b) { return a->geometry().x() < b->geometry().x(); };
    auto line = widgets.begin();
    for (auto next = widgets.begin(); next != widgets.end(); ++next) {
        if (!onOneLine(*line, *next)) {
            std::stable_sort(line, next, leftToRight);
            line = next;
        }
    }
    std::stable_sort(line, widgets.end(), leftToRight);
}

// The widget's children in reading order: those in its layout first, as laid out, then
// those it places itself, by where they lie.
std::vector<QWidget*> childrenInReadingOrder(QWidget* widget)
{
    std::vector<QWidget*> children;
    if (QLayout* layout = widget->layout())
        addLaidOut(layout, widget, children);
    const std::unordered_set<QWidget*> laidOut(children.begin(), children.end());
    std::vector<QWidget*> placedByHand;
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !laidOut.count(child))
            placedByHand.push_back(child);
    }
    sortPlacedByHand(placedByHand);
    children.insert(children.end(), placedByHand.begin(), placedByHand.end());
    return children;
}

void addTabStops(QWidget* widget, std::vector<QWidget*>& stops);

// The stops inside `ring` in the ring's order: the one over its middle (the nearest,
// should several cover it), then the left side's and the right side's, each top to
// bottom.
void addRingStops(QWidget* ring, std::vector<QWidget*>& stops)
{
    std::vector<QWidget*> inRing;
    for (QWidget* child : childrenInReadingOrder(ring)) {
        if (child->isWindow())
            continue;
        if (isTabStop(child))
            inRing.push_back(child);
        addTabStops(child, inRing);
    }
    const QPointF middle = QRectF(ring->rect()).center();
    const auto placeOf = [ring](const QWidget* stop) {
        return QRectF(QPointF(stop->mapTo(ring, QPoint(0, 0))), QSizeF(stop->size()));
    };
    QWidget* centre = nullptr;
    for (QWidget* stop : inRing) {
        if (placeOf(stop).contains(middle)
            && (!centre
                || QLineF(placeOf(stop).center(), middle).length() < QLineF(placeOf(centre).center(), middle).length()))
            centre = stop;
    }
    const auto rank = [&](const QWidget* stop) {
        const QPointF at = placeOf(stop).center();
        const int side = stop == centre ? 0 : at.x() < middle.x() ? 1 : 2;
        return std::make_pair(side, at.y());
    };
    std::stable_sort(inRing.begin(), inRing.end(),
                     [&](const QWidget* a, const QWidget* b) { return rank(a) < rank(b); });
    stops.insert(stops.end(), inRing.begin(), inRing.end());
}

void addTabStops(QWidget* widget, std::vector<QWidget*>& stops)
{
    for (QWidget* child : childrenInReadingOrder(widget)) {
        if (child->isWindow())
            continue; // a window of its own has its own chain
        if (isTabStop(child))
            stops.push_back(child);
        if (isTabRing(child))
            addRingStops(child, stops);
        else
            addTabStops(child, stops);
    }
}

void chainInOrder(QWidget* window, const std::vector<QWidget*>& stops)
{
    if (stops.empty())
        return;
    // Qt moves only the second of each pair; the first control must also come first after
    // the window, where Tab starts. Placed behind the one there now, it takes its place
    // once that one moves on to its own.
    const std::unordered_set<QWidget*> isStop(stops.begin(), stops.end());
    QWidget* first = window->nextInFocusChain();
    while (first != window && !isStop.count(first))
        first = first->nextInFocusChain();
    // Qt leaves a pair be when the second already follows the first round the chain,
    // past the window: the last control would stay first. A window that takes the focus
    // by Tab ends the round for Qt while the chain is put in order.
    const Qt::FocusPolicy policy = window->focusPolicy();
    if (!(policy & Qt::TabFocus))
        window->setFocusPolicy(Qt::TabFocus);
    if (first != window && first != stops.front())
        QWidget::setTabOrder(first, stops.front());
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    if (window->focusPolicy() != policy)
        window->setFocusPolicy(policy);
}

// The widgets staged in the scenes of the window's graphics views: each is a window of
// its own to Qt, with its own chain, which Tab walks before it leaves the view.
std::vector<QWidget*> stagedWidgets(QWidget* window)
{
    std::vector<QWidget*> staged;
    for (QGraphicsView* view : window->findChildren<QGraphicsView*>()) {
        if (!view->scene() || view->window() != window)
            continue;
        for (QGraphicsItem* item : view->scene()->items()) {
            if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item); proxy && proxy->widget())
                staged.push_back(proxy->widget());
        }
    }
    return staged;
}

} // namespace

std::vector<QWidget*> tabStopsInReadingOrder(QWidget* window)
{
    std::vector<QWidget*> stops;
    if (isTabRing(window))
        addRingStops(window, stops);
    else
        addTabStops(window, stops);
    return stops;
}

void markTabRing(QWidget* ring)
{
    ring->setProperty(kTabRingProperty, true);
}

bool isTabRing(const QWidget* widget)
{
    return widget->property(kTabRingProperty).toBool();
}

void followReadingOrder(QWidget* window)
{
    chainInOrder(window, tabStopsInReadingOrder(window));
    for (QWidget* staged : stagedWidgets(window))
        followReadingOrder(staged);
}

} // namespace plomvex

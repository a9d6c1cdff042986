#include "ui/style_panel.h"

#include "ui/control_style.h"
#include "ui/palette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

namespace {

// The translucent black laid over the material on systems without glass.
constexpr double kGlassShade = 0.3;
constexpr double kGlassBorderOpacity = 0.18;

} // namespace

void paintRoundedCard(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                      const QColor& border)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, fill);
    if (border.isValid() && border.alpha() > 0) {
        // Inward stroke: half a line in from the edge.
        QPainterPath inner;
        inner.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.setPen(QPen(border, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(inner);
    }
    painter.restore();
}

QRegion roundedShape(const QRect& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

PanelCard::PanelCard(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
}

void PanelCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedCard(painter, QRectF(rect()), kCardRadius, Palette::card(), Palette::line());
}

PopupGlassLook popupGlassLook(double opacity, bool reduceTransparency)
{
    QColor border(255, 255, 255);
    border.setAlphaF(kGlassBorderOpacity);
    if (reduceTransparency)
        return {Palette::canvas(), border};
    const double strength = std::clamp(opacity, 0.0, 1.0);
    // The material (a dim canvas) with the shade over it, the whole at `opacity`.
    QColor fill = Palette::canvas();
    fill.setAlphaF(float(std::min(1.0, (0.85 + kGlassShade * strength * 0.5) * strength)));
    return {fill, border};
}

void paintPopupGlass(QPainter& painter, const QRectF& rect, double radius, double opacity,
                     bool reduceTransparency)
{
    const PopupGlassLook look = popupGlassLook(opacity, reduceTransparency);
    paintRoundedCard(painter, rect, radius, look.fill, look.border);
}

namespace {
constexpr char kSolidGlass[] = "plomvexSolidGlass";
} // namespace

void setSolidGlass(QWidget* window, bool solid)
{
    window->setProperty(kSolidGlass, solid ? QVariant(true) : QVariant());
}

bool solidGlassOn(const QWidget* widget)
{
    // A control staged in a graphics scene is a window of its own; the mark is on the window
    // showing the scene.
    return widget && ControlStyle::shownInWindow(widget)->property(kSolidGlass).toBool();
}

void paintPopupGlass(QPainter& painter, const QWidget* on, const QRectF& rect, double radius, double opacity)
{
    // Glass faded out entirely stays out.
    paintPopupGlass(painter, rect, radius, opacity, opacity > 0 && solidGlassOn(on));
}

void makeSeeThroughScrollArea(QScrollArea* scroll, QWidget* content)
{
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // setWidget turns the content's fill on; the backdrop shows through instead.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls inside; the area follows
    scroll->verticalScrollBar()->setStyleSheet(slimScrollBarStyle());
}

QString slimScrollBarStyle()
{
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: %2px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; margin: 0 2px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
        .arg(Palette::line().name())
        .arg(kSlimScrollBarWidth);
}

void scrollInOwnViewport(QAbstractScrollArea* list, QWidget* page, int minimumHeight)
{
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->verticalScrollBar()->setStyleSheet(slimScrollBarStyle());
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    list->setMinimumHeight(minimumHeight);
    if (auto* view = qobject_cast<QAbstractItemView*>(list))
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    page->setSizePolicy(page->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

int fittedListHeight(int rows, const std::function<int(int row)>& rowHeight)
{
    int height = 0;
    for (int i = 0; i < rows && height <= kTallestFittedList; ++i)
        height += rowHeight(i);
    return height;
}

bool SteadyScrollArea::focusNextPrevChild(bool next)
{
    // Qt hides a widget before it hands the focus it held on to the next control.
    const QWidget* focused = QApplication::focusWidget();
    if (focused && !focused->isVisible() && isAncestorOf(focused))
        return QWidget::focusNextPrevChild(next);
    return QScrollArea::focusNextPrevChild(next);
}

} // namespace plomvex

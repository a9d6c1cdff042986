#pragma once

#include <QColor>
#include <QFrame>
#include <QRectF>
#include <QRegion>
#include <QScrollArea>

#include <functional>

class QAbstractScrollArea;
class QPainter;

namespace plomvex {

inline constexpr double kCardRadius = 13;
inline constexpr double kButtonRadius = 7;
inline constexpr int kPanelPadding = 20;

// A rounded rectangle filled with `fill` and, when `border` is valid, stroked
// inward with a 1 pt line.
void paintRoundedCard(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                      const QColor& border);

// The region of a rounded rectangle, for giving a window that shape.
QRegion roundedShape(const QRect& rect, double radius);

// The card behind a block of content: 20 pt padding, card fill, hairline border.
// Put the content in its layout().
class PanelCard : public QFrame {
public:
    explicit PanelCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// How a popover backdrop is drawn (the platform has no glass, so a translucent
// canvas fill stands in for the material).
struct PopupGlassLook {
    QColor fill;      // the backdrop; transparent when it disappears
    QColor border;    // white at 0.18
};

// A scroll area over a painted backdrop: no frame, no fill of its own, and a slim
// vertical indicator in the line colour instead of the desktop's scroll bar.
void makeSeeThroughScrollArea(QScrollArea* scroll, QWidget* content);
// The slim indicator's width and style sheet, for a vertical QScrollBar.
inline constexpr int kSlimScrollBarWidth = 8;
QString slimScrollBarStyle();

// A list that grows with the history scrolls in its own viewport, with the slim
// indicator, and takes the height the page leaves it (at least `minimumHeight`); its
// `page` asks the dashboard to fill the window's height instead of scrolling as a whole.
// A list sized to all its rows would make every layout, paint and page change cost as
// much as the history is long.
void scrollInOwnViewport(QAbstractScrollArea* list, QWidget* page, int minimumHeight);
// The least height of a list that scrolls in its own viewport.
inline constexpr int kListMinimumHeight = 240;

// A short list ends its card under its last row; one taller than this (taller than any
// page area) fills the window and scrolls.
inline constexpr int kTallestFittedList = 4000;
// The height of a list's rows, `rowHeight(i)` each, summed only until it passes
// kTallestFittedList: whatever the history, no more than a screen's rows are measured.
int fittedListHeight(int rows, const std::function<int(int row)>& rowHeight);

// A scroll area that brings a control into view when the keyboard moves focus to it, and
// stays where it is when focus only passes on because the focused control went away: a
// pressed button that hides must not scroll the page to whatever control comes after it.
// The area itself is no Tab stop: Tab goes from control to control, and the page follows.
class SteadyScrollArea : public QScrollArea {
public:
    explicit SteadyScrollArea(QWidget* parent = nullptr) : QScrollArea(parent) { setFocusPolicy(Qt::NoFocus); }

protected:
    bool focusNextPrevChild(bool next) override;
};

PopupGlassLook popupGlassLook(double opacity, bool reduceTransparency);
void paintPopupGlass(QPainter& painter, const QRectF& rect, double radius, double opacity,
                     bool reduceTransparency);

// Glass in a window that nothing blends with the desktop (no compositor) can only show the
// window's own fill through it, and a window cut to its drawing would lose faint glass with
// the soft shadows; such a window marks itself, and glass on it is drawn at full strength.
void setSolidGlass(QWidget* window, bool solid);
bool solidGlassOn(const QWidget* widget);
// Glass painted on `on`: at `opacity`, or at full strength where its window asks for solid glass.
void paintPopupGlass(QPainter& painter, const QWidget* on, const QRectF& rect, double radius, double opacity);

} // namespace plomvex

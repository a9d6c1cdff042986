#pragma once

#include <QPointer>
#include <QProxyStyle>

class QFocusFrame;
class QPainter;

namespace plomvex {

// The keyboard's ring around a focused control: this far outside the control, this wide.
// Lists that paint their rows' controls draw the same ring (`paintRowFocusRing`).
inline constexpr int kFocusRingMargin = 3;
inline constexpr double kFocusRingWidth = 2;
// The corners of a control the ring follows, unless the control says otherwise.
inline constexpr double kFocusRingControlRadius = 3;

// The keyboard's ring around a control painted in `control` whose corners are rounded by
// `controlRadius`: kFocusRingMargin outside it, kFocusRingWidth wide, in `accent`. The
// style's ring, the rows' controls and the controls that paint their own ring all draw it.
void paintFocusRing(QPainter& painter, const QRectF& control, const QColor& accent,
                    double controlRadius = kFocusRingControlRadius);

// The program's widget style: Fusion, with the frames of check boxes and text fields
// drawn in a colour that stands out on the dark cards (Fusion derives them from the
// window colour, which leaves them all but invisible there). Disabled ones fade.
//
// It also keeps three promises for every control in the program:
// - the mouse wheel changes a picker, slider or number field only while the keyboard is on
//   it (the one wearing the ring): over any other, also one just set with the mouse, the
//   wheel scrolls the page around it;
// - the control with keyboard focus wears a ring in the accent colour, whoever paints
//   the control itself, while the keyboard is in use (not after a click, nor on the
//   focus a window gives itself on opening), round on a round control;
// - Tab and Shift+Tab go through a window's controls in reading order, top to bottom and
//   left to right (a switch ring as a ring: see `markTabRing`), whenever each was made,
//   the controls staged in a graphics view's scene included.
class ControlStyle : public QProxyStyle {
public:
    ControlStyle();
    ~ControlStyle() override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;

    // Whether the wheel over this widget would change its value.
    static bool takesWheelForValue(const QWidget* widget);
    // Whether the focus ring follows this widget when it has keyboard focus.
    static bool wearsFocusRing(const QWidget* widget);
    // Whether the keyboard is in use in the window holding `widget`, so its focus is shown
    // (Qt's `WA_KeyboardFocusChange` of the window, `State_KeyboardFocusChange` in a style
    // option): a list that paints its own ring on its current row asks this too. Without
    // the program's style, always.
    static bool keyboardInUse(const QWidget* widget);
    // The same for the window holding the focus.
    static bool keyboardInUse();
    // Whether `widget` wears the ring now: it has the focus (also inside a graphics view's
    // scene, where the window holding it is the view's) and the keyboard is in use there.
    static bool showsFocusRing(const QWidget* widget);
    // The window the user sees `widget` in: a widget staged in a graphics scene is a
    // window of its own to Qt, shown in the window of the scene's view.
    static const QWidget* shownInWindow(const QWidget* widget);
    // A control that paints the ring itself when `showsFocusRing` (one inside a graphics
    // scene, where the style's ring, a widget of the window, cannot follow it): the style
    // puts none around it.
    static void setPaintsOwnFocusRing(QWidget* widget);
    static bool paintsOwnFocusRing(const QWidget* widget);
    // A round control (a disc, a glass button) whose face is a circle of `diameter`
    // centred in it: the style's ring goes round that circle instead of the control's
    // corners.
    static void setRoundFocusRing(QWidget* widget, double diameter);

private:
    void followFocus(QWidget* now);

    QObject* wheelGuard_ = nullptr;
    QObject* readingOrder_ = nullptr;
    QObject* keyboardUse_ = nullptr;
    QObject* enterPresses_ = nullptr;
    QPointer<QFocusFrame> focusRing_;
    QMetaObject::Connection focusConnection_;
};

} // namespace plomvex

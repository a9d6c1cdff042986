#include "ui/control_style.h"

#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/tab_order.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFocusFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <QTimer>
#include <QScrollArea>
#include <QWheelEvent>

#include <functional>

namespace plomvex {

namespace {

constexpr double kFrameRadius = kFocusRingControlRadius;
constexpr double kDisabledOpacity = 0.45;
constexpr const char* kOwnRingProperty = "paintsOwnFocusRing";
constexpr const char* kRoundRingProperty = "roundFocusRingDiameter";

// Stronger than the card line: readable against the card fill at a glance.
QColor frameColour()
{
    return Palette::muted().darker(135);
}

void strokeFrame(QPainter* painter, const QRectF& rect, const QColor& colour, bool enabled)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(enabled ? 1.0 : kDisabledOpacity);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius, kFrameRadius);
    painter->restore();
}

// Whether the keyboard is in use in the window holding `widget`: Qt's own state, which Qt
// sets on the window when Tab, Shift+Tab or a shortcut moves the focus, and which the
// filter below keeps for the other keys and the mouse.
bool keyboardInUseIn(const QWidget* widget)
{
    return widget && ControlStyle::shownInWindow(widget)->testAttribute(Qt::WA_KeyboardFocusChange);
}

// The control keys go to: the focus widget, or inside a graphics view's scene the widget
// with the scene's focus (the view hands it the keys).
QWidget* keyControl(QWidget* focused)
{
    const auto* view = qobject_cast<const QGraphicsView*>(focused);
    if (!view || !view->scene())
        return focused;
    const auto* proxy = dynamic_cast<const QGraphicsProxyWidget*>(view->scene()->focusItem());
    if (!proxy || !proxy->widget())
        return focused;
    QWidget* inner = proxy->widget()->focusWidget();
    return inner ? inner : focused;
}

// The wheel changes only the value control the keyboard is on (focused, with the keyboard in
// use, so it wears the ring). Over any other the wheel belongs to the page: the event is
// handed to the nearest scroll area around the control and never reaches the control. A
// picker or slider set with the mouse keeps its focus, and the wheel turned on over it
// must scroll on, not change the setting.
class WheelGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        auto* control = static_cast<QWidget*>(watched);
        if (control->hasFocus() && keyboardInUseIn(control))
            return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        for (QWidget* outer = control->parentWidget(); outer; outer = outer->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(outer)) {
                QWidget* viewport = area->viewport();
                QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                                   wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                                   wheel->phase(), wheel->inverted(), wheel->source());
                QCoreApplication::sendEvent(viewport, &passed);
                break;
            }
            if (outer->isWindow())
                break;
        }
        event->accept();
        return true;
    }
};

// Before Tab or Shift+Tab moves the focus, the window's focus chain is put in reading
// order: the chain is the order widgets were made, and rows, pages and sections made
// later would come after everything else. Qt's own dialogs keep the order they set.
class ReadingOrderTabs : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // A key press passes on to the parents a widget leaves it to: order once, at the first.
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* focused = QApplication::focusWidget();
        if (focused && widget != focused)
            return false;
        QWidget* window = widget->window();
        if (!qtsOwnDialog(window))
            followReadingOrder(window);
        return false;
    }

private:
    static bool qtsOwnDialog(const QWidget* window)
    {
        return qobject_cast<const QDialog*>(window) && window->metaObject() != &QDialog::staticMetaObject
            && window->metaObject()->className()[0] == 'Q';
    }
};

// Keeps Qt's keyboard-focus state of each window the way browsers decide to show a focus
// ring: any key pressed in a window (beyond a modifier held for a click) turns it on, a
// mouse press turns it off, and Qt itself turns it on when Tab, Shift+Tab or a shortcut
// moves the focus. Focus a window gives on opening (a dialog hands its first field focus
// "by Tab") changes nothing. When the focus goes to another of the program's windows,
// the state goes with it: a sheet opened by a key shows its ring at once, one opened by a
// click shows none until a key is pressed, and so does the window it returns to.
class KeyboardUse : public QObject {
public:
    KeyboardUse(QObject* parent, std::function<void(QWidget*)> changed) : QObject(parent), changed_(std::move(changed)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress:
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
            case Qt::Key_AltGr:
                break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                set(widget->window(), true);
                // Once the key has moved the focus (a key press goes on to the parents:
                // acted on at the first only).
                if (widget == QApplication::focusWidget())
                    QTimer::singleShot(0, this, [] {
                        if (QWidget* focused = QApplication::focusWidget())
                            bringIntoView(focused);
                    });
                break;
            default:
                set(widget->window(), true);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            set(widget->window(), false);
            break;
        default:
            break;
        }
        return false;
    }

    // The focus moved from `old` to `now`: between two windows, the state goes along.
    void carry(QWidget* old, QWidget* now)
    {
        if (!old || !now || old->window() == now->window())
            return;
        now->window()->setAttribute(Qt::WA_KeyboardFocusChange, keyboardInUseIn(old));
    }

private:
    // A control reached by Tab or Shift+Tab is scrolled into sight in every scroll area
    // around it. A scroll area does so only for the Tab pressed inside it, not for the one
    // that comes in from outside (Shift+Tab from the top bar to a long page's last control).
    // Only after a Tab: focus that passes on because the focused control went away does
    // not move the page.
    static void bringIntoView(QWidget* widget)
    {
        for (QWidget* outer = widget->parentWidget(); outer && !outer->isWindow(); outer = outer->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(outer);
            if (area && area->widget() && area->widget()->isAncestorOf(widget))
                area->ensureWidgetVisible(widget);
        }
    }

    void set(QWidget* window, bool inUse)
    {
        if (window->testAttribute(Qt::WA_KeyboardFocusChange) == inUse)
            return;
        window->setAttribute(Qt::WA_KeyboardFocusChange, inUse);
        changed_(window);
    }

    std::function<void(QWidget*)> changed_;
};

// Enter presses whatever wears the focus ring, as Space does: a button is clicked (also
// one in a graphics view's scene), a picker opens its list. Qt's buttons leave Enter to a
// dialog's default button, and outside a dialog nothing takes it; the user who reached a
// control by Tab expects either key to act on it. A list or a slider keeps Enter for
// itself. A text field (once it has told its own owner) and a check box (Space toggles
// it) pass it on to the window, whose default button answers: in a dialog as Qt's dialogs
// do, and here in every other window alike. No window takes Enter whatever has the focus.
class EnterPressesFocus : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == QApplication::focusWidget())
            return pressFocused(keyControl(widget), *key);
        // Passed on by everything under it: the window's default button answers.
        if (widget->isWindow() && !qobject_cast<QDialog*>(widget))
            return pressDefault(widget, *key);
        return false;
    }

private:
    static bool pressFocused(QWidget* control, const QKeyEvent& key)
    {
        if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
            return false;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            if (!key.isAutoRepeat() && button->isEnabled())
                button->click();
            return true;
        }
        auto* picker = qobject_cast<QComboBox*>(control);
        if (picker && !picker->isEditable()) {
            if (!key.isAutoRepeat() && picker->isEnabled())
                picker->showPopup();
            return true;
        }
        return false;
    }

    static bool pressDefault(QWidget* window, const QKeyEvent& key)
    {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->isDefault() || !button->isVisible())
                continue;
            if (!key.isAutoRepeat() && button->isEnabled())
                button->click();
            return true;
        }
        return false;
    }
};

} // namespace

void paintFocusRing(QPainter& painter, const QRectF& control, const QColor& accent, double controlRadius)
{
    // The pen's outer edge lies the ring's margin outside the control.
    const double offset = kFocusRingMargin - kFocusRingWidth / 2;
    const double radius = controlRadius + kFocusRingMargin;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, kFocusRingWidth));
    painter.drawRoundedRect(control.adjusted(-offset, -offset, offset, offset), radius, radius);
    painter.restore();
}

ControlStyle::ControlStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    wheelGuard_ = new WheelGuard(this);
    readingOrder_ = new ReadingOrderTabs(this);
    enterPresses_ = new EnterPressesFocus(this);
    keyboardUse_ = new KeyboardUse(this, [this](QWidget* window) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != window)
            return;
        followFocus(focused);
        // A list paints the ring on its current row itself.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(focused))
            area->viewport()->update();
    });
}

ControlStyle::~ControlStyle() = default;

bool ControlStyle::keyboardInUse(const QWidget* widget)
{
    // Without the program's style (a test of one widget) focus always shows.
    if (!dynamic_cast<const ControlStyle*>(QApplication::style()))
        return true;
    return keyboardInUseIn(widget);
}

bool ControlStyle::keyboardInUse()
{
    return keyboardInUse(QApplication::focusWidget());
}

const QWidget* ControlStyle::shownInWindow(const QWidget* widget)
{
    const QWidget* window = widget->window();
    while (const QGraphicsProxyWidget* proxy = window->graphicsProxyWidget()) {
        const QGraphicsScene* scene = proxy->scene();
        if (!scene || scene->views().isEmpty())
            break;
        window = scene->views().constFirst()->window();
    }
    return window;
}

bool ControlStyle::showsFocusRing(const QWidget* widget)
{
    return widget && widget->hasFocus() && keyboardInUse(widget);
}

void ControlStyle::setPaintsOwnFocusRing(QWidget* widget)
{
    widget->setProperty(kOwnRingProperty, true);
}

void ControlStyle::setRoundFocusRing(QWidget* widget, double diameter)
{
    widget->setProperty(kRoundRingProperty, diameter);
}

bool ControlStyle::paintsOwnFocusRing(const QWidget* widget)
{
    return widget && widget->property(kOwnRingProperty).toBool();
}

bool ControlStyle::takesWheelForValue(const QWidget* widget)
{
    if (qobject_cast<const QScrollBar*>(widget))
        return false; // scrolling is what a scroll bar's wheel is for
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool ControlStyle::wearsFocusRing(const QWidget* widget)
{
    if (!widget || widget->isWindow() || !widget->parentWidget() || !(widget->focusPolicy() & Qt::TabFocus)
        || paintsOwnFocusRing(widget))
        return false;
    // A text area's caret alone is lost in a sheet: it wears the ring as a text field does.
    if (qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTextEdit*>(widget))
        return true;
    // Lists mark their own current row; a scroll area is a frame.
    return !qobject_cast<const QAbstractScrollArea*>(widget);
}

void ControlStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (!takesWheelForValue(widget))
        return;
    widget->installEventFilter(wheelGuard_);
    // A wheel turn must not hand the control keyboard focus (and with it the wheel).
    if ((widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

void ControlStyle::unpolish(QWidget* widget)
{
    widget->removeEventFilter(wheelGuard_);
    QProxyStyle::unpolish(widget);
}

void ControlStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    // The filter installed last sees an event first: a key Enter presses with is still a key
    // the keyboard is used with.
    application->installEventFilter(enterPresses_);
    application->installEventFilter(readingOrder_);
    application->installEventFilter(keyboardUse_);
    QObject::disconnect(focusConnection_);
    focusConnection_ = QObject::connect(application, &QApplication::focusChanged, this,
                                        [this](QWidget* old, QWidget* now) {
                                            static_cast<KeyboardUse*>(keyboardUse_)->carry(old, now);
                                            followFocus(now);
                                        });
}

void ControlStyle::unpolish(QApplication* application)
{
    application->removeEventFilter(readingOrder_);
    application->removeEventFilter(keyboardUse_);
    application->removeEventFilter(enterPresses_);
    QObject::disconnect(focusConnection_);
    // Qt goes on through the widgets it listed before this, the ring among them.
    if (focusRing_) {
        focusRing_->setWidget(nullptr);
        focusRing_->deleteLater();
    }
    QProxyStyle::unpolish(application);
}

void ControlStyle::followFocus(QWidget* now)
{
    // A focus proxy's owner is the control the user sees (an editable picker's text part).
    while (now && now->parentWidget() && now->parentWidget()->focusProxy() == now)
        now = now->parentWidget();
    if (!keyboardInUseIn(now) || !wearsFocusRing(now)) {
        if (focusRing_)
            focusRing_->setWidget(nullptr); // hides it
        return;
    }
    if (!focusRing_)
        focusRing_ = new QFocusFrame(now);
    focusRing_->setWidget(now);
    // Following a control into another parent moves the ring there, and a moved widget is
    // hidden until shown again: a Tab that scrolls a list to its control must not lose it.
    focusRing_->show();
}

void ControlStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element != CE_FocusFrame) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The ring sits in the margin around the control, so it never covers what the control paints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    // In the accent of the control it rings: the ring itself lives on the window, outside
    // the root that carries the accent.
    const auto* ring = qobject_cast<const QFocusFrame*>(widget);
    const QWidget* ringed = ring && ring->widget() ? ring->widget() : widget;
    const double m = kFocusRingMargin;
    QRectF control = QRectF(option->rect).adjusted(m, m, -m, -m);
    double corners = kFocusRingControlRadius;
    if (const double diameter = ringed ? ringed->property(kRoundRingProperty).toDouble() : 0; diameter > 0) {
        control = QRectF(control.center() - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
        corners = diameter / 2;
    }
    paintFocusRing(*painter, control, ringed ? programAccent() : option->palette.color(QPalette::Highlight), corners);
    painter->restore();
}

int ControlStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin)
        return kFocusRingMargin;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ControlStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    if (hint == SH_FocusFrame_AboveWidget)
        return 1;
    if (hint == SH_FocusFrame_Mask)
        return 0; // the frame is see-through inside the ring
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    const bool enabled = option->state & State_Enabled;
    switch (element) {
    case PE_IndicatorCheckBox: {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        const bool on = option->state & (State_On | State_NoChange);
        strokeFrame(painter, QRectF(option->rect), on ? option->palette.color(QPalette::Highlight) : frameColour(),
                    enabled);
        return;
    }
    case PE_FrameLineEdit: {
        const bool focused = option->state & State_HasFocus;
        strokeFrame(painter, QRectF(option->rect),
                    focused ? option->palette.color(QPalette::Highlight) : frameColour(), enabled);
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

} // namespace plomvex

#include "ui/control_style.h"

#include "ui/palette.h"
#include "ui/tab_order.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QWheelEvent>

#include <functional>

namespace plomvex {

namespace {

constexpr double kFrameRadius = 3;
constexpr double kDisabledOpacity = 0.45;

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

constexpr int kFocusRingMargin = 3;
constexpr double kFocusRingWidth = 2;

// Whether the keyboard is in use: the ring follows it, and so do lists that paint their
// own. One state for the program, which installs one ControlStyle.
bool keyboardInUseNow = false;
int liveStyles = 0;

// Over a value control without keyboard focus the wheel belongs to the page: the event is
// handed to the nearest scroll area around the control and never reaches the control.
class WheelGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        auto* control = static_cast<QWidget*>(watched);
        if (control->hasFocus())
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

// Whether the keyboard is in use, the way browsers decide to show a focus ring: focus that
// came by Tab or a shortcut, or any key pressed, turns the ring on; a mouse press or a
// click's focus turns it off. Focus a window gives on opening changes nothing, so a
// window that just opened shows no ring until the user reaches for the keyboard.
class KeyboardInUse : public QObject {
public:
    KeyboardInUse(QObject* parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // A modifier held for a click is not the keyboard in use.
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
            case Qt::Key_AltGr:
                break;
            default:
                set(true);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            set(false);
            break;
        case QEvent::FocusIn:
            switch (static_cast<QFocusEvent*>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                set(true);
                break;
            case Qt::MouseFocusReason:
                set(false);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void set(bool inUse)
    {
        if (inUse == keyboardInUseNow)
            return;
        keyboardInUseNow = inUse;
        changed_();
    }

    std::function<void()> changed_;
};

} // namespace

ControlStyle::ControlStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    wheelGuard_ = new WheelGuard(this);
    readingOrder_ = new ReadingOrderTabs(this);
    keyboardInUse_ = new KeyboardInUse(this, [this] {
        QWidget* focused = QApplication::focusWidget();
        followFocus(focused);
        // A list paints the ring on its current row itself.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(focused))
            area->viewport()->update();
    });
    ++liveStyles;
    keyboardInUseNow = false;
}

ControlStyle::~ControlStyle()
{
    --liveStyles;
}

bool ControlStyle::keyboardInUse()
{
    // Without the program's style (a test of one widget) focus always shows.
    return liveStyles == 0 || keyboardInUseNow;
}

bool ControlStyle::takesWheelForValue(const QWidget* widget)
{
    if (qobject_cast<const QScrollBar*>(widget))
        return false; // scrolling is what a scroll bar's wheel is for
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTabBar*>(widget);
}

bool ControlStyle::wearsFocusRing(const QWidget* widget)
{
    if (!widget || widget->isWindow() || !widget->parentWidget() || !(widget->focusPolicy() & Qt::TabFocus))
        return false;
    // Lists and text areas mark their own current row and caret; a scroll area is a frame.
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
    application->installEventFilter(readingOrder_);
    application->installEventFilter(keyboardInUse_);
    QObject::disconnect(focusConnection_);
    focusConnection_ = QObject::connect(application, &QApplication::focusChanged, this,
                                        [this](QWidget*, QWidget* now) { followFocus(now); });
}

void ControlStyle::unpolish(QApplication* application)
{
    application->removeEventFilter(readingOrder_);
    application->removeEventFilter(keyboardInUse_);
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
    if (!keyboardInUseNow || !wearsFocusRing(now)) {
        if (focusRing_)
            focusRing_->setWidget(nullptr); // hides it
        return;
    }
    if (!focusRing_)
        focusRing_ = new QFocusFrame(now);
    focusRing_->setWidget(now);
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
    painter->setPen(QPen(widget ? workAccent(widget) : option->palette.color(QPalette::Highlight), kFocusRingWidth));
    const double inset = kFocusRingWidth / 2;
    const double radius = kFrameRadius + kFocusRingMargin;
    painter->drawRoundedRect(QRectF(option->rect).adjusted(inset, inset, -inset, -inset), radius, radius);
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

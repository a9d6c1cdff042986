#include "dashboard/control_style.h"

#include "dashboard/palette.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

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

} // namespace

ControlStyle::ControlStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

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

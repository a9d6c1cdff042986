#include "dashboard/style_action_button.h"

#include "dashboard/palette.h"
#include "dashboard/style_panel.h"
#include "dashboard/symbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace plomvex {

namespace {

constexpr int kHorizontalPadding = 12;
constexpr int kVerticalPadding = 8;
constexpr int kSymbolSpacing = 6;
constexpr double kLabelPointSize = 13;
constexpr double kDisabledOpacity = 0.45;
constexpr double kPressedOpacity = 0.68;

QFont labelFont()
{
    QFont font;
    font.setPixelSize(qRound(kLabelPointSize));
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

ActionStyleLook actionStyleLook(bool prominent, bool enabled, bool pressed, const QColor& accent)
{
    ActionStyleLook look;
    look.fill = prominent ? accent : Palette::card();
    look.foreground = prominent ? Palette::canvas() : Palette::text();
    look.border = !prominent;
    look.opacity = !enabled ? kDisabledOpacity : (pressed ? kPressedOpacity : 1.0);
    return look;
}

ActionButton::ActionButton(const QString& text, bool prominent, QWidget* parent)
    : ActionButton(QString(), text, prominent, parent)
{
}

ActionButton::ActionButton(const QString& symbol, const QString& text, bool prominent, QWidget* parent)
    : QPushButton(text, parent), symbol_(symbol), prominent_(prominent)
{
    setFont(labelFont());
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

QSize ActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding;
    if (!symbol_.isEmpty())
        width += metrics.height() + kSymbolSpacing;
    return {width, metrics.height() + 2 * kVerticalPadding};
}

void ActionButton::paintEvent(QPaintEvent*)
{
    const ActionStyleLook look = actionStyleLook(prominent_, isEnabled(), isDown(), workAccent(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    paintRoundedCard(painter, QRectF(rect()), kButtonRadius, look.fill,
                     look.border ? Palette::line() : QColor());
    const QFontMetrics metrics(font());
    int contentWidth = metrics.horizontalAdvance(text());
    const int symbolSize = metrics.height();
    if (!symbol_.isEmpty())
        contentWidth += symbolSize + kSymbolSpacing;
    int x = (width() - contentWidth) / 2;
    if (!symbol_.isEmpty()) {
        paintSymbol(painter, QRectF(x, (height() - symbolSize) / 2.0, symbolSize, symbolSize), symbol_,
                    look.foreground, 0.8);
        x += symbolSize + kSymbolSpacing;
    }
    painter.setPen(look.foreground);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace plomvex

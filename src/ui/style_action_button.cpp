#include "ui/program_accent.h"
#include "ui/style_action_button.h"

#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"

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
    setFont(pixelFont(kLabelPointSize, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
}

QFont actionStyleFont()
{
    return pixelFont(kLabelPointSize, QFont::DemiBold);
}

QSize actionStyleSize(const QString& symbol, const QString& text)
{
    const QFontMetrics metrics(pixelFont(kLabelPointSize, QFont::DemiBold));
    int width = metrics.horizontalAdvance(text) + 2 * kHorizontalPadding;
    if (!symbol.isEmpty())
        width += metrics.height() + kSymbolSpacing;
    return {width, metrics.height() + 2 * kVerticalPadding};
}

void paintActionStyle(QPainter& painter, const QRectF& rect, const QString& symbol, const QString& text,
                      const ActionStyleLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    paintRoundedCard(painter, rect, kButtonRadius, look.fill,
                     look.border ? (look.borderColour.isValid() ? look.borderColour : Palette::line()) : QColor());
    const QFont font = pixelFont(kLabelPointSize, QFont::DemiBold);
    const QFontMetrics metrics(font);
    int contentWidth = metrics.horizontalAdvance(text);
    const int symbolSize = metrics.height();
    if (!symbol.isEmpty())
        contentWidth += symbolSize + kSymbolSpacing;
    double x = rect.x() + (rect.width() - contentWidth) / 2;
    if (!symbol.isEmpty()) {
        paintSymbol(painter, QRectF(x, rect.y() + (rect.height() - symbolSize) / 2.0, symbolSize, symbolSize), symbol,
                    look.foreground, 0.8);
        x += symbolSize + kSymbolSpacing;
    }
    painter.setPen(look.foreground);
    painter.setFont(font);
    painter.drawText(QRectF(x, rect.y(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

QSize ActionButton::sizeHint() const
{
    return actionStyleSize(symbol_, text());
}

void ActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ActionStyleLook look = actionStyleLook(prominent_, isEnabled(), isDown(), programAccent());
    if (destructive_ && !prominent_) {
        look.foreground = Palette::ember();
        look.borderColour = Palette::ember();
    }
    paintActionStyle(painter, QRectF(rect()), symbol_, text(), look);
}

} // namespace plomvex

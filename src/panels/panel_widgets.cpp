#include "panels/panel_widgets.h"

#include "dashboard/palette.h"
#include "dashboard/style_action_button.h"
#include "dashboard/style_panel.h"
#include "dashboard/symbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace plomvex {

namespace {
constexpr int kSymbolGap = 5;
constexpr int kMenuPaddingX = 10;
constexpr int kMenuPaddingY = 6;
constexpr double kDisabledOpacity = 0.45;
} // namespace

QFont pixelFont(double size, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

TextButton::TextButton(const QString& symbol, const QString& text, const QColor& colour, double pointSize,
                       QWidget* parent)
    : QPushButton(text, parent), symbol_(symbol), colour_(colour)
{
    setFont(pixelFont(pointSize, QFont::Medium));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
}

void TextButton::setColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    if (!symbol_.isEmpty())
        width += metrics.height() + kSymbolGap;
    return {width + 4, metrics.height() + 4};
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(!isEnabled() ? kDisabledOpacity : (isDown() ? 0.6 : 1.0));
    const QFontMetrics metrics(font());
    int x = 2;
    if (!symbol_.isEmpty()) {
        const int side = metrics.height();
        paintSymbol(painter, QRectF(x, (height() - side) / 2.0, side, side), symbol_, colour_, 0.75);
        x += side + kSymbolGap;
    }
    painter.setPen(colour_);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text(), Qt::ElideRight, width() - x));
}

SymbolMenuButton::SymbolMenuButton(const QString& symbol, const QString& title, QWidget* parent)
    : QToolButton(parent), symbol_(symbol)
{
    setText(title);
    setAccessibleName(title);
    setFont(pixelFont(12, QFont::DemiBold));
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolMenuButton::setLabel(const QString& symbol, const QString& title)
{
    if (symbol == symbol_ && title == text())
        return;
    symbol_ = symbol;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize SymbolMenuButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int side = metrics.height();
    return {metrics.horizontalAdvance(text()) + side + kSymbolGap + 2 * kMenuPaddingX + side, side + 2 * kMenuPaddingY};
}

void SymbolMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ActionStyleLook look = actionStyleLook(false, isEnabled(), isDown(), workAccent(this));
    painter.setOpacity(look.opacity);
    paintRoundedCard(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kButtonRadius, look.fill, Palette::line());
    const QFontMetrics metrics(font());
    const int side = metrics.height();
    int x = kMenuPaddingX;
    paintSymbol(painter, QRectF(x, (height() - side) / 2.0, side, side), symbol_, workAccent(this), 0.8);
    x += side + kSymbolGap;
    painter.setPen(look.foreground);
    painter.setFont(font());
    const int textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + kSymbolGap;
    paintSymbol(painter, QRectF(x, (height() - side) / 2.0, side * 0.8, side), QStringLiteral("chevron.down"),
                Palette::muted(), 0.55);
}

} // namespace plomvex

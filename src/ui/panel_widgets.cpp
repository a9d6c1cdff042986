#include "ui/panel_widgets.h"

#include "ui/accessible_control.h"
#include "ui/control_style.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {
constexpr int kSymbolGap = 5;
constexpr int kMenuPaddingX = 10;
constexpr int kMenuPaddingY = 6;
constexpr double kDisabledOpacity = 0.45;
constexpr int kSpinIntervalMs = 80;
} // namespace

StateDot::StateDot(int diameter, const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StateDot::setColour(const QColor& colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    update();
}

void StateDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawEllipse(QRectF(rect()));
}

CapsuleFrame::CapsuleFrame(const QColor& fill, const QColor& edge, double maxRadius, QWidget* parent)
    : QWidget(parent), fill_(fill), edge_(edge), maxRadius_(maxRadius)
{
}

void CapsuleFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool edged = edge_.alpha() > 0;
    const QRectF r = edged ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    const double radius = std::min(maxRadius_, r.height() / 2);
    painter.setPen(edged ? QPen(edge_, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill_);
    painter.drawRoundedRect(r, radius, radius);
}

RemindBellButton::RemindBellButton(Look look, int size, QWidget* parent) : QAbstractButton(parent), look_(look)
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    makeKeyboardButton(this);
    setAttribute(Qt::WA_Hover);
    setToolTip(QStringLiteral("Remind me to work on this"));
    setAccessibleName(QStringLiteral("Remind me to work on this"));
    if (look == Look::glass)
        ControlStyle::setRoundFocusRing(this, size);
    spin_.setInterval(kSpinIntervalMs);
    connect(&spin_, &QTimer::timeout, this, [this] {
        turn_ = (turn_ + 1) % 12;
        update();
    });
}

void RemindBellButton::setPreparing(bool preparing, bool reduceMotion)
{
    reduceMotion_ = reduceMotion;
    const bool changed = preparing != preparing_;
    preparing_ = preparing;
    syncSpin();
    if (changed)
        update();
}

void RemindBellButton::syncSpin()
{
    if (preparing_ && !reduceMotion_ && isVisible())
        spin_.start();
    else
        spin_.stop();
}

void RemindBellButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    syncSpin();
}

void RemindBellButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    syncSpin();
}

void RemindBellButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const bool glass = look_ == Look::glass;
    if (glass)
        paintPopupGlass(painter, this, bounds, bounds.width() / 2 + 0.5, 0.9);
    if (!preparing_) {
        const QColor bell = glass ? QColor(Qt::white) : (underMouse() ? Palette::text() : Palette::muted());
        paintSymbol(painter, bounds.adjusted(6, 6, -6, -6), QStringLiteral("bell.badge"), bell, glass ? 0.95 : 0.9);
        return;
    }
    // A small turning spinner, as a mini progress indicator.
    const QColor tick = glass ? QColor(Qt::white) : Palette::text();
    const double inner = bounds.width() * 0.14;
    const double outer = bounds.width() * 0.25;
    for (int i = 0; i < 12; ++i) {
        painter.save();
        painter.translate(bounds.center());
        painter.rotate(30.0 * i);
        painter.setPen(QPen(withAlpha(tick, 0.25 + 0.75 * double((i - turn_ + 12) % 12) / 11.0), 1.5, Qt::SolidLine,
                            Qt::RoundCap));
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        painter.restore();
    }
}

TextButton::TextButton(const QString& symbol, const QString& text, const QColor& colour, double pointSize,
                       QWidget* parent)
    : QPushButton(text, parent), symbol_(symbol), colour_(colour)
{
    setFont(pixelFont(pointSize, QFont::Medium));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    // Gives way below its whole text (`minimumSizeHint`), where a push button would not.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextButton::setColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

void TextButton::followAccent()
{
    followsAccent_ = true;
    update();
}

QColor TextButton::colour() const
{
    return followsAccent_ ? programAccent() : colour_;
}

QSize TextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text());
    if (!symbol_.isEmpty())
        width += metrics.height() + kSymbolGap;
    return {width + 4, metrics.height() + 4};
}

QSize TextButton::minimumSizeHint() const
{
    // The fewest letters of its text it keeps room for.
    constexpr int kLeastCharacters = 4;
    const QFontMetrics metrics(font());
    const QSize whole = sizeHint();
    int least = metrics.averageCharWidth() * kLeastCharacters + metrics.horizontalAdvance(QChar(0x2026)) + 4;
    if (!symbol_.isEmpty())
        least += metrics.height() + kSymbolGap;
    return {std::min(whole.width(), least), whole.height()};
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
        paintSymbol(painter, QRectF(x, (height() - side) / 2.0, side, side), symbol_, colour(), 0.75);
        x += side + kSymbolGap;
    }
    painter.setPen(colour());
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     nameLine(text(), font(), width() - x));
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
    const ActionStyleLook look = actionStyleLook(false, isEnabled(), isDown(), programAccent());
    painter.setOpacity(look.opacity);
    paintRoundedCard(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kButtonRadius, look.fill, Palette::line());
    const QFontMetrics metrics(font());
    const int side = metrics.height();
    int x = kMenuPaddingX;
    paintSymbol(painter, QRectF(x, (height() - side) / 2.0, side, side), symbol_, programAccent(), 0.8);
    x += side + kSymbolGap;
    painter.setPen(look.foreground);
    painter.setFont(font());
    const int textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + kSymbolGap;
    paintSymbol(painter, QRectF(x, (height() - side) / 2.0, side * 0.8, side), QStringLiteral("chevron.down"),
                Palette::muted(), 0.55);
}

FittingLine::FittingLine(double minimumScale, Overflow overflow, QWidget* parent)
    : QLabel(parent), minimumScale_(minimumScale), overflow_(overflow)
{
    setTextFormat(Qt::PlainText);
}

namespace {

QFont scaledFont(QFont font, double scale)
{
    if (scale >= 1)
        return font;
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * scale))));
    else
        font.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
    return font;
}

} // namespace

double FittingLine::drawnScale() const
{
    const double natural = QFontMetricsF(font()).horizontalAdvance(text());
    const double room = contentsRect().width();
    if (natural <= room || natural <= 0)
        return 1;
    return std::max(minimumScale_, room / natural);
}

QString FittingLine::drawnText() const
{
    const QFont drawn = scaledFont(font(), drawnScale());
    const double room = contentsRect().width();
    if (overflow_ == Overflow::elide && QFontMetricsF(drawn).horizontalAdvance(text()) > room)
        return nameLine(text(), drawn, room);
    return text();
}

QSize FittingLine::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void FittingLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont drawn = scaledFont(font(), drawnScale());
    p.setFont(drawn);
    p.setPen(palette().color(foregroundRole()));
    QRectF box = contentsRect();
    const QFontMetricsF metrics(drawn);
    const double width = metrics.horizontalAdvance(text());
    if (width > box.width() && overflow_ == Overflow::elide) {
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, drawnText());
        return;
    }
    if (width > box.width() && width > 0) {
        // At its smallest size the line is narrowed instead of cut.
        const double squeeze = box.width() / width;
        p.translate(box.left(), 0);
        p.scale(squeeze, 1);
        box = QRectF(0, box.top(), width, box.height());
    }
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace plomvex

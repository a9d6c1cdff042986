#include "panels/desktop_clock.h"

#include "ui/dashboard_widgets.h"
#include "ui/style_panel.h"
#include "engine/tracker.h"
#include "ui/home_content.h"
#include "panels/panel_window.h"
#include "platform/panel_windows.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextLayout>

#include <cmath>

namespace plomvex {

namespace {

constexpr int kFadeMs = 270;
constexpr QSizeF kTimeBlock {232, 94};
constexpr double kTimeBlockRadius = 27;
constexpr double kQuoteCardRadius = 17;

QRegion roundedRegion(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

bool desktopClockVisible(const TrackingData& data, FloatingStyle style, bool itemActive, bool inactive)
{
    return data.desktopClockEnabled.value_or(false) && style != FloatingStyle::companion && itemActive && !inactive;
}

bool desktopQuotesOn(const TrackingData& data, bool visible)
{
    return visible && data.desktopClockQuotes.value_or(true) && !data.checkIn;
}

std::optional<size_t> desktopClockScreen(const FloatingPreferences& preferences,
                                         const std::vector<DesktopScreen>& screens)
{
    if (screens.empty())
        return std::nullopt;
    if (preferences.customX && preferences.customY) {
        if (const std::optional<size_t> screen = screenAt(screens, QPointF(*preferences.customX, *preferences.customY)))
            return screen;
    }
    return 0;
}

QPointF desktopClockOrigin(const QRectF& visibleFrame, const QSizeF& size)
{
    // Desktop coordinates grow upwards: the panel's top edge sits 12 pt under the frame's top.
    return {visibleFrame.center().x() - size.width() / 2, visibleFrame.bottom() - size.height() - 12};
}

// --- DesktopClockFace ---

DesktopClockFace::DesktopClockFace(QWidget* parent)
    : QWidget(parent), now_([] { return QDateTime::currentDateTime(); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("PLOMVEX desktop clock"));
    fade_.setDuration(kFadeMs);
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        quoteOpacity_ = value.toDouble();
        update();
    });
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        if (!quote_) {
            shown_.reset();
            notifyOutline();
        }
        update();
    });
}

void DesktopClockFace::setQuote(const std::optional<DesktopQuote>& quote, bool reduceMotion)
{
    if (quote == quote_)
        return;
    quote_ = quote;
    fade_.stop();
    if (quote)
        shown_ = quote;
    const double target = quote ? 1 : 0;
    if (reduceMotion || !isVisible()) {
        quoteOpacity_ = target;
        if (!quote)
            shown_.reset();
        notifyOutline();
        update();
        return;
    }
    notifyOutline();
    // A new quote replacing another comes in from clear.
    fade_.setStartValue(quote ? 0.0 : quoteOpacity_);
    fade_.setEndValue(target);
    fade_.start();
}

void DesktopClockFace::scheduleMinute()
{
    const QDateTime now = now_();
    const qint64 intoMinute = now.toMSecsSinceEpoch() % 60000;
    delays_.cancel(minute_);
    minute_ = delays_.schedule((60000 - intoMinute + 50) / 1000.0, [this] {
        minute_ = 0;
        update();
        scheduleMinute();
    });
}

void DesktopClockFace::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    scheduleMinute();
}

void DesktopClockFace::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    delays_.cancel(minute_);
    minute_ = 0;
    fade_.stop();
}

QRectF DesktopClockFace::timeBlock() const
{
    return {(width() - kTimeBlock.width()) / 2, 0, kTimeBlock.width(), kTimeBlock.height()};
}

QRectF DesktopClockFace::quoteCard() const
{
    if (!shown_)
        return {};
    const QuoteLines lines = quoteLines(*shown_);
    const double cardWidth = width() - 10;
    const double textWidth = cardWidth - 38;
    const QRectF quoteBounds = QFontMetricsF(pixelFont(14, QFont::Medium))
                                   .boundingRect(QRectF(0, 0, textWidth, 10000), Qt::AlignHCenter | Qt::TextWordWrap,
                                                 lines.quote);
    const double authorHeight = QFontMetricsF(pixelFont(10, QFont::DemiBold)).height();
    return {5, timeBlock().bottom() + 8, cardWidth, 13 + quoteBounds.height() + 8 + authorHeight + 13};
}

QRegion DesktopClockFace::outline() const
{
    QRegion region = roundedRegion(timeBlock(), kTimeBlockRadius);
    if (shown_)
        region += roundedRegion(quoteCard(), kQuoteCardRadius);
    return region;
}

void DesktopClockFace::setOutlineChanged(std::function<void()> changed)
{
    outlineChanged_ = std::move(changed);
}

void DesktopClockFace::notifyOutline()
{
    if (outlineChanged_)
        outlineChanged_();
}

void DesktopClockFace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    notifyOutline();
}

void DesktopClockFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QDateTime now = now_();
    const QLocale locale;

    // The time block: hour and minute over the weekday and date.
    const QRectF block = timeBlock();
    paintPopupGlass(painter, this, block, kTimeBlockRadius, 0.91);
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss")); // never seconds, whatever the locale
    const QString time = locale.toString(now.time(), format);
    QFont timeFont = pixelFont(52, QFont::Light);
    timeFont.setLetterSpacing(QFont::AbsoluteSpacing, -1.2);
    timeFont.setStyleHint(QFont::Monospace);
    // Shrinks down to 0.68 of its size when the locale's text is wide.
    const double room = block.width() - 10;
    for (double scale = 1.0; scale >= 0.68; scale -= 0.04) {
        timeFont.setPixelSize(int(std::round(52 * scale)));
        if (QFontMetricsF(timeFont).horizontalAdvance(time) <= room)
            break;
    }
    painter.setPen(Qt::white);
    painter.setFont(timeFont);
    const QFontMetricsF timeMetrics(timeFont);
    const QFont dateFont = pixelFont(11, QFont::Medium);
    const QFontMetricsF dateMetrics(dateFont);
    const double textHeight = timeMetrics.height() + dateMetrics.height();
    const double top = block.top() + (block.height() - textHeight) / 2;
    painter.drawText(QRectF(block.left(), top, block.width(), timeMetrics.height()), Qt::AlignCenter, time);
    painter.setFont(dateFont);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.74));
    const QString date = LocaleTexts(locale).weekdayShortMonthDay(now.date());
    painter.drawText(QRectF(block.left(), top + timeMetrics.height(), block.width(), dateMetrics.height()),
                     Qt::AlignCenter, date);

    // The quote card under it.
    if (!shown_ || quoteOpacity_ <= 0)
        return;
    const QuoteLines lines = quoteLines(*shown_);
    const QFont quoteFont = pixelFont(14, QFont::Medium);
    const QFont authorFont = pixelFont(10, QFont::DemiBold);
    const double textWidth = width() - 10 - 38;
    const QRectF quoteBounds = QFontMetricsF(quoteFont).boundingRect(
        QRectF(0, 0, textWidth, 10000), Qt::AlignHCenter | Qt::TextWordWrap, lines.quote);
    const double authorHeight = QFontMetricsF(authorFont).height();
    const QRectF card = quoteCard();
    painter.setOpacity(quoteOpacity_);
    paintPopupGlass(painter, this, card, kQuoteCardRadius, 0.94);
    painter.setPen(Qt::white);
    painter.setFont(quoteFont);
    painter.drawText(QRectF(card.left() + 19, card.top() + 13, textWidth, quoteBounds.height()),
                     Qt::AlignHCenter | Qt::TextWordWrap, lines.quote);
    painter.setFont(authorFont);
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.73));
    painter.drawText(QRectF(card.left() + 19, card.top() + 13 + quoteBounds.height() + 8, textWidth, authorHeight),
                     Qt::AlignCenter, lines.author);
}

// --- DesktopClock ---

DesktopClock::DesktopClock(Tracker& tracker, PanelWindows* windows, QObject* parent)
    : QObject(parent),
      tracker_(tracker),
      windows_(windows),
      random_(QRandomGenerator::global()),
      cycle_(*QRandomGenerator::global()),
      layout_(currentDesktopLayout)
{
}

DesktopClock::~DesktopClock()
{
    delete window_;
}

void DesktopClock::makePanel()
{
    const bool managed = windows_ && windows_->compositing();
    PanelLook look {QStringLiteral("PLOMVEX desktop clock"), kDesktopClockSize, 0, false};
    look.belowOthers = managed;
    window_ = new PanelWindow(look, windows_);
    window_->setWindowFlag(Qt::WindowTransparentForInput, true);
    applyMode(managed);
    // A compositing manager that starts or stops later turns the clock into the other kind
    // of window as well.
    window_->setModeChanged([this](bool translucent) { applyMode(translucent); });
    face_ = new DesktopClockFace(window_);
    face_->setQuote(quote_, true);
    // Where no compositor blends it, the window is cut to the glass it draws: the time
    // block, and the quote's card while one shows.
    face_->setOutlineChanged([this] { window_->setOutline(face_->outline().translated(face_->pos())); });
    window_->setContent(face_);
}

void DesktopClock::applyMode(bool managed)
{
    // Where a compositor runs, the clock is a window like others to the window manager:
    // stacked under the user's windows on every workspace, so a full-screen video, a
    // presentation or a screen locker covers it, and never given the keyboard. Without
    // one it is cut to its glass, and a window the window manager frames takes clicks on
    // its frame, which the window's own empty input shape does not cover: the window
    // manager is kept out, and the window floats on every workspace above the others on
    // its own. Either way the mouse goes through it.
    window_->setBelowOthers(managed);
    window_->setWindowFlag(Qt::X11BypassWindowManagerHint, !managed);
    window_->setWindowFlag(Qt::WindowDoesNotAcceptFocus, managed);
}

void DesktopClock::update(bool inactive, double uptime)
{
    const TrackingData& data = tracker_.data();
    const FloatingPreferences preferences = tracker_.floatingPreferences();
    const bool visible = desktopClockVisible(data, preferences.style, tracker_.activeItem().has_value(), inactive);
    cycle_.advance(desktopQuotesOn(data, visible), uptime, *random_);
    if (quote_ != cycle_.current) {
        quote_ = cycle_.current;
        if (face_)
            face_->setQuote(quote_, tracker_.reduceMotion());
    }
    if (!visible) {
        hide();
        return;
    }
    const DesktopLayout layout = layout_();
    const std::optional<size_t> screen = desktopClockScreen(preferences, layout.screens);
    if (!screen) {
        hide();
        return;
    }
    if (!window_)
        makePanel();
    const QPointF origin = desktopClockOrigin(layout.screens[*screen].visibleFrame, kDesktopClockSize);
    const QRectF frame(origin, kDesktopClockSize);
    if (frameNeedsApplying(window_->desktopFrame(layout.space), frame))
        window_->setDesktopFrame(frame, layout.space);
    window_->orderFront();
}

void DesktopClock::hide()
{
    if (window_ && window_->isVisible())
        window_->orderOut();
}

} // namespace plomvex

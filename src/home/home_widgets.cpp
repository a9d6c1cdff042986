#include "home/home_widgets.h"

#include "ui/accessible_control.h"
#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/symbols.h"
#include "ui/glass_controls.h"
#include "engine/tracker.h"
#include "model/duration_text.h"
#include "model/text.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace plomvex {

// --- goal display ---

constexpr double kNumbersTitleMaximumWidth = 240;

HomeGoalDisplay::HomeGoalDisplay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void HomeGoalDisplay::setProgress(const HomeGoalProgress& progress, HomeGoalStyle style, bool compact)
{
    if (progress == progress_ && style == style_ && compact == compact_)
        return;
    const bool reshaped = style != style_ || compact != compact_;
    progress_ = progress;
    style_ = style;
    compact_ = compact;
    const LocaleTexts locale;
    setAccessibleName(goalAccessibleText(progress_, locale));
    setToolTip(goalHelpText(progress_));
    if (reshaped)
        updateGeometry();
    adjustSize();
    update();
}

QSize HomeGoalDisplay::sizeHint() const
{
    switch (style_) {
    case HomeGoalStyle::bar: return {295, 40};
    case HomeGoalStyle::ring: return compact_ ? QSize(220, 46 + 2 * 4 + 34) : QSize(260, 78 + 2 * 7 + 44);
    case HomeGoalStyle::numbers: {
        const QFontMetricsF big(pixelFont(21, QFont::Medium));
        const QFontMetricsF small(pixelFont(11, QFont::DemiBold));
        const LocaleTexts locale;
        const double left = big.horizontalAdvance(goalPercentText(progress_.credited, progress_.target, locale));
        // A long goal name is cut rather than widening the display over the page.
        const double title = std::min(kNumbersTitleMaximumWidth,
                                      QFontMetricsF(pixelFont(10, QFont::DemiBold)).horizontalAdvance(progress_.title));
        const double right = std::max(title,
            small.horizontalAdvance(durationText(progress_.credited) + QStringLiteral(" / ") + goalHoursText(progress_.target)));
        return {int(std::ceil(left + 10 + right)) + 2, 40};
    }
    }
    return {295, 40};
}

void HomeGoalDisplay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const LocaleTexts locale;
    const QString percent = goalPercentText(progress_.credited, progress_.target, locale);
    const QString credited = durationText(progress_.credited);
    const QString target = goalHoursText(progress_.target);
    const double fraction = goalFraction(progress_.credited, progress_.target);
    const QColor paper = WallpaperPalette::paper();
    const double w = width();

    switch (style_) {
    case HomeGoalStyle::bar: {
        p.setFont(pixelFont(10, QFont::DemiBold));
        shadowText(p, QRectF(0, 0, w, 16), Qt::AlignLeft | Qt::AlignVCenter, nameLines(progress_.title, p.font(), w, 1).front(),
                   withAlpha(paper, 0.84));
        const QFont figures = pixelFont(11, QFont::DemiBold);
        p.setFont(figures);
        const QFontMetricsF fm(figures);
        const QString right = credited + QStringLiteral(" / ") + target;
        const double leftWidth = fm.horizontalAdvance(percent);
        const double rightWidth = fm.horizontalAdvance(right);
        const double rowY = 22;
        shadowText(p, QRectF(0, rowY, leftWidth + 1, 16), Qt::AlignLeft | Qt::AlignVCenter, percent, paper);
        shadowText(p, QRectF(w - rightWidth - 1, rowY, rightWidth + 1, 16), Qt::AlignRight | Qt::AlignVCenter, right, paper);
        const double barX = leftWidth + 9;
        const double barWidth = std::max(0.0, w - rightWidth - 9 - barX);
        const QRectF bar(barX, rowY + 6, barWidth, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.19f));
        p.drawRoundedRect(bar, 2, 2);
        const double fill = barWidth * std::clamp(fraction, 0.0, 1.0);
        if (fill > 0) {
            p.setBrush(QColor::fromRgbF(1, 1, 1, 0.88f));
            p.drawRoundedRect(QRectF(barX, bar.y(), fill, 4), 2, 2);
        }
        break;
    }
    case HomeGoalStyle::ring: {
        const double line = compact_ ? 4 : 6;
        const double diameter = compact_ ? 46 : 78;
        const double spacing = compact_ ? 4 : 7;
        const QFont titleFont = pixelFont(compact_ ? 11 : 13, QFont::DemiBold);
        const double titleHeight = QFontMetricsF(titleFont).height();
        p.setFont(titleFont);
        const QString title = nameLines(progress_.title, titleFont, w, 1).front();
        shadowText(p, QRectF(0, 0, w, titleHeight), Qt::AlignHCenter | Qt::AlignVCenter, title, paper);
        const QRectF square((w - diameter) / 2, titleHeight + spacing, diameter, diameter);
        const QRectF circle = square.adjusted(line / 2, line / 2, -line / 2, -line / 2);
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.24f), line, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        if (progress_.target > 0 && fraction > 0) {
            p.setPen(QPen(Qt::white, line, Qt::SolidLine, Qt::RoundCap));
            // From the top, clockwise.
            p.drawArc(circle, 90 * 16, -int(std::round(std::min(fraction, 1.0) * 360 * 16)));
        }
        QFont percentFont = pixelFont(compact_ ? 13 : 22, QFont::Bold);
        const double room = diameter - 2 * (line + 4);
        const double natural = QFontMetricsF(percentFont).horizontalAdvance(percent);
        if (natural > room)
            scaleFont(percentFont, std::max(0.67, room / natural));
        p.setFont(percentFont);
        shadowText(p, square, Qt::AlignCenter, percent, paper);
        const QFont under = pixelFont(compact_ ? 10 : 12, QFont::DemiBold);
        p.setFont(under);
        shadowText(p, QRectF(0, square.bottom() + spacing, w, QFontMetricsF(under).height()), Qt::AlignHCenter,
                   credited + QStringLiteral(" of ") + target, paper);
        break;
    }
    case HomeGoalStyle::numbers: {
        const QFont big = pixelFont(21, QFont::Medium);
        p.setFont(big);
        const double left = QFontMetricsF(big).horizontalAdvance(percent);
        shadowText(p, QRectF(0, 0, left + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, percent, paper);
        p.setFont(pixelFont(10, QFont::DemiBold));
        shadowText(p, QRectF(left + 10, 3, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   nameLines(progress_.title, p.font(), w - left - 10, 1).front(), withAlpha(paper, 0.84));
        p.setFont(pixelFont(11, QFont::DemiBold));
        shadowText(p, QRectF(left + 10, 21, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   credited + QStringLiteral(" / ") + target, paper);
        break;
    }
    }
}

} // namespace plomvex

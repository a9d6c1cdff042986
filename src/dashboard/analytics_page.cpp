#include "dashboard/analytics_page.h"

#include "ui/dashboard_widgets.h"
#include "ui/overview_content.h"
#include "dashboard/overview_page.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

namespace {

constexpr int kChartHeight = 175;
constexpr int kChartTopPadding = 5;
constexpr double kBarRadius = 3;
constexpr double kBarWidthShare = 0.62;
constexpr int kAxisLabelGap = 6;
constexpr int kDayLabelHeight = 18;

QFont axisFont()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

} // namespace

DailyChartView::DailyChartView(DailyChart chart, QWidget* parent) : QWidget(parent), chart_(std::move(chart))
{
    setFixedHeight(kChartHeight + kChartTopPadding);
    setAccessibleName(QStringLiteral("Daily time tracked"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DailyChartView::sizeHint() const
{
    return {600, kChartHeight + kChartTopPadding};
}

void DailyChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(axisFont());
    const QFontMetrics metrics(painter.font());

    int labelWidth = 0;
    for (const AxisMark& mark : chart_.minuteMarks)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(mark.label));
    const QRectF plot(labelWidth + kAxisLabelGap, kChartTopPadding + metrics.height() / 2.0,
                      width() - labelWidth - kAxisLabelGap - 1,
                      kChartHeight - kDayLabelHeight - metrics.height() / 2.0);
    const auto yOf = [&](double minutes) {
        return plot.bottom() - (chart_.scale.top > 0 ? minutes / chart_.scale.top : 0) * plot.height();
    };

    // Value axis: a grid line and a label at every step.
    for (const AxisMark& mark : chart_.minuteMarks) {
        const double y = yOf(mark.value);
        painter.setPen(QPen(Palette::line(), 1));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Palette::muted());
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, labelWidth, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, mark.label);
    }

    // One bar per day, each spanning its day's slot.
    const std::size_t count = std::max<std::size_t>(chart_.bars.size(), 1);
    const double slot = plot.width() / double(count);
    const QColor accent = programAccent();
    for (std::size_t i = 0; i < chart_.bars.size(); ++i) {
        const double minutes = std::min(chart_.bars[i].minutes, chart_.scale.top);
        if (minutes <= 0)
            continue;
        const double barWidth = slot * kBarWidthShare;
        const QRectF bar(plot.left() + i * slot + (slot - barWidth) / 2, yOf(minutes), barWidth,
                         plot.bottom() - yOf(minutes));
        QPainterPath path;
        path.addRoundedRect(bar, std::min(kBarRadius, bar.height() / 2), std::min(kBarRadius, bar.height() / 2));
        painter.fillPath(path, accent);
    }

    painter.setPen(Palette::muted());
    for (const AxisMark& mark : chart_.dayMarks) {
        // Centred under the day's bar.
        const double centre = plot.left() + (mark.index + 0.5) * slot;
        const LabelSpan span =
            dayLabelSpan(centre, double(metrics.horizontalAdvance(mark.label)) + 4, plot.left(), plot.right());
        painter.drawText(QRectF(span.left, plot.bottom() + 3, span.width, kDayLabelHeight),
                         Qt::AlignHCenter | Qt::AlignTop, mark.label);
    }

    if (chart_.placeholder) {
        const QString text = QString::fromUtf8(kChartPlaceholderText);
        QFont font;
        font.setPixelSize(13);
        painter.setFont(font);
        const QFontMetrics textMetrics(font);
        const QSizeF size(textMetrics.horizontalAdvance(text) + 16, textMetrics.height() + 16);
        const QRectF box(plot.center().x() - size.width() / 2, plot.center().y() - size.height() / 2,
                         size.width(), size.height());
        paintRoundedCard(painter, box, 5, Palette::card(), QColor());
        painter.setPen(Palette::muted());
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

void DailyChartView::setChart(DailyChart chart)
{
    chart_ = std::move(chart);
    update();
}

AnalyticsPage::AnalyticsPage(const std::function<QWidget*(QWidget* parent)>& workTimes, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(17);
    periodCards_ = new PeriodCardsRow(this);
    layout->addWidget(periodCards_);

    auto* chartCard = new PanelCard(this);
    auto* chartLayout = static_cast<QVBoxLayout*>(chartCard->layout());
    chartLayout->setSpacing(16);
    auto* header = new QHBoxLayout();
    chartHeader_ = makeTextLabel(QString(), 17, QFont::DemiBold, Palette::text(), chartCard);
    header->addWidget(chartHeader_, 0, Qt::AlignBaseline);
    header->addStretch();
    activeDays_ = makeTextLabel(QString(), 12, QFont::Normal, Palette::muted(), chartCard);
    activeDays_->setObjectName(QStringLiteral("activeDays"));
    header->addWidget(activeDays_, 0, Qt::AlignBaseline);
    chartLayout->addLayout(header);
    chart_ = new DailyChartView(DailyChart{}, chartCard);
    chartLayout->addWidget(chart_);
    layout->addWidget(chartCard);

    if (workTimes) {
        if (QWidget* times = workTimes(this))
            layout->addWidget(times);
    }

    auto* tiles = new QHBoxLayout();
    tiles->setSpacing(12);
    layout->addLayout(tiles);
    tiles_.reserve(kActivityTileCount);
    for (int i = 0; i < kActivityTileCount; ++i) {
        auto* card = new PanelCard(this);
        auto* column = static_cast<QVBoxLayout*>(card->layout());
        column->setSpacing(12);
        auto* icon = new QHBoxLayout();
        auto* symbol = new SymbolLabel(QString(), 17, Palette::muted(), card);
        icon->addWidget(symbol);
        icon->addStretch();
        column->addLayout(icon);
        auto* metric = new QVBoxLayout();
        metric->setSpacing(4);
        QLabel* value = makeTextLabel(QString(), 25, QFont::DemiBold, Palette::text(), card);
        QFont valueFont = value->font();
        valueFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
        value->setFont(valueFont);
        metric->addWidget(value);
        QLabel* title = makeCaption(QString(), card);
        metric->addWidget(title);
        column->addLayout(metric);
        tiles->addWidget(card, 1);
        tiles_.push_back({card, symbol, value, title});
    }
}

void AnalyticsPage::apply(const Report& report, ReportPeriod period, const Calendar& calendar)
{
    periodCards_->apply(periodCards(report));
    DailyChart chart = dailyChart(report, period, calendar);
    setTextIfChanged(chartHeader_, chart.header);
    setTextIfChanged(activeDays_, chart.activeDays);
    if (!(chart == chart_->chart()))
        chart_->setChart(std::move(chart));
    const std::vector<ActivityTile> tiles = activityTiles(report, calendar.locale());
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const bool shown = i < tiles.size();
        tiles_[i].card->setVisible(shown);
        if (!shown)
            continue;
        tiles_[i].symbol->setSymbol(tiles[i].symbol);
        setTextIfChanged(tiles_[i].value, tiles[i].value);
        setTextIfChanged(tiles_[i].title, tiles[i].title);
        const QString name = tiles[i].title + QStringLiteral(", ") + tiles[i].value;
        if (tiles_[i].card->accessibleName() != name)
            tiles_[i].card->setAccessibleName(name);
    }
}

} // namespace plomvex

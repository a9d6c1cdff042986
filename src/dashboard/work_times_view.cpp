#include "dashboard/work_times_view.h"

#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "dashboard/dashboard_window.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "dashboard/work_times_content.h"
#include "engine/tracker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

namespace {

constexpr int kCardSpacing = 14;
constexpr int kBarMaximumWidth = 200;
constexpr int kDurationWidth = 74;
constexpr int kHeaderSymbolSize = 18;

QWidget* makeItemRow(const WorkTimesRow& row, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCardSpacing);
    layout->addWidget(makeNameLabel(row.name, 1, 13, QFont::Medium, Palette::text(), widget), 1);
    auto* bar = new ShareBar(row.share, widget);
    bar->setAccessibleName(row.accessibleName);
    layout->addWidget(bar, 1, Qt::AlignVCenter);
    // The system fonts here draw digits at one width already, so the columns line up.
    QLabel* duration = makeTextLabel(row.duration, 13, QFont::Medium, Palette::text(), widget);
    duration->setFixedWidth(kDurationWidth);
    duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(duration);
    return widget;
}

QWidget* makeGroupCard(const WorkTimesCard& card, const QColor& accent, QWidget* parent)
{
    auto* panel = new PanelCard(parent);
    panel->setObjectName(QStringLiteral("workTimesCard"));
    auto* layout = static_cast<QVBoxLayout*>(panel->layout());
    layout->setSpacing(kCardSpacing);
    auto* header = new QHBoxLayout;
    header->addWidget(new SymbolLabel(card.symbol, kHeaderSymbolSize, Palette::text(), panel));
    header->addWidget(makeTextLabel(card.label, 17, QFont::DemiBold, Palette::text(), panel));
    header->addStretch(1);
    header->addWidget(makeTextLabel(card.total, 13, QFont::Normal, accent, panel));
    layout->addLayout(header);
    for (const WorkTimesRow& row : card.rows)
        layout->addWidget(makeItemRow(row, panel));
    return panel;
}

} // namespace

WorkTimesView::WorkTimesView(const Report& report, QWidget* parent) : WorkTimesView(workTimesContent(report), parent) {}

WorkTimesView::WorkTimesView(const WorkTimesContent& content, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCardSpacing);
    if (content.showsEmpty) {
        auto* panel = new PanelCard(this);
        panel->layout()->addWidget(makeTextLabel(QString::fromUtf8(kNoWorkTimesText), 13, QFont::Normal, Palette::muted(), panel));
        layout->addWidget(panel);
    }
    const QColor accent = programAccent();
    for (const WorkTimesCard& card : content.cards)
        layout->addWidget(makeGroupCard(card, accent, this));
}

WorkTimesPage::WorkTimesPage(Tracker& tracker, QWidget* parent, std::function<ReportPeriod()> period)
    : QWidget(parent), tracker_(tracker), period_(std::move(period))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&tracker_, &Tracker::dataChanged, this, &WorkTimesPage::scheduleRender);
    connect(&tracker_, &Tracker::nowChanged, this, &WorkTimesPage::scheduleRender);
    render();
}

void WorkTimesPage::render()
{
    WorkTimesContent content = workTimesContent(tracker_.report(period_ ? period_() : ReportPeriod::week));
    if (shown_ == content)
        return;
    delete view_;
    view_ = new WorkTimesView(content, this);
    layout()->addWidget(view_);
    shown_ = std::move(content);
}

ShareBar::ShareBar(double share, QWidget* parent) : QWidget(parent), share_(std::clamp(share, 0.0, 1.0))
{
    setMaximumWidth(kBarMaximumWidth);
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect());
    const double radius = track.height() / 2;
    QPainterPath whole;
    whole.addRoundedRect(track, radius, radius);
    painter.fillPath(whole, Palette::line());
    if (share_ <= 0)
        return;
    QPainterPath filled;
    filled.addRoundedRect(QRectF(track.left(), track.top(), track.width() * share_, track.height()), radius, radius);
    painter.fillPath(filled, programAccent());
}

QWidget* makeWorkTimesPage(const Dashboard::PageContext& context)
{
    const Dashboard::State* state = &context.state;
    auto* page = new WorkTimesPage(context.tracker, context.parent, [state] { return state->period; });
    if (context.window)
        QObject::connect(context.window, &DashboardWindow::viewStateChanged, page, &WorkTimesPage::scheduleRender);
    return page;
}

QWidget* makeWorkTimesView(const Dashboard::PageContext& context)
{
    return makeWorkTimesPage(context);
}

} // namespace plomvex

#include "dashboard/session_log_page.h"

#include "dashboard/dashboard_widgets.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/palette.h"
#include "dashboard/session_log_content.h"
#include "dashboard/style_panel.h"
#include "dashboard/symbols.h"
#include "engine/tracker.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr int kRowPadding = 8;
constexpr int kRowSpacing = 12;
constexpr int kSymbolSize = 18;

QWidget* makeRow(const SessionLogRow& row, const QColor& accent, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("sessionRow"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, kRowPadding, 0, kRowPadding);
    layout->setSpacing(kRowSpacing);

    layout->addWidget(new SymbolLabel(row.symbol, kSymbolSize, row.running ? accent : Palette::muted(), widget));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(makeTextLabel(row.name, 14, QFont::DemiBold, Palette::text(), widget));
    texts->addWidget(makeTextLabel(row.detail, 12, QFont::Normal, Palette::muted(), widget));
    layout->addLayout(texts);
    layout->addStretch(1);

    if (row.showsInactivityAdjustment)
        layout->addWidget(makeTextLabel(QString::fromUtf8(kInactivityAdjustmentText), 12, QFont::Normal, accent, widget));
    if (!row.evidenceLines.isEmpty()) {
        auto* evidence = new QVBoxLayout;
        evidence->setSpacing(4);
        for (const QString& line : row.evidenceLines) {
            QLabel* label = makeCaption(line, widget);
            label->setAlignment(Qt::AlignRight);
            evidence->addWidget(label, 0, Qt::AlignRight);
        }
        layout->addLayout(evidence);
    }
    if (row.showsActive)
        layout->addWidget(makeTextLabel(QString::fromUtf8(kActiveSessionText), 12, QFont::Normal, accent, widget));

    QLabel* duration = makeTextLabel(row.duration, 14, QFont::Medium, Palette::text(), widget);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(14);
    mono.setWeight(QFont::Medium);
    duration->setFont(mono);
    duration->setObjectName(QStringLiteral("sessionDuration"));
    layout->addWidget(duration);
    return widget;
}

} // namespace

SessionLogPage::SessionLogPage(Tracker& tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&tracker_, &Tracker::dataChanged, this, &SessionLogPage::scheduleRender);
    connect(&tracker_, &Tracker::nowChanged, this, &SessionLogPage::scheduleRender);
    render();
}

void SessionLogPage::render()
{
    const SessionLogContent content =
        sessionLogContent(tracker_.data(), tracker_.effectiveNow(), tracker_.calendar());
    const QColor accent = accentColor(accentChoice(tracker_.data()));

    delete card_;
    auto* card = new PanelCard(this);
    auto* layout = static_cast<QVBoxLayout*>(card->layout());
    layout->setSpacing(0);
    if (content.showsEmpty)
        layout->addWidget(makeTextLabel(QString::fromUtf8(kNoSessionsText), 17, QFont::DemiBold, Palette::text(), card));
    for (const SessionLogRow& row : content.rows) {
        layout->addWidget(makeRow(row, accent, card));
        if (row.hasDivider)
            layout->addWidget(makeHairline(card));
    }
    card_ = card;
    this->layout()->addWidget(card_);
}

QWidget* makeSessionLogPage(const Dashboard::PageContext& context)
{
    return new SessionLogPage(context.tracker, context.parent);
}

} // namespace plomvex

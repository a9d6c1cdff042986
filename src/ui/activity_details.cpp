#include "ui/activity_details.h"

#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "engine/tracker.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plomvex {

namespace {
constexpr int kRowSpacing = 10;
constexpr int kTableRowSpacing = 6;
constexpr int kRowPixels = 12;
constexpr int kSourcePixels = 11;
constexpr int kExpandedHeading = 20;
constexpr int kCompactHeading = 14;

void setColour(QLabel* label, const QColor& colour)
{
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

ActivityDetails::ActivityDetails(Tracker& tracker, bool expanded, QWidget* parent)
    : QWidget(parent), tracker_(tracker), expanded_(expanded)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTableRowSpacing + 2);
    heading_ = makeTextLabel(QString(), expanded ? kExpandedHeading : kCompactHeading, QFont::DemiBold,
                             Palette::text(), this);
    heading_->setWordWrap(true);
    layout->addWidget(heading_);
    auto* table = new QGridLayout;
    table->setContentsMargins(0, 0, 0, 0);
    table->setVerticalSpacing(kTableRowSpacing);
    table->setHorizontalSpacing(kRowSpacing);
    table->setColumnStretch(1, 1);
    int index = 0;
    for (const QString& text : activityRowLabels()) {
        QLabel* label = makeTextLabel(text, kRowPixels, QFont::Normal, Palette::muted(), this);
        // A value may be a name or a window's title: the user's own text, which may not break.
        QLabel* value = makeNameLabel(QString(), 2, kRowPixels, QFont::Normal, Palette::text(), this);
        value->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QLabel* source = makeTextLabel(QString(), kSourcePixels, QFont::Normal, Palette::muted(), this);
        source->setWordWrap(true);
        label->hide();
        value->hide();
        source->hide();
        table->addWidget(label, 2 * index, 0);
        table->addWidget(value, 2 * index, 1);
        table->addWidget(source, 2 * index + 1, 0, 1, 2);
        rows_.emplace(text, RowLabels {label, value, source});
        ++index;
    }
    layout->addLayout(table);
    unavailable_ = makeTextLabel(QString(), kSourcePixels, QFont::Normal, Palette::muted(), this);
    unavailable_->setWordWrap(true);
    unavailable_->hide();
    layout->addWidget(unavailable_);

    for (auto signal : {&Tracker::dataChanged, &Tracker::nowChanged, &Tracker::snapshotChanged,
                        &Tracker::presenceChanged, &Tracker::pendingEngagementChanged, &Tracker::screenVerdictChanged})
        connect(&tracker_, signal, this, [this] { rendering_.schedule(); });
    render();
}

QLabel* ActivityDetails::value(const QString& label) const
{
    const auto found = rows_.find(label);
    return found == rows_.end() ? nullptr : found->second.value;
}

QLabel* ActivityDetails::source(const QString& label) const
{
    const auto found = rows_.find(label);
    return found == rows_.end() ? nullptr : found->second.source;
}

void ActivityDetails::render()
{
    ActivityDetailsInputs in = activityDetailsInputs(tracker_, expanded_);
    in.locale = locale();
    ActivityDetailsContent content = activityDetailsContent(in);
    if (rendered_ && content == content_)
        return;
    rendered_ = true;
    content_ = std::move(content);
    setTextIfChanged(heading_, content_.heading);
    setColour(heading_, content_.emberHeading ? Palette::ember() : Palette::text());
    for (auto& [text, row] : rows_) {
        const auto shown = std::find_if(content_.rows.begin(), content_.rows.end(),
                                        [&](const ActivityRow& r) { return r.label == text; });
        const bool visible = shown != content_.rows.end();
        if (visible) {
            setTextIfChanged(row.value, shown->value);
            setTextIfChanged(row.source, shown->source);
        }
        row.label->setVisible(visible);
        row.value->setVisible(visible);
        row.source->setVisible(visible && !shown->source.isEmpty());
    }
    setTextIfChanged(unavailable_, content_.unavailable.join(QLatin1Char('\n')));
    unavailable_->setVisible(!content_.unavailable.isEmpty());
}

} // namespace plomvex

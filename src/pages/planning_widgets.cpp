#include "pages/planning_widgets.h"
#include "ui/sheets.h"

#include "ui/choice_buttons.h"
#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "engine/evidence.h"
#include "engine/tracker.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

SegmentedControl::SegmentedControl(const QStringList& labels, int width, QWidget* parent)
    : QWidget(parent), group_(new ChoiceButtons(this))
{
    setFixedWidth(width);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QString style = QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; padding: 4px 0; }"
                                         "QPushButton:checked { background: %3; color: %1; font-weight: 600; }")
                              .arg(Palette::text().name(), Palette::card().name(), Palette::line().name());
    for (int index = 0; index < labels.size(); ++index) {
        auto* segment = new QPushButton(labels.at(index), this);
        segment->setCheckable(true);
        segment->setAutoDefault(false);
        segment->setCursor(Qt::PointingHandCursor);
        segment->setStyleSheet(style);
        group_->addButton(segment, index);
        segments_.push_back(segment);
        layout->addWidget(segment, 1);
    }
    setCurrent(0);
    connect(group_, &ChoiceButtons::idClicked, this, &SegmentedControl::chosen);
}

void SegmentedControl::setCurrent(int index)
{
    if (index >= 0 && index < int(segments_.size()))
        segments_[index]->setChecked(true);
}

int SegmentedControl::current() const
{
    return group_->checkedId();
}

QPushButton* SegmentedControl::segment(int index) const
{
    return segments_.at(index);
}

RoundedFill::RoundedFill(double radius, const QColor& fill, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill)
{
}

void RoundedFill::setFill(const QColor& fill)
{
    if (fill == fill_)
        return;
    fill_ = fill;
    update();
}

void RoundedFill::paintEvent(QPaintEvent*)
{
    if (!fill_.isValid())
        return;
    QPainter painter(this);
    paintRoundedCard(painter, QRectF(rect()), radius_, fill_, QColor());
}

ProgressLine::ProgressLine(const QString& accessibleName, QWidget* parent) : QWidget(parent)
{
    setAccessibleName(accessibleName);
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setShare(double share)
{
    const double kept = std::isnan(share) ? 0 : std::clamp(share, 0.0, 1.0);
    if (kept == share_)
        return;
    share_ = kept;
    update();
}

void ProgressLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const double radius = track.height() / 2;
    paintRoundedCard(painter, track, radius, Palette::line(), QColor());
    if (share_ > 0) {
        QRectF filled = track;
        filled.setWidth(std::max(track.height(), track.width() * share_));
        paintRoundedCard(painter, filled, radius, Palette::ember(), QColor());
    }
}

QLabel* makeTrackerFailureLine(Tracker& tracker, QWidget* parent)
{
    QLabel* line = makeEditorFailureLine(Palette::ember(), parent);
    markTrackerFailureLine(line);
    auto follow = [line, &tracker] {
        line->setText(tracker.failure().value_or(QString()));
        line->setVisible(tracker.failure().has_value());
    };
    QObject::connect(&tracker, &Tracker::failureChanged, line, follow);
    follow();
    return line;
}

FoldedRecord::FoldedRecord(const Tracker& tracker) : data_(&tracker.data())
{
    if (data_->active && hasPendingEngagement(tracker.pendingEngagement(), tracker.pendingInferred())) {
        copy_ = *data_;
        tracker.foldPendingEngagement(*copy_);
    }
}

} // namespace plomvex

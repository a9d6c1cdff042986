#include "panels/check_in_notice.h"

#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/refresh_while_shown.h"
#include "ui/style_action_button.h"
#include "engine/tracker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plomvex {

namespace {
constexpr double kQuestionSize = 20;
constexpr double kCompactQuestionSize = 15;
constexpr double kPausedTitleSize = 17;

QHBoxLayout* buttonRow(QWidget* first, QWidget* second)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch(1);
    return row;
}
} // namespace

CheckInNotice::CheckInNotice(Tracker& tracker, bool compact, QWidget* parent)
    : QWidget(parent), tracker_(tracker), compact_(compact)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    checkInForm_ = new QWidget(this);
    auto* checkIn = new QVBoxLayout(checkInForm_);
    checkIn->setContentsMargins(0, 0, 0, 0);
    checkIn->setSpacing(9);
    question_ = makeTextLabel(QString(), compact ? kCompactQuestionSize : kQuestionSize, QFont::DemiBold,
                              Palette::text(), checkInForm_);
    limitLines(question_, 2);
    countdown_ = makeCaption(QString(), checkInForm_);
    phone_ = makeCaption(QStringLiteral("Camera check found a possible phone."), checkInForm_);
    auto* keep = new ActionButton(QStringLiteral("Keep tracking"), true, checkInForm_);
    auto* pause = new ActionButton(QStringLiteral("Pause now"), false, checkInForm_);
    connect(keep, &QPushButton::clicked, this, [this] { confirmPresenceNow(tracker_); });
    connect(pause, &QPushButton::clicked, this, [this] { pauseNow(tracker_); });
    checkIn->addWidget(question_);
    checkIn->addWidget(countdown_);
    checkIn->addWidget(phone_);
    checkIn->addLayout(buttonRow(keep, pause));

    pausedForm_ = new QWidget(this);
    auto* paused = new QVBoxLayout(pausedForm_);
    paused->setContentsMargins(0, 0, 0, 0);
    paused->setSpacing(8);
    pausedTitle_ = makeTextLabel(QString(), kPausedTitleSize, QFont::DemiBold, Palette::text(), pausedForm_);
    limitLines(pausedTitle_, 2);
    reason_ = makeCaption(QString(), pausedForm_);
    resume_ = new ActionButton(QStringLiteral("Resume work"), true, pausedForm_);
    auto* clockOut = new ActionButton(QStringLiteral("Clock out"), false, pausedForm_);
    connect(resume_, &QPushButton::clicked, this, [this] { resumePausedItemNow(tracker_); });
    connect(clockOut, &QPushButton::clicked, this, [this] { tracker_.clockOut(); });
    paused->addWidget(pausedTitle_);
    paused->addWidget(reason_);
    paused->addLayout(buttonRow(resume_, clockOut));

    layout->addWidget(checkInForm_);
    layout->addWidget(pausedForm_);

    // Off screen the notice only notes that it is behind and catches up when shown.
    auto* following = new RefreshWhileShown(this, [this] { refresh(); });
    connect(&tracker_, &Tracker::dataChanged, following, &RefreshWhileShown::follow);
    connect(&tracker_, &Tracker::nowChanged, following, &RefreshWhileShown::follow);
    refresh();
}

void CheckInNotice::layOutFor(int width)
{
    layOutLimitedText(question_, width);
    layOutLimitedText(pausedTitle_, width);
}

void CheckInNotice::refresh()
{
    const CheckInNoticeContent next = checkInNoticeContent(tracker_, compact_);
    const bool checkIn = next.form == CheckInNoticeContent::Form::checkIn;
    const bool paused = next.form == CheckInNoticeContent::Form::paused;
    setLimitedText(question_, next.question);
    countdown_->setText(next.countdown);
    phone_->setVisible(next.phoneWarning);
    setLimitedText(pausedTitle_, next.pausedTitle);
    reason_->setText(next.reasonLine.value_or(QString()));
    reason_->setVisible(next.reasonLine.has_value());
    resume_->setText(next.resumeTitle);
    resume_->updateGeometry();
    checkInForm_->setVisible(checkIn);
    pausedForm_->setVisible(paused);
    content_ = next;
}

} // namespace plomvex

#include "pages/reminder_composer.h"

#include "ui/dashboard_widgets.h"
#include "ui/date_fields.h"
#include "ui/meeting_notes_content.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "engine/tracker.h"
#include "model/linux_wording.h"
#include "ui/companion_face.h"
#include "pages/reminders_content.h"
#include "reminders/reminders.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

namespace {

constexpr int kSpacing = 14;
constexpr int kFaceSize = 34;
const QString kPermissionPane = QStringLiteral("ScreenCapture");

QDateTime wallDateTime(Date date, const Calendar& calendar)
{
    return QDateTime::fromMSecsSinceEpoch(toUnixMilliseconds(date), calendar.timeZone());
}

} // namespace

ReminderComposer::ReminderComposer(Tracker& tracker, Reminders& reminders, ReminderDraft draft,
                                   std::function<void()> close, QWidget* parent)
    : QWidget(parent), tracker_(tracker), reminders_(reminders), draft_(std::move(draft)), close_(std::move(close))
{
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::canvas());
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new CompanionFace(kFaceSize, this));
    QLabel* heading = makeTextLabel(QStringLiteral("Remind me"), 20, QFont::Bold, Palette::text(), this);
    heading->setAccessibleDescription(QStringLiteral("header"));
    header->addWidget(heading);
    header->addStretch(1);
    layout->addLayout(header);

    title_ = new QLineEdit(draft_.title, this);
    title_->setObjectName(QStringLiteral("reminderTitle"));
    title_->setPlaceholderText(QStringLiteral("What do you want to work on?"));
    title_->setAccessibleName(QStringLiteral("Reminder title"));
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.title = text;
        render();
    });
    connect(title_, &QLineEdit::returnPressed, this, [this] {
        if (set_->isEnabled())
            save();
    });
    layout->addWidget(title_);

    note_ = makeCaption(draft_.note.value_or(QString()), this);
    note_->setWordWrap(true);
    note_->setVisible(draft_.note.has_value());
    layout->addWidget(note_);
    settings_ = new ActionButton(shown(wording::kOpenScreenAccessSettings, tracker_.serviceSources().session), false, this);
    settings_->setVisible(composerShowsSettingsButton(draft_));
    neverDefault(settings_);
    connect(settings_, &QPushButton::clicked, this, [this] {
        // Checked again first: the permission may have come since the draft was made.
        tracker_.verification().refreshPermissions();
        if (!tracker_.screenAccessAvailable())
            tracker_.verification().openPrivacySettings(kPermissionPane);
    });
    layout->addWidget(settings_, 0, Qt::AlignLeft);

    auto* workRow = new QHBoxLayout;
    workRow->addWidget(makeTextLabel(QStringLiteral("Work item"), 13, QFont::Normal, Palette::text(), this));
    work_ = new NamePicker(this);
    work_->setAccessibleName(QStringLiteral("Work item"));
    for (const WorkItemPickerOption& option : workItemPickerOptions(tracker_.data(), workItemOptionLabel))
        work_->addItem(option.label, option.id ? QVariant(*option.id) : QVariant());
    connect(work_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = work_->itemData(index);
        const std::optional<QUuid> workID = id.isValid() ? std::optional(id.toUuid()) : std::nullopt;
        if (workID == draft_.workID)
            return;
        chooseReminderWork(draft_, workID, tracker_.data(), tracker_.clock().now(), tracker_.calendar());
        render();
    });
    workRow->addWidget(work_, 1);
    layout->addLayout(workRow);

    layout->addWidget(makeTextLabel(QStringLiteral("When do you want to work on it?"), 13, QFont::DemiBold,
                                    Palette::text(), this));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(makeTextLabel(QStringLiteral("Reminder time"), 13, QFont::Normal, Palette::text(), this));
    date_ = new QDateTimeEdit(this);
    date_->setAccessibleName(QStringLiteral("Reminder time"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(reminderDateTimeFormat(tracker_.calendar().locale()));
    connect(date_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& chosen) {
        const Date date = wholeMinuteOf(fromUnixMilliseconds(chosen.toMSecsSinceEpoch()));
        if (date == draft_.date)
            return;
        draft_.date = date;
        render();
    });
    // A time before now is raised to the first whole minute ahead once the user is done
    // with the field, not on every keystroke: on the way to "15:40" the field passes
    // through "01:40", and a bound kept on the field would refuse it.
    connect(date_, &QDateTimeEdit::editingFinished, this, [this] {
        const Date earliest = wholeMinuteOf(tracker_.clock().now()) + 60;
        draft_.date = std::max(draft_.date, earliest);
        render(); // the field, left, shows the draft's whole minute
    });
    dateRow->addWidget(date_, 1);
    layout->addLayout(dateRow);

    auto* quick = new QHBoxLayout;
    auto* inThirty = new ActionButton(QStringLiteral("In 30 minutes"), false, this);
    auto* suggested = new ActionButton(QStringLiteral("Suggested time"), false, this);
    neverDefault(inThirty);
    neverDefault(suggested);
    connect(inThirty, &QPushButton::clicked, this, [this] {
        remindInThirtyMinutes(draft_, tracker_.clock().now());
        render();
    });
    connect(suggested, &QPushButton::clicked, this, [this] {
        remindAtSuggestedTime(draft_, tracker_.clock().now());
        render();
    });
    quick->addWidget(inThirty);
    quick->addWidget(suggested);
    quick->addStretch(1);
    layout->addLayout(quick);

    suggestion_ = makeCaption(QString(), this);
    suggestion_->setWordWrap(true);
    layout->addWidget(suggestion_);

    failure_ = makeEditorFailureLine(Palette::ember(), this);
    layout->addWidget(failure_);

    auto* buttons = new QHBoxLayout;
    busy_ = makeCaption(QStringLiteral("…"), this);
    busy_->setAccessibleName(QStringLiteral("Saving"));
    buttons->addWidget(busy_);
    buttons->addStretch(1);
    cancel_ = new ActionButton(QStringLiteral("Cancel"), false, this);
    neverDefault(cancel_);
    connect(cancel_, &QPushButton::clicked, this, &ReminderComposer::cancel);
    buttons->addWidget(cancel_);
    set_ = new ActionButton(QStringLiteral("Set reminder"), true, this);
    neverDefault(set_); // Return in the title field triggers it while it is enabled
    connect(set_, &QPushButton::clicked, this, &ReminderComposer::save);
    buttons->addWidget(set_);
    layout->addLayout(buttons);

    // The buttons' states follow the clock and the failure text; nothing else is rebuilt.
    connect(&tracker_, &Tracker::nowChanged, this, &ReminderComposer::render);
    connect(&tracker_, &Tracker::failureChanged, this, &ReminderComposer::render);
    render();
}

void ReminderComposer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!focusedOnce_) {
        focusedOnce_ = true;
        if (composerTitleTakesFocus(draft_))
            title_->setFocus(Qt::OtherFocusReason);
    }
}

void ReminderComposer::showDate()
{
    showInDateField(*date_, wallDateTime(draft_.date, tracker_.calendar()));
}

void ReminderComposer::render()
{
    const Date now = tracker_.clock().now();
    showDate();
    if (title_->text() != draft_.title)
        title_->setText(draft_.title);
    const int index = work_->findData(draft_.workID ? QVariant(*draft_.workID) : QVariant());
    if (work_->currentIndex() != std::max(index, 0))
        work_->setCurrentIndex(std::max(index, 0));
    if (suggestion_->text() != draft_.suggestion.description)
        suggestion_->setText(draft_.suggestion.description);
    const std::optional<QString>& failure = tracker_.failure();
    failure_->setText(failure.value_or(QString()));
    failure_->setVisible(failure.has_value());
    const ComposerButtons buttons = composerButtons(draft_, saving_, now);
    cancel_->setEnabled(buttons.cancelEnabled);
    set_->setEnabled(buttons.saveEnabled);
    busy_->setVisible(buttons.busy);
}

void ReminderComposer::save()
{
    if (saving_)
        return;
    saving_ = true;
    render();
    QPointer<ReminderComposer> self(this);
    reminders_.addReminder(draft_.title, draft_.date, draft_.workID, [self](bool stored) {
        if (!self)
            return;
        self->saving_ = false;
        if (!stored) {
            self->render();
            return;
        }
        self->tracker_.setShowReminders(true);
        if (self->close_)
            self->close_();
    });
}

void ReminderComposer::cancel()
{
    if (saving_)
        return;
    if (close_)
        close_();
}

} // namespace plomvex

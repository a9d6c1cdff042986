#include "panels/pet_work_picker.h"

#include "ui/accessible_control.h"
#include "ui/control_style.h"
#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/refresh_while_shown.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/switch_holds.h"
#include "engine/tracker.h"
#include "ui/activity_details.h"
#include "ui/verification_views.h"
#include "ui/check_in_content.h"
#include "panels/check_in_notice.h"
#include "ui/panel_widgets.h"
#include "panels/pet_controls.h"
#include "ui/status_clock_content.h"
#include "panels/work_choice_list.h"
#include "ui/work_menus.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace plomvex {

namespace {

// A work name on one line: drawn cut with an ellipsis where the row is too narrow, never
// running into the time beside it; the label keeps the whole name for a screen reader.
QLabel* makeNameLine(double pixelSize, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    return makeNameLabel(QString(), 1, pixelSize, weight, colour, parent);
}

class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
        makeKeyboardButton(this);
        ControlStyle::setRoundFocusRing(this, 26);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(QStringLiteral("Close pet controls"));
        setToolTip(QStringLiteral("Close"));
    }

protected:
    bool hitButton(const QPoint& pos) const override
    {
        return QLineF(QRectF(rect()).center(), QPointF(pos)).length() <= 13;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor fill = Qt::white;
        fill.setAlphaF(underMouse() ? 0.16f : 0.09f);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()));
        paintSymbol(p, QRectF(rect()).adjusted(8, 8, -8, -8), QStringLiteral("xmark"), Palette::text(), 0.95);
    }
};

constexpr int kPadding = 14;
constexpr double kCapsule = 1e6; // rounded to half the height

} // namespace

PetWorkPicker::PetWorkPicker(Tracker& tracker, Actions actions, QWidget* parent)
    : QWidget(parent), tracker_(tracker), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("petWorkPicker"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(10);

    // Header.
    auto* header = new QHBoxLayout();
    header->setSpacing(7);
    dot_ = new StateDot(5, Palette::muted(), this);
    // A long work name is cut with an ellipsis when drawn; the label keeps it whole for
    // a screen reader and the tests.
    title_ = new NameLabel(1, this);
    QFont titleFont = title_->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    title_->setFont(titleFont);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, Palette::text());
    title_->setPalette(titlePalette);
    title_->setAccessibleDescription(QStringLiteral("header"));
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* close = new CloseButton(this);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (actions_.onClose)
            actions_.onClose();
    });
    header->addWidget(dot_);
    header->addWidget(title_, 1);
    header->addWidget(close);
    column->addLayout(header);

    // The ring, or all work.
    ringArea_ = new QWidget(this);
    ringStack_ = new QStackedLayout(ringArea_);
    dial_ = new RingDial(115, false);
    dial_->setAccessibleDescription(QStringLiteral("Browse all work items"));
    connect(dial_, &QAbstractButton::clicked, this, [this] { setShowingAllWork(true); });
    ring_ = new ScaledRing([this](const WorkItem& item) { choose(item); }, dial_,
                           [this] { return tracker_.reduceMotion(); }, ringArea_);
    allWork_ = new WorkChoiceList(tracker_, false,
                                  {[this](const WorkItem& item) { choose(item); }, [this] { setShowingAllWork(false); },
                                   [this] {
                                       tracker_.setNewWorkGroup(std::nullopt);
                                       tracker_.setCreateWork(true);
                                       if (actions_.onClose)
                                           actions_.onClose();
                                   }},
                                  ringArea_);
    ringStack_->addWidget(ring_);
    ringStack_->addWidget(allWork_);
    column->addWidget(ringArea_);

    // Tabs.
    auto* strip = new CapsuleFrame(withAlpha(Qt::black, 0.23), Qt::transparent, kCapsule, this);
    auto* tabRow = new QHBoxLayout(strip);
    tabRow->setContentsMargins(3, 3, 3, 3);
    tabRow->setSpacing(2);
    timeTab_ = new PetButton(PetButton::Look::tab, QStringLiteral("clock"), QStringLiteral("Time"), strip);
    optionsTab_ = new PetButton(PetButton::Look::tab, QStringLiteral("slider.horizontal.3"), QStringLiteral("Options"), strip);
    connect(timeTab_, &QAbstractButton::clicked, this, [this] { setTab(Tab::time); });
    connect(optionsTab_, &QAbstractButton::clicked, this, [this] { setTab(Tab::options); });
    tabRow->addWidget(timeTab_);
    tabRow->addWidget(optionsTab_);
    column->addWidget(strip, 0, Qt::AlignHCenter);

    failure_ = makeTextLabel(QString(), 11, QFont::Normal, QColor(255, 149, 0), this);
    failure_->setWordWrap(true);
    column->addWidget(failure_);

    // The scrolling tab content.
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(10);
    notice_ = new CheckInNotice(tracker_, true, body);
    noticeDivider_ = makeHairline(body);
    rows->addWidget(notice_);
    rows->addWidget(noticeDivider_);
    auto* tabHost = new QWidget(body);
    tabs_ = new QStackedLayout(tabHost);
    tabs_->addWidget(buildTimeTab());
    tabs_->addWidget(buildOptionsTab());
    rows->addWidget(tabHost);
    rows->addStretch(1);
    auto* scroll = new SteadyScrollArea(this);
    makeSeeThroughScrollArea(scroll, body);
    column->addWidget(scroll, 1);

    setFloatingSize(effectiveFloatingPreferences(tracker_.data().floatingPreferences, false).size);
    // Off screen the picker only notes that it is behind and catches up when shown.
    changes_ = new RefreshWhileShown(this, [this] { refresh(); });
    ticks_ = new RefreshWhileShown(this, [this] { refreshTime(); });
    reminder_ = new RefreshWhileShown(this, [this] { refreshOptions(); });
    connect(&tracker_, &Tracker::dataChanged, changes_, &RefreshWhileShown::follow);
    connect(&tracker_, &Tracker::nowChanged, ticks_, &RefreshWhileShown::follow);
    connect(&tracker_, &Tracker::failureChanged, changes_, &RefreshWhileShown::follow);
    connect(&tracker_, &Tracker::preparingReminderChanged, reminder_, &RefreshWhileShown::follow);
    reset();
}

QWidget* PetWorkPicker::buildTimeTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    mergedRow_ = new QWidget(tab);
    auto* merged = new QVBoxLayout(mergedRow_);
    merged->setContentsMargins(0, 0, 0, 0);
    merged->setSpacing(8);
    auto* mergedLine = new QHBoxLayout();
    mergedLine->setSpacing(5);
    mergedSymbol_ = new QLabel(mergedRow_);
    mergedSymbol_->setFixedSize(14, 14);
    mergedLine_ = makeNameLine(12, QFont::DemiBold, Palette::text(), mergedRow_);
    mergedTimer_ = makeTextLabel(QString(), 17, QFont::DemiBold, Palette::text(), mergedRow_);
    mergedLine->addWidget(mergedSymbol_);
    mergedLine->addWidget(mergedLine_);
    mergedLine->addStretch(1);
    mergedLine->addWidget(mergedTimer_);
    merged->addLayout(mergedLine);
    merged->addWidget(makeHairline(mergedRow_));
    column->addWidget(mergedRow_);

    auto* task = new QHBoxLayout();
    taskTitle_ = makeNameLine(12, QFont::Medium, Palette::muted(), tab);
    taskTimer_ = makeTextLabel(QString(), 21, QFont::DemiBold, Palette::text(), tab);
    task->addWidget(taskTitle_, 1);
    task->addWidget(taskTimer_);
    column->addLayout(task);

    pausedActions_ = new QWidget(tab);
    auto* paused = new QHBoxLayout(pausedActions_);
    paused->setContentsMargins(0, 0, 0, 0);
    auto* resume = new ActionButton(QStringLiteral("Resume"), true, pausedActions_);
    auto* clockOut = new ActionButton(QStringLiteral("Clock out"), false, pausedActions_);
    connect(resume, &QPushButton::clicked, this, [this] { resumePausedItemNow(tracker_); });
    connect(clockOut, &QPushButton::clicked, this, [this] { tracker_.clockOut(); });
    paused->addWidget(resume);
    paused->addWidget(clockOut);
    paused->addStretch(1);
    column->addWidget(pausedActions_);

    totals_ = new QWidget(tab);
    totalsLayout_ = new QVBoxLayout(totals_);
    totalsLayout_->setContentsMargins(0, 0, 0, 0);
    totalsLayout_->setSpacing(4);
    column->addWidget(totals_);

    held_ = new QWidget(tab);
    heldLayout_ = new QVBoxLayout(held_);
    heldLayout_->setContentsMargins(0, 0, 0, 0);
    heldLayout_->setSpacing(8);
    column->addWidget(held_);
    return tab;
}

QWidget* PetWorkPicker::buildOptionsTab()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(5);
    pause_ = new ActionButton(QStringLiteral("Pause"), false, tab);
    break_ = new ActionButton(QStringLiteral("Break"), false, tab);
    clockOut_ = new ActionButton(QStringLiteral("Clock out"), false, tab);
    dashboard_ = new ActionButton(QStringLiteral("Dashboard"), false, tab);
    connect(pause_, &QPushButton::clicked, this, [this] { pauseNow(tracker_); });
    connect(break_, &QPushButton::clicked, this, [this] { tracker_.takeBreak(); });
    connect(clockOut_, &QPushButton::clicked, this, [this] { tracker_.clockOut(); });
    connect(dashboard_, &QPushButton::clicked, this, [this] {
        if (actions_.onClose)
            actions_.onClose();
        if (actions_.openDashboard)
            actions_.openDashboard();
    });
    for (ActionButton* button : {pause_, break_, clockOut_, dashboard_})
        actions->addWidget(button);
    actions->addStretch(1);
    column->addLayout(actions);

    timeAbove_ = new QCheckBox(QStringLiteral("Display time above pet"), tab);
    connect(timeAbove_, &QCheckBox::toggled, this, [this](bool on) {
        if (const std::optional<bool> write = timeAbovePetWrite(tracker_.data().desktopClockEnabled, on))
            tracker_.updateDesktopClockEnabled(*write);
        // A refused write shows the stored value again.
        refreshOptions();
    });
    column->addWidget(timeAbove_);

    remind_ = new ActionButton(QStringLiteral("bell.badge"), petRemindTitle(false), false, tab);
    connect(remind_, &QPushButton::clicked, this, [this] {
        if (actions_.remindMe)
            actions_.remindMe();
    });
    column->addWidget(remind_, 0, Qt::AlignLeft);

    quietMenu_ = new QuietWorkMenu(tracker_, tab);
    column->addWidget(quietMenu_, 0, Qt::AlignLeft);
    column->addWidget(new ActivityDetails(tracker_, false, tab));

    verificationHost_ = new QWidget(tab);
    verificationHost_->setLayout(new QVBoxLayout());
    verificationHost_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(verificationHost_);
    return tab;
}

void PetWorkPicker::reset()
{
    tab_ = Tab::time;
    showingAllWork_ = false;
    refresh();
}

void PetWorkPicker::showTabPage(int page)
{
    // Every refresh comes here: the layout is redone only when the page changes.
    if (tabs_->currentIndex() == page && tabPagesSized_)
        return;
    tabPagesSized_ = true;
    tabs_->setCurrentIndex(page);
    // A stack is as tall as its tallest page unless the others are ignored: the scrolling
    // area would scroll a short Time tab by the Options tab's height.
    for (int other = 0; other < tabs_->count(); ++other)
        tabs_->widget(other)->setSizePolicy(QSizePolicy::Preferred,
                                            other == page ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // A hidden page's new policy tells its layout nothing by itself.
    tabs_->invalidate();
}

void PetWorkPicker::setTab(Tab tab)
{
    tab_ = tab;
    timeTab_->setSelected(tab_ == Tab::time);
    optionsTab_->setSelected(tab_ == Tab::options);
    showTabPage(tab_ == Tab::time ? 0 : 1);
    if (tab_ == Tab::time)
        refreshTime();
    else
        refreshOptions();
}

void PetWorkPicker::setShowingAllWork(bool showing)
{
    showingAllWork_ = showing;
    if (showing)
        allWork_->refresh();
    ringStack_->setCurrentWidget(showing ? static_cast<QWidget*>(allWork_) : ring_);
}

void PetWorkPicker::setFloatingSize(double size)
{
    ringArea_->setFixedHeight(qRound(petPickerRingHeight(size)));
}

void PetWorkPicker::choose(const WorkItem& item)
{
    tracker_.startWork(item.id, tracker_.currentDate(), false);
    const std::optional<WorkItem> active = tracker_.activeItem();
    if (active && active->id == item.id) {
        setShowingAllWork(false);
        setTab(Tab::time);
    }
}

void PetWorkPicker::refresh()
{
    const std::optional<WorkItem> active = tracker_.activeItem();
    const std::optional<WorkItem> paused = tracker_.pausedItem();
    const PetPickerHeader header = petPickerHeader(active, paused);
    setTextIfChanged(title_, header.title);
    dot_->setColour(header.active ? programAccent() : Palette::muted());

    const PetPickerDial dial = petPickerDial(active.has_value());
    dial_->setLabel(dial.symbol, dial.title, QStringLiteral("All work"));
    const HomeMetrics metrics = tracker_.homeMetrics();
    const std::vector<SwitchHold> holds = activeSwitchHolds(tracker_.data(), tracker_.now());
    ring_->setChoices(petRingChoices(WorkGroup::quarnel, metrics.workChoices, holds, tracker_.data()),
                      petRingChoices(WorkGroup::school, metrics.schoolChoices, holds, tracker_.data()),
                      active ? std::optional<QUuid>(active->id) : std::nullopt, heldItemIDs(holds), false);
    setShowingAllWork(showingAllWork_);

    const std::optional<QString>& failure = tracker_.failure();
    failure_->setVisible(failure.has_value());
    setTextIfChanged(failure_, failure.value_or(QString()));
    // The check-in panel asks the question whenever it shows (its fuller form has the phone
    // warning and quiet work); the picker asks only in its place, under quiet check-ins.
    const bool checkIn = tracker_.data().checkIn.has_value() && !checkInPanelWanted(tracker_);
    notice_->setVisible(checkIn);
    noticeDivider_->setVisible(checkIn);
    setFloatingSize(effectiveFloatingPreferences(tracker_.data().floatingPreferences, false).size);
    setTab(tab_);
}

void PetWorkPicker::refreshTime()
{
    if (tab_ != Tab::time)
        return;
    const std::optional<WorkItem> active = tracker_.activeItem();
    const std::optional<WorkItem> paused = tracker_.pausedItem();
    const Date now = tracker_.now();
    const Calendar calendar = tracker_.calendar();
    const std::map<WorkGroup, double> today = todayByGroup(
        now, calendar, tracker_.data(), tracker_.completedEndingSince(calendar.startOfDay(now)));
    time_ = petPickerTime(tracker_.data(), now, tracker_.effectiveNow(), active, paused,
                          statusWord(tracker_.data(), active, paused), tracker_.timerSeconds(), today);

    mergedRow_->setVisible(time_.group.has_value());
    if (time_.group) {
        setTextIfChanged(mergedLine_, time_.groupLine);
        setTextIfChanged(mergedTimer_, time_.groupTimer);
        if (mergedSymbol_->property("symbol").toString() != time_.groupSymbol) {
            mergedSymbol_->setProperty("symbol", time_.groupSymbol);
            QPixmap glyph(QSize(14, 14) * devicePixelRatio());
            glyph.setDevicePixelRatio(devicePixelRatio());
            glyph.fill(Qt::transparent);
            QPainter p(&glyph);
            paintSymbol(p, QRectF(0, 0, 14, 14), time_.groupSymbol, Palette::text(), 0.9);
            p.end();
            mergedSymbol_->setPixmap(glyph);
        }
    }
    setTextIfChanged(taskTitle_, time_.taskTitle);
    setTextIfChanged(taskTimer_, time_.taskTimer);
    taskTimer_->setAccessibleName(QStringLiteral("Time on this task, ") + time_.taskTimer);
    pausedActions_->setVisible(time_.pausedActions);

    if (time_.totals.size() != totalsShown_.size()
        || !std::equal(time_.totals.begin(), time_.totals.end(), totalsShown_.begin(),
                       [](const PetGroupTotal& a, const PetGroupTotal& b) { return a.group == b.group; })) {
        clearLayoutLater(totalsLayout_);
        for (const PetGroupTotal& total : time_.totals) {
            auto* row = new QWidget(totals_);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(makeTextLabel(total.title, 11, QFont::Normal, Palette::muted(), row));
            line->addStretch(1);
            QLabel* value = makeTextLabel(total.duration, 11, QFont::Normal, Palette::text(), row);
            value->setObjectName(QStringLiteral("duration"));
            line->addWidget(value);
            totalsLayout_->addWidget(row);
        }
    } else {
        for (size_t i = 0; i < time_.totals.size(); ++i) {
            auto* value = totalsLayout_->itemAt(int(i))->widget()->findChild<QLabel*>(QStringLiteral("duration"));
            setTextIfChanged(value, time_.totals[i].duration);
        }
    }
    totalsShown_ = time_.totals;
    totals_->setVisible(!time_.totals.empty());

    const bool sameHeld = time_.held.size() == heldShown_.size()
        && std::equal(time_.held.begin(), time_.held.end(), heldShown_.begin(),
                      [](const PetHeldRow& a, const PetHeldRow& b) { return a.item == b.item; });
    if (!sameHeld) {
        // A row's Resume button is what changed the held work.
        clearLayoutLater(heldLayout_);
        heldResume_.clear();
        if (!time_.held.empty()) {
            heldLayout_->addWidget(makeHairline(held_));
            QLabel* header = makeTextLabel(QStringLiteral("Paused work"), 11, QFont::DemiBold, Palette::muted(), held_);
            header->setAccessibleDescription(QStringLiteral("header"));
            heldLayout_->addWidget(header);
        }
        for (const PetHeldRow& held : time_.held) {
            auto* row = new QWidget(held_);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(3);
            QLabel* name = makeNameLine(12, QFont::DemiBold, Palette::text(), row);
            name->setText(held.item.name);
            QLabel* saved = makeTextLabel(held.line, 11, QFont::Normal, Palette::muted(), row);
            saved->setObjectName(QStringLiteral("saved"));
            texts->addWidget(name);
            texts->addWidget(saved);
            line->addLayout(texts, 1);
            auto* resume = new ActionButton(QStringLiteral("Resume"), false, row);
            resume->setAccessibleName(QStringLiteral("Resume ") + held.item.name);
            connect(resume, &QPushButton::clicked, this, [this, item = held.item] { choose(item); });
            line->addWidget(resume);
            heldLayout_->addWidget(row);
            heldResume_.push_back(resume);
        }
    } else {
        int index = time_.held.empty() ? 0 : 2;
        for (const PetHeldRow& held : time_.held) {
            auto* saved = heldLayout_->itemAt(index++)->widget()->findChild<QLabel*>(QStringLiteral("saved"));
            setTextIfChanged(saved, held.line);
        }
    }
    heldShown_ = time_.held;
    held_->setVisible(!time_.held.empty());
}

void PetWorkPicker::refreshOptions()
{
    if (tab_ != Tab::options)
        return;
    const bool active = tracker_.activeItem().has_value();
    const PetPickerActions shown = petPickerActions(active, tracker_.pausedItem().has_value());
    pause_->setVisible(shown.pause);
    break_->setVisible(shown.takeBreak);
    clockOut_->setVisible(shown.clockOut);
    {
        const QSignalBlocker block(timeAbove_);
        timeAbove_->setChecked(tracker_.data().desktopClockEnabled.value_or(false));
    }
    const bool preparing = tracker_.preparingReminder();
    remind_->setText(petRemindTitle(preparing));
    remind_->setEnabled(!preparing);
    quietMenu_->setVisible(active);
    const bool verification = verificationShown(tracker_);
    if (verification && !verification_) {
        verification_ = new VerificationControls(tracker_, verificationHost_);
        verificationHost_->layout()->addWidget(verification_);
    }
    verificationHost_->setVisible(verification);
}

ActionButton* PetWorkPicker::optionsButton(const QString& text) const
{
    for (ActionButton* button : {pause_, break_, clockOut_, dashboard_, remind_}) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace plomvex

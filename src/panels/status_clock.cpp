#include "panels/status_clock.h"

#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "ui/verification_views.h"
#include "panels/check_in_notice.h"
#include "ui/panel_widgets.h"
#include "panels/panel_window.h"
#include "ui/work_menus.h"
#include "platform/panel_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr double kGlassRadius = 20;
constexpr double kGlassOpacity = 0.96;
constexpr int kHeaderPadding = 13;
constexpr int kFooterPadding = 11;
constexpr double kTimeSize = 29;
constexpr double kStatusSize = 12;
constexpr double kRowSize = 12;
constexpr int kCloseSide = 22;

// One work item of the list: the name, then "Current" in ember or a play symbol.
class WorkRowButton : public QAbstractButton {
public:
    WorkRowButton(const WorkListRow& row, QWidget* parent) : QAbstractButton(parent), current_(row.current)
    {
        setText(row.item.name);
        setAccessibleName(row.item.name);
        setToolTip(row.item.name);
        setEnabled(!row.current);
        setCursor(Qt::PointingHandCursor);
        QFont font;
        font.setPixelSize(qRound(kRowSize));
        font.setWeight(QFont::Medium);
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {200, QFontMetrics(font()).height() + 12}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill(Qt::white);
        fill.setAlphaF(current_ ? 0.1 : 0.05);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        const QFontMetrics metrics(font());
        const int side = metrics.height();
        int trailing = side;
        if (current_) {
            const QString mark = QStringLiteral("Current");
            trailing = metrics.horizontalAdvance(mark) + side + 4;
            const int x = width() - 8 - trailing;
            paintSymbol(painter, QRectF(x, (height() - side) / 2.0, side, side), QStringLiteral("checkmark"),
                        Palette::ember(), 0.75);
            painter.setPen(Palette::ember());
            painter.setFont(font());
            painter.drawText(QRect(x + side + 4, 0, trailing, height()), Qt::AlignVCenter | Qt::AlignLeft, mark);
        } else {
            paintSymbol(painter, QRectF(width() - 8 - side, (height() - side) / 2.0, side, side),
                        QStringLiteral("play.circle"), Palette::muted(), 0.8);
        }
        painter.setPen(Palette::text());
        painter.setFont(font());
        const int nameWidth = width() - 16 - trailing - 8;
        painter.drawText(QRect(8, 0, nameWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         nameLine(text(), font(), nameWidth));
    }

private:
    bool current_;
};

// The work list's box: a 1 pt rounded border in the line colour.
class ListBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintRoundedCard(painter, QRectF(rect()), 8, Qt::transparent, Palette::line());
    }
};

QString nameFieldStyle()
{
    return QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 6px;"
                          " padding: 4px 6px; selection-background-color: %4; }")
        .arg(Palette::text().name(), Palette::card().name(), Palette::line().name(), Palette::ember().name());
}

const std::array<WorkGroup, 3> kTabOrder {WorkGroup::school, WorkGroup::quarnel, WorkGroup::personal};

} // namespace

StatusClockView::StatusClockView(Tracker& tracker, Actions actions, QWidget* parent)
    : QWidget(parent), tracker_(tracker), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("statusClockView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(makeHairline(this));

    auto* scroll = new SteadyScrollArea(this);
    scroll_ = scroll;
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    rows->setSpacing(11);

    // Group tabs.
    auto* tabs = new QHBoxLayout();
    tabs->setSpacing(6);
    for (WorkGroup group : kTabOrder) {
        auto* tab = new ActionButton(shortGroupLabel(group), false, body);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setMinimumWidth(0);
        connect(tab, &QPushButton::clicked, this, [this, group] { chooseGroup(group); });
        tabs->addWidget(tab, 1);
        tabs_.push_back(tab);
    }
    rows->addLayout(tabs);

    // Clock out and Break (or End break and resume).
    auto* actionRow = new QHBoxLayout();
    actionRow->setSpacing(7);
    clockOut_ = new ActionButton(QStringLiteral("stop"), QStringLiteral("Clock out"), false, body);
    break_ = new ActionButton(QStringLiteral("cup.and.saucer"), QStringLiteral("Break"), false, body);
    endBreak_ = new ActionButton(QStringLiteral("play"), QStringLiteral("End break and resume"), false, body);
    connect(clockOut_, &QPushButton::clicked, this, [this] { tracker_.clockOut(); });
    connect(break_, &QPushButton::clicked, this, [this] { tracker_.takeBreak(); });
    connect(endBreak_, &QPushButton::clicked, this, [this] { resumePausedItemNow(tracker_); });
    for (ActionButton* button : {clockOut_, break_, endBreak_}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        actionRow->addWidget(button, 1);
    }
    rows->addLayout(actionRow);

    // The notice row: the check-in notice, or confirm and pause.
    notice_ = new CheckInNotice(tracker_, true, body);
    rows->addWidget(notice_);
    confirmRow_ = new QWidget(body);
    auto* confirm = new QHBoxLayout(confirmRow_);
    confirm->setContentsMargins(0, 0, 0, 0);
    auto* confirmButton = new TextButton(QString(), QStringLiteral("Confirm I’m working"), programAccent(), 12, confirmRow_);
    auto* pauseButton = new TextButton(QString(), QStringLiteral("Pause"), programAccent(), 12, confirmRow_);
    // The accent can change while the panel lives (the dashboard's settings).
    confirmButton->followAccent();
    pauseButton->followAccent();
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirmPresenceNow(tracker_); });
    connect(pauseButton, &QPushButton::clicked, this, [this] { pauseNow(tracker_); });
    confirm->addWidget(confirmButton);
    confirm->addStretch(1);
    confirm->addWidget(pauseButton);
    rows->addWidget(confirmRow_);

    scheduled_ = new TextButton(QString(), QString(), programAccent(), 12, body);
    scheduled_->followAccent();
    connect(scheduled_, &QPushButton::clicked, this, [this] {
        if (content_.scheduled)
            tracker_.startWorkNow(content_.scheduled->id);
    });
    rows->addWidget(scheduled_, 0, Qt::AlignLeft);

    quietMenu_ = new QuietWorkMenu(tracker_, body);
    rows->addWidget(quietMenu_, 0, Qt::AlignLeft);

    // The work list and the new-work entry.
    listBox_ = new ListBox(body);
    auto* box = new QVBoxLayout(listBox_);
    box->setContentsMargins(9, 9, 9, 9);
    box->setSpacing(7);
    rowsLayout_ = new QVBoxLayout();
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(7);
    box->addLayout(rowsLayout_);
    newItem_ = new TextButton(QStringLiteral("plus"), QString(), programAccent(), 12, listBox_);
    newItem_->followAccent();
    newItem_->setObjectName(QStringLiteral("newItemButton"));
    connect(newItem_, &QPushButton::clicked, this, &StatusClockView::beginNaming);
    box->addWidget(newItem_, 0, Qt::AlignLeft);
    namingRows_ = new QWidget(listBox_);
    auto* naming = new QVBoxLayout(namingRows_);
    naming->setContentsMargins(0, 0, 0, 0);
    nameField_ = new QLineEdit(namingRows_);
    nameField_->setObjectName(QStringLiteral("workNameField"));
    nameField_->setPlaceholderText(QStringLiteral("Name the work item"));
    nameField_->setStyleSheet(nameFieldStyle());
    connect(nameField_, &QLineEdit::returnPressed, this, &StatusClockView::addAndStart);
    connect(nameField_, &QLineEdit::textChanged, this, &StatusClockView::refreshNaming);
    naming->addWidget(nameField_);
    auto* namingButtons = new QHBoxLayout();
    auto* cancel = new TextButton(QString(), QStringLiteral("Cancel"), Palette::muted(), 12, namingRows_);
    connect(cancel, &QPushButton::clicked, this, &StatusClockView::cancelNaming);
    addAndStart_ = new ActionButton(QStringLiteral("Add and start"), true, namingRows_);
    connect(addAndStart_, &QPushButton::clicked, this, &StatusClockView::addAndStart);
    namingButtons->addWidget(cancel);
    namingButtons->addStretch(1);
    namingButtons->addWidget(addAndStart_);
    naming->addLayout(namingButtons);
    box->addWidget(namingRows_);
    rows->addWidget(listBox_);

    verification_ = new QWidget(body); // holds the verification controls
    verification_->setLayout(new QVBoxLayout());
    verification_->layout()->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(verification_);

    failure_ = new QLabel(body);
    failure_->setObjectName(QStringLiteral("statusClockFailure"));
    failure_->setTextFormat(Qt::PlainText);
    failure_->setWordWrap(true);
    QFont caption;
    caption.setPixelSize(12);
    failure_->setFont(caption);
    QPalette failurePalette = failure_->palette();
    failurePalette.setColor(QPalette::WindowText, Palette::ember());
    failure_->setPalette(failurePalette);
    rows->addWidget(failure_);
    rows->addStretch(1);

    makeSeeThroughScrollArea(scroll, body);
    column->addWidget(scroll, 1);
    column->addWidget(makeHairline(this));
    column->addWidget(buildFooter());

    const auto follow = [this] {
        if (isVisible())
            refresh();
    };
    connect(&tracker_, &Tracker::dataChanged, this, follow);
    connect(&tracker_, &Tracker::nowChanged, this, follow);
    connect(&tracker_, &Tracker::failureChanged, this, follow);
    connect(&tracker_, &Tracker::preparingReminderChanged, this, follow);
    refresh();
}

QWidget* StatusClockView::buildHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    time_ = makeTextLabel(QString(), kTimeSize, QFont::DemiBold, Palette::text(), header);
    time_->setObjectName(QStringLiteral("sessionTime"));
    time_->setAccessibleName(QStringLiteral("Session time"));
    // The system font's digits are tabular already, so the time does not jitter.
    statusLine_ = makeTextLabel(QString(), kStatusSize, QFont::Normal, Palette::muted(), header);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    limitLines(statusLine_, 1);
    texts->addWidget(time_);
    texts->addWidget(statusLine_);
    row->addLayout(texts, 1);
    auto* close = new TextButton(QStringLiteral("xmark"), QString(), Palette::muted(), 16, header);
    close->setAccessibleName(QStringLiteral("Close clock"));
    close->setFixedSize(kCloseSide, kCloseSide);
    connect(close, &QPushButton::clicked, this, [this] {
        if (actions_.close)
            actions_.close();
    });
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* StatusClockView::buildFooter()
{
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(kFooterPadding, kFooterPadding, kFooterPadding, kFooterPadding);
    row->setSpacing(9);
    auto* newWork = new TextButton(QString(), QStringLiteral("New work…"), Palette::text(), 13, footer);
    connect(newWork, &QPushButton::clicked, this, [this] {
        if (actions_.newWork)
            actions_.newWork();
    });
    remind_ = new ActionButton(QStringLiteral("bell.badge"), QStringLiteral("Remind me"), false, footer);
    connect(remind_, &QPushButton::clicked, this, [this] {
        if (actions_.remindMe)
            actions_.remindMe();
        if (actions_.close)
            actions_.close();
    });
    auto* dashboard = new ActionButton(QStringLiteral("Dashboard"), true, footer);
    connect(dashboard, &QPushButton::clicked, this, [this] {
        if (actions_.openDashboard)
            actions_.openDashboard();
    });
    row->addWidget(newWork);
    row->addStretch(1);
    row->addWidget(remind_);
    row->addWidget(dashboard);
    return footer;
}

void StatusClockView::setRemindMe(std::function<void()> remindMe)
{
    actions_.remindMe = std::move(remindMe);
    refresh();
}

void StatusClockView::setVerificationControls(QWidget* controls)
{
    verification_->layout()->addWidget(controls);
    refresh();
}

void StatusClockView::selectCurrentGroup()
{
    const WorkGroup group = currentGroup(tracker_.activeItem(), tracker_.pausedItem(), group_);
    if (group != group_) {
        group_ = group;
        rowsBuilt_ = false;
    }
    refresh();
}

void StatusClockView::scrollToTop()
{
    scroll_->verticalScrollBar()->setValue(0);
}

void StatusClockView::chooseGroup(WorkGroup group)
{
    group_ = group;
    namingWork_ = false; // switching tabs abandons a name being typed
    nameField_->clear();
    rowsBuilt_ = false;
    refresh();
}

void StatusClockView::beginNaming()
{
    if (actions_.beginTextEntry)
        actions_.beginTextEntry();
    namingWork_ = true;
    refreshNaming();
    nameField_->setFocus(Qt::OtherFocusReason);
}

void StatusClockView::cancelNaming()
{
    namingWork_ = false;
    nameField_->clear();
    refreshNaming();
}

void StatusClockView::addAndStart()
{
    if (!addAndStartWork(tracker_, nameField_->text(), group_))
        return; // the refusal shows as the failure line; the typed name stays
    namingWork_ = false;
    nameField_->clear();
    refresh();
}

void StatusClockView::refresh()
{
    content_ = statusClockContent(tracker_);
    time_->setText(content_.time);
    time_->setAccessibleDescription(content_.time);
    QPalette timePalette = time_->palette();
    timePalette.setColor(QPalette::WindowText, content_.timeEmber ? Palette::ember() : Palette::text());
    time_->setPalette(timePalette);
    setLimitedText(statusLine_, content_.statusLine);

    for (size_t i = 0; i < tabs_.size(); ++i) {
        tabs_[i]->setProminent(kTabOrder[i] == group_);
        tabs_[i]->setAccessibleDescription(kTabOrder[i] == group_ ? QStringLiteral("selected") : QString());
    }
    clockOut_->setEnabled(content_.clockOutEnabled);
    break_->setVisible(!content_.endBreak);
    break_->setEnabled(content_.breakEnabled);
    endBreak_->setVisible(content_.endBreak);
    notice_->setVisible(content_.notice == StatusNotice::checkInNotice);
    confirmRow_->setVisible(content_.notice == StatusNotice::confirmOrPause);
    scheduled_->setVisible(content_.scheduled.has_value());
    if (content_.scheduled)
        scheduled_->setText(scheduledTitle(*content_.scheduled));
    verification_->setVisible(content_.verificationControls && verification_->layout()->count() > 0);
    failure_->setVisible(content_.failure.has_value());
    failure_->setText(content_.failure.value_or(QString()));
    // One preparation at a time: the panel cannot start a second.
    remind_->setEnabled(actions_.remindMe && !tracker_.preparingReminder());
    refreshWorkList();
    refreshNaming();
}

void StatusClockView::refreshWorkList()
{
    std::vector<WorkListRow> rows = workListRows(tracker_.data(), group_, tracker_.activeItem());
    const bool same = rowsBuilt_ && rows.size() == shownRows_.size()
        && std::equal(rows.begin(), rows.end(), shownRows_.begin(), [](const WorkListRow& a, const WorkListRow& b) {
               return a.item == b.item && a.current == b.current;
           });
    if (same)
        return; // the list only changes with the items, the group or the active item
    // The row just clicked may be the one that changed the list.
    clearLayoutLater(rowsLayout_);
    for (const WorkListRow& row : rows) {
        auto* button = new WorkRowButton(row, listBox_);
        const QUuid id = row.item.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { tracker_.startWorkNow(id); });
        rowsLayout_->addWidget(button);
    }
    shownRows_ = std::move(rows);
    rowsBuilt_ = true;
    newItem_->setText(newItemTitle(group_));
    newItem_->setAccessibleName(newItemTitle(group_));
    newItem_->updateGeometry();
}

void StatusClockView::refreshNaming()
{
    newItem_->setVisible(!namingWork_);
    namingRows_->setVisible(namingWork_);
    addAndStart_->setEnabled(canAddWorkName(nameField_->text()));
}

void StatusClockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPopupGlass(painter, this, QRectF(rect()), kGlassRadius, kGlassOpacity);
}

StatusClock::StatusClock(Tracker& tracker, std::function<void()> openDashboard, std::function<void()> newWork,
                         PanelWindows* windows, PointerPressMonitor* presses, QObject* parent)
    : QObject(parent), tracker_(tracker), presses_(presses)
{
    PanelLook look {QStringLiteral("PLOMVEX Clock"), {kStatusClockWidth, kStatusClockHeight}, kGlassRadius, true};
    look.takesKeyboard = true; // a name is typed in it
    panel_ = new PanelWindow(look, windows);
    QPointer<StatusClock> self(this);
    StatusClockView::Actions actions;
    actions.close = [self] {
        if (self)
            self->hide();
    };
    actions.openDashboard = std::move(openDashboard);
    actions.newWork = std::move(newWork);
    actions.beginTextEntry = [self] {
        if (self)
            self->panel_->makeKey();
    };
    view_ = new StatusClockView(tracker_, std::move(actions), panel_);
    view_->setVerificationControls(new VerificationControls(tracker_));
    panel_->setContent(view_);
    if (presses_) {
        connect(presses_, &PointerPressMonitor::pressed, this, [this] {
            if (panel_->isVisible() && pointerOutside())
                hide();
        });
    }
}

StatusClock::~StatusClock()
{
    hide();
    delete panel_;
}

void StatusClock::setRemindMe(std::function<void()> remindMe)
{
    view_->setRemindMe(std::move(remindMe));
}

void StatusClock::show(const QRect& anchor, const std::vector<QRect>& taken, GlobalHotKey* hotKey)
{
    if (panel_->isVisible()) {
        hide();
        return;
    }
    const DesktopLayout layout = currentDesktopLayout();
    const QRectF desktopAnchor = anchor.isNull() ? QRectF() : layout.space.fromQt(anchor);
    std::vector<QRectF> desktopTaken;
    for (const QRect& frame : taken)
        desktopTaken.push_back(layout.space.fromQt(frame));
    const std::optional<StatusClockPlacement> placement =
        anchor.isNull() ? clearStatusClockPlacement(layout.screens, desktopTaken)
                        : statusClockPlacement(layout.screens, desktopAnchor, layout.pointer);
    if (!placement)
        return;
    anchor_ = desktopAnchor;
    // Before the panel can take the keyboard or a click: "Remind me" reads the window the
    // user came from.
    tracker_.noteOutsideFront();
    view_->selectCurrentGroup();
    // Each opening starts at the top, wherever the last one was scrolled to (a "Remind me"
    // low in the body closes the panel there).
    view_->scrollToTop();
    panel_->setDesktopFrame(placement->frame, layout.space);
    panel_->orderFront();
    qApp->installEventFilter(this);
    if (presses_)
        presses_->start();
    monitoring_ = true;
    if (hotKey) {
        // The user is at the keyboard: the panel takes it, so Tab moves through the panel
        // and Escape closes it whatever program was in front.
        keyboardFrom_ = hotKey;
        if (!hotKey->giveKeyboard(quintptr(panel_->winId())))
            panel_->makeKey();
    }
}

void StatusClock::hide()
{
    if (keyboardFrom_ && panel_->isVisible() && panel_->isActiveWindow()) {
        // The keyboard goes back to the window that had it before the hot key.
        keyboardFrom_->returnKeyboard(quintptr(panel_->winId()));
    }
    keyboardFrom_ = nullptr;
    if (monitoring_) {
        qApp->removeEventFilter(this);
        if (presses_)
            presses_->stop();
        monitoring_ = false;
    }
    panel_->orderOut();
}

bool StatusClock::pointerOutside() const
{
    const DesktopLayout layout = currentDesktopLayout();
    const QPointF pointer = layout.pointer;
    return !containsPoint(panel_->desktopFrame(layout.space), pointer)
        && (anchor_.isNull() || !containsPoint(anchor_, pointer));
}

bool StatusClock::eventFilter(QObject* watched, QEvent* event)
{
    if (!panel_->isVisible())
        return QObject::eventFilter(watched, event);
    // An open menu takes Escape first and closes; the panel stays.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && !QApplication::activePopupWidget()) {
        hide();
        return true; // the key goes no further, not even to the focused field
    }
    // Presses inside the program; without a desktop-wide monitor they are the only ones seen.
    if (!presses_ || !presses_->running()) {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow() && pointerOutside())
            hide();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace plomvex

#include "panels/floating_clock_view.h"

#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "ui/activity_details.h"
#include "ui/verification_views.h"
#include "ui/check_in_content.h"
#include "panels/check_in_notice.h"
#include "ui/companion_face.h"
#include "panels/floating_clock.h"
#include "panels/floating_settings_view.h"
#include "ui/panel_widgets.h"
#include "ui/status_clock_content.h"
#include "ui/work_menus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace plomvex {

namespace {

QLabel* makeLine(QLabel* label, const QColor& colour)
{
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A plain symbol button: the symbol in the muted colour, the text colour under the pointer.
class PlainSymbolButton : public QAbstractButton {
public:
    PlainSymbolButton(const QString& symbol, const QString& label, QWidget* parent)
        : QAbstractButton(parent), symbol_(symbol)
    {
        setAccessibleName(label);
        setToolTip(label);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, QRectF(rect()).adjusted(7, 7, -7, -7), symbol_,
                    underMouse() ? Palette::text() : Palette::muted(), 0.9);
    }

private:
    QString symbol_;
};

} // namespace

// --- FloatingClockView ---

FloatingClockView::FloatingClockView(Tracker& tracker, const CompanionPresentation& presentation, Actions actions,
                                     QWidget* parent)
    : QWidget(parent), tracker_(tracker), presentation_(presentation), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("floatingClockView"));
    setAutoFillBackground(false);
    QPalette palette = darkPalette(accentColor(accentChoice(tracker_.data())));
    palette.setColor(QPalette::WindowText, Palette::text());
    setPalette(palette);

    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);
    timer_ = buildTimerLayout();
    pages_->addWidget(timer_);
    for (PetSection section : {PetSection::work, PetSection::settings, PetSection::time}) {
        QWidget* page = section == PetSection::settings ? buildSettingsSection() : new QWidget(this);
        sections_[size_t(section)] = page;
        pages_->addWidget(page);
    }
    refresh();
}

QWidget* FloatingClockView::buildTimerLayout()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    rowBox_ = new QWidget(page);
    auto* row = new QHBoxLayout(rowBox_);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(9);

    // The info block: marker, time and subtitle, under an invisible handle that drags and clicks.
    info_ = new CompanionPointerTarget(false, rowBox_);
    info_->setObjectName(QStringLiteral("companionInfoHandle"));
    auto* info = new QHBoxLayout(info_);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(9);
    dot_ = new StateDot(6, Palette::muted(), info_);
    face_ = new CompanionFace(31, info_);
    face_->setAttribute(Qt::WA_TransparentForMouseEvents);
    info->addWidget(dot_, 0, Qt::AlignVCenter);
    info->addWidget(face_, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(3);
    // The time shrinks to 0.72 of its size before it would be cut.
    mainLine_ = makeLine(new FittingLine(0.72, FittingLine::Overflow::narrow, info_), Palette::text());
    mainLine_->setObjectName(QStringLiteral("floatingClockTime"));
    subtitle_ = makeLine(new NameLabel(1, info_), Palette::muted());
    subtitle_->setObjectName(QStringLiteral("floatingClockSubtitle"));
    QFont small;
    small.setPixelSize(11);
    small.setWeight(QFont::Medium);
    subtitle_->setFont(small);
    lines->addStretch(1);
    lines->addWidget(mainLine_);
    lines->addWidget(subtitle_);
    lines->addStretch(1);
    info->addLayout(lines, 1);
    row->addWidget(info_, 1);

    remind_ = new RemindBellButton(RemindBellButton::Look::plain, 29, rowBox_);
    remind_->setObjectName(QStringLiteral("floatingRemindButton"));
    connect(remind_, &QAbstractButton::clicked, this, [this] {
        if (!tracker_.preparingReminder() && actions_.remindMe)
            actions_.remindMe();
    });
    row->addWidget(remind_, 0, Qt::AlignVCenter);

    grip_ = new CompanionPointerTarget(true, rowBox_);
    grip_->setObjectName(QStringLiteral("companionGrip"));
    grip_->setFixedSize(25, 34);
    row->addWidget(grip_, 0, Qt::AlignVCenter);

    for (CompanionPointerTarget* handle : {info_, grip_}) {
        handle->setOnPointer([this](const CompanionPointer& event) {
            if (actions_.onPointer)
                actions_.onPointer(event);
        });
        handle->setOnClick([this] {
            if (actions_.onExpand)
                actions_.onExpand(!presentation_.expanded);
        });
    }

    column->addStretch(1);
    column->addWidget(rowBox_);
    column->addStretch(1);
    sheet_ = buildSheet();
    column->addWidget(sheet_, 1000);
    return page;
}

QWidget* FloatingClockView::buildSheet()
{
    auto* sheet = new QWidget(this);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* divider = new QFrame(sheet);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 23);"));
    column->addWidget(divider);

    auto* scroll = new SteadyScrollArea(sheet);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(14, 14, 14, 14);
    rows->setSpacing(13);

    notice_ = new CheckInNotice(tracker_, true, body);
    rows->addWidget(notice_);
    auto* menus = new QHBoxLayout();
    menus->addStretch(1);
    switchMenu_ = new SwitchWorkMenu(tracker_, body);
    quietMenu_ = new QuietWorkMenu(tracker_, body);
    menus->addWidget(switchMenu_);
    menus->addWidget(quietMenu_);
    menus->addStretch(1);
    rows->addLayout(menus);
    // The compact activity table follows the Tracker by itself, and waits while the
    // sheet is folded away.
    activity_ = new ActivityDetails(tracker_, false, body);
    rows->addWidget(activity_);
    verification_ = new VerificationControls(tracker_, body);
    rows->addWidget(verification_);

    auto* actionsRow = new QHBoxLayout();
    auto* dashboard = new ActionButton(QStringLiteral("Dashboard"), false, sheet);
    connect(dashboard, &QPushButton::clicked, this, [this] {
        if (actions_.openDashboard)
            actions_.openDashboard();
    });
    break_ = new ActionButton(QStringLiteral("Break"), false, sheet);
    connect(break_, &QPushButton::clicked, this, [this] { tracker_.takeBreak(); });
    pause_ = new ActionButton(QStringLiteral("Pause"), true, sheet);
    connect(pause_, &QPushButton::clicked, this, [this] { pauseNow(tracker_); });
    actionsRow->addWidget(dashboard);
    actionsRow->addStretch(1);
    actionsRow->addWidget(break_);
    actionsRow->addWidget(pause_);
    rows->addStretch(1);

    makeSeeThroughScrollArea(scroll, body);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(scroll, 1);
    // The actions stay below the scrolling part: a check-in's question fills the sheet, and
    // the row at its end would otherwise be cut at the panel's edge.
    actionsRow->setContentsMargins(14, 8, 14, 14);
    column->addLayout(actionsRow);
    return sheet;
}

QWidget* FloatingClockView::buildSettingsSection()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(3);
    auto* close = new PlainSymbolButton(QStringLiteral("xmark"), QStringLiteral("Close companion settings"), page);
    close->setObjectName(QStringLiteral("closeCompanionSettings"));
    close->setFixedSize(27, 27);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (actions_.onExpand)
            actions_.onExpand(false);
    });
    column->addWidget(close, 0, Qt::AlignRight);
    auto* scroll = new SteadyScrollArea(page);
    makeSeeThroughScrollArea(scroll, new FloatingSettingsView(tracker_, true, scroll));
    column->addWidget(scroll, 1);
    return page;
}

void FloatingClockView::setCompanionSection(PetSection section, QWidget* content)
{
    QWidget*& slot = sections_[size_t(section)];
    const int index = pages_->indexOf(slot);
    pages_->removeWidget(slot);
    slot->deleteLater();
    content->setParent(this);
    slot = content;
    pages_->insertWidget(index, content);
    refresh();
}

bool FloatingClockView::showingCompanionSection() const
{
    return pages_->currentWidget() != timer_;
}

void FloatingClockView::refresh()
{
    const FloatingPreferences preferences = tracker_.floatingPreferences();
    const bool companion = preferences.style == FloatingStyle::companion;
    const bool expanded = presentation_.expanded;
    QWidget* page = companion && expanded ? sections_[size_t(presentation_.petSection)] : timer_;
    if (pages_->currentWidget() != page)
        pages_->setCurrentWidget(page);
    const double opacity = floatingGlassOpacity(preferences.opacity);
    if (opacity != glassOpacity_ || expanded != expandedLook_) {
        glassOpacity_ = opacity;
        expandedLook_ = expanded;
        update();
    }
    if (page == timer_)
        refreshTimer(preferences);
}

void FloatingClockView::refreshTimer(const FloatingPreferences& preferences)
{
    const bool companion = preferences.style == FloatingStyle::companion;
    const bool expanded = presentation_.expanded;
    FloatingClockState state;
    state.preparingReminder = tracker_.preparingReminder();
    state.checkInPending = tracker_.data().checkIn.has_value();
    state.active = tracker_.activeItem();
    state.paused = tracker_.pausedItem();
    state.timerSeconds = tracker_.timerSeconds();
    const FloatingClockRow row = floatingClockRow(preferences, expanded, state);

    if (row.rowHeight != row_.rowHeight)
        rowBox_->setFixedHeight(int(std::round(row.rowHeight)));
    if (row.mainPointSize != row_.mainPointSize) {
        QFont font;
        font.setPixelSize(std::max(1, int(std::round(row.mainPointSize))));
        font.setWeight(QFont::DemiBold);
        font.setStyleHint(QFont::Monospace);
        mainLine_->setFont(font);
    }
    setTextIfChanged(mainLine_, row.mainLine);
    subtitle_->setVisible(row.subtitle.has_value());
    if (row.subtitle)
        setTextIfChanged(subtitle_, *row.subtitle);
    dot_->setVisible(!companion);
    face_->setVisible(companion);
    if (companion)
        face_->setAttentive(row.attentive, tracker_.reduceMotion());
    const QColor accent = programAccent();
    dot_->setColour(row.marker == FloatingClockRow::Marker::attention ? QColor(255, 149, 0)
                                            : row.marker == FloatingClockRow::Marker::accent  ? accent
                                                                                               : Palette::muted());
    remind_->setPreparing(state.preparingReminder, tracker_.reduceMotion());
    remind_->setEnabled(!state.preparingReminder);
    const QString title = companionControlsTitle(expanded);
    info_->setTitle(title);
    info_->setValue(row.mainLine);
    grip_->setTitle(title);
    row_ = row;

    sheet_->setVisible(expanded);
    if (expanded)
        refreshSheet();
}

void FloatingClockView::refreshSheet()
{
    const bool active = tracker_.activeItem().has_value();
    notice_->refresh();
    notice_->setVisible(tracker_.data().checkIn.has_value() || tracker_.pausedItem().has_value());
    switchMenu_->refresh();
    quietMenu_->refresh();
    quietMenu_->setVisible(active && quietMenu_->isVisibleTo(this));
    verification_->setVisible(verificationShown(tracker_));
    break_->setVisible(active);
    pause_->setVisible(active);
}

void FloatingClockView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPopupGlass(painter, this, QRectF(rect()), expandedLook_ ? 20 : 23, glassOpacity_);
}

} // namespace plomvex

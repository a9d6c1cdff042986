#include "pages/reminders_view.h"

#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "reminders/reminders.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

namespace {

constexpr int kBellSize = 16;
constexpr int kRowPadding = 12;
constexpr int kButtonSpacing = 8;
constexpr int kTitlePixels = 14;
constexpr int kDetailPixels = 12;
constexpr int kListMinimumRows = 3;

QColor secondaryText()
{
    return rgbColor(0.74, 0.70, 0.65);
}

QRect buttonAtRight(const QString& text, int right, const QRect& rect)
{
    const QSize size = actionStyleSize(QString(), text);
    return QRect(right - size.width(), rect.y() + (rect.height() - size.height()) / 2, size.width(), size.height());
}

} // namespace

QVariant RemindersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ReminderRow& shown = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.title;
    case Qt::AccessibleTextRole:
        return shown.title + QStringLiteral(", ") + shown.dateText;
    default:
        return {};
    }
}

QRect ReminderRowDelegate::removeButtonRect(const ReminderRow& row, const QRect& rect)
{
    return buttonAtRight(row.removeLabel, rect.right() - kRowPadding, rect);
}

QRect ReminderRowDelegate::startButtonRect(const ReminderRow& row, const QRect& rect)
{
    if (!row.startWork)
        return {};
    return buttonAtRight(QStringLiteral("Start work"), removeButtonRect(row, rect).left() - kButtonSpacing, rect);
}

std::vector<RowControl> ReminderRowDelegate::controls(const ReminderRow& row, const QRect& rect)
{
    std::vector<RowControl> shown;
    if (row.startWork && row.workID)
        shown.push_back({startWork, startButtonRect(row, rect), QStringLiteral("Start work")});
    shown.push_back({remove, removeButtonRect(row, rect), row.removeLabel});
    return shown;
}

QSize ReminderRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

void ReminderRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const RemindersModel*>(index.model());
    if (!model)
        return;
    const ReminderRow& row = model->row(index.row());
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.row() > 0) {
        painter->setPen(Palette::line());
        painter->drawLine(rect.left() + kRowPadding, rect.top(), rect.right() - kRowPadding, rect.top());
    }
    const QRectF bell(rect.left() + kRowPadding, rect.top() + (rect.height() - kBellSize) / 2.0, kBellSize, kBellSize);
    paintSymbol(*painter, bell, QStringLiteral("bell"), row.due ? Palette::ember() : secondaryText());

    const QRect remove = removeButtonRect(row, rect);
    const QRect start = startButtonRect(row, rect);
    const int textLeft = int(bell.right()) + kRowPadding;
    const int textRight = (row.startWork ? start.left() : remove.left()) - kRowPadding;
    QFont title;
    title.setPixelSize(kTitlePixels);
    title.setWeight(QFont::DemiBold);
    QFont detail;
    detail.setPixelSize(kDetailPixels);
    const QFontMetrics titleMetrics(title);
    const QFontMetrics detailMetrics(detail);
    const int stackHeight = titleMetrics.height() + 3 + detailMetrics.height();
    const int top = rect.top() + (rect.height() - stackHeight) / 2;
    painter->setFont(title);
    painter->setPen(Palette::text());
    painter->drawText(QRect(textLeft, top, textRight - textLeft, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameLine(row.title, title, std::max(0, textRight - textLeft)));
    painter->setFont(detail);
    painter->setPen(secondaryText());
    painter->drawText(QRect(textLeft, top + titleMetrics.height() + 3, textRight - textLeft, detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, row.dateText);

    const QColor accent = option.widget ? programAccent() : Palette::ember();
    const auto* list = qobject_cast<const RowControlsList*>(option.widget);
    for (const RowControl& control : controls(row, rect)) {
        const bool pressed = list && list->pressedControl(index) == control.id;
        paintActionStyle(*painter, control.rect, QString(), control.name, actionStyleLook(false, true, pressed, accent));
        if (list && list->ringsControl(option, index, control.id))
            paintRowFocusRing(*painter, control.rect, accent);
    }
    painter->restore();
}

RemindersView::RemindersView(Tracker& tracker, Reminders& reminders, QWidget* parent)
    : QWidget(parent), tracker_(tracker), reminders_(reminders)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* header = new QHBoxLayout;
    status_ = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(status_);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(6);
    statusLayout->addWidget(new SymbolLabel(QStringLiteral("bell"), 13, Palette::muted(), status_));
    message_ = makeCaption(QString(), status_);
    message_->setObjectName(QStringLiteral("reminderMessage"));
    statusLayout->addWidget(message_);
    header->addWidget(status_);
    header->addStretch(1);
    newReminder_ = new ActionButton(QStringLiteral("plus"), QStringLiteral("New reminder"), true, this);
    newReminder_->setObjectName(QStringLiteral("newReminder"));
    connect(newReminder_, &QPushButton::clicked, this, [this] { reminders_.prepareReminder(false); });
    header->addWidget(newReminder_);
    layout->addLayout(header);

    // Without a notification service a due reminder pops up nowhere: the page says why.
    waiting_ = makeCaption(QString::fromUtf8(kWaitingForServiceText), this);
    waiting_->setObjectName(QStringLiteral("waitingForService"));
    waiting_->setWordWrap(true);
    waiting_->hide();
    layout->addWidget(waiting_);

    empty_ = new QWidget(this);
    auto* emptyLayout = new QHBoxLayout(empty_);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->setSpacing(8);
    emptyLayout->addWidget(new SymbolLabel(QStringLiteral("bell"), 15, Palette::muted(), empty_));
    QLabel* none = makeTextLabel(QStringLiteral("No reminders yet"), 14, QFont::Normal, Palette::muted(), empty_);
    none->setObjectName(QStringLiteral("noReminders"));
    emptyLayout->addWidget(none);
    emptyLayout->addStretch(1);
    layout->addWidget(empty_);

    // The rows' buttons act as buttons do, from the mouse, the keyboard and a screen reader.
    list_ = new RowControlsList(this);
    list_->setObjectName(QStringLiteral("reminderRows"));
    list_->setAccessibleName(QStringLiteral("Reminders"));
    list_->setModel(&model_);
    list_->setItemDelegate(&delegate_);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setControls([this](const QModelIndex& index, const QRect& rect) {
        return ReminderRowDelegate::controls(model_.row(index.row()), rect);
    });
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Reminders pile up over the years: the list scrolls in its own viewport.
    scrollInOwnViewport(list_, this, kListMinimumRows * ReminderRowDelegate::kRowHeight);
    layout->addWidget(list_, 1);
    layout->addStretch(0);

    connect(list_, &RowControlsList::controlPressed, this, [this](const QModelIndex& index, int control) {
        const ReminderRow row = model_.row(index.row()); // a copy: acting changes the rows
        if (control == ReminderRowDelegate::remove)
            reminders_.cancelReminder(row.id);
        else if (control == ReminderRowDelegate::startWork && row.workID)
            tracker_.startWork(*row.workID, tracker_.clock().now(), false);
    });
    connect(&tracker_, &Tracker::dataChanged, this, [this] { render_.schedule(); });
    connect(&tracker_, &Tracker::nowChanged, this, [this] { render_.schedule(); });
    connect(&tracker_, &Tracker::reminderMessageChanged, this, [this] { render_.schedule(); });
    refresh();
}

void RemindersView::refresh()
{
    const std::optional<WorkItem> active = tracker_.activeItem();
    // A row turns due at its time, not at the Tracker's next publish of now.
    const Date now = std::max(tracker_.now(), tracker_.clock().now());
    model_.setRows(reminderRows(tracker_.data(), active ? std::optional(active->id) : std::nullopt, now,
                                tracker_.calendar()));
    // Looked at again at least this often, so a change of the wall clock cannot keep a
    // row waiting for long.
    constexpr double kLongestDueWaitSeconds = 60;
    delays_.cancel(nextDue_);
    nextDue_ = 0;
    if (const std::optional<Date> next = nextReminderDue(tracker_.data(), now))
        nextDue_ = delays_.schedule(std::min(*next - now, kLongestDueWaitSeconds), [this] { render_.schedule(); });
    const std::optional<QString>& message = tracker_.reminderMessage();
    if (message_->text() != message.value_or(QString()))
        message_->setText(message.value_or(QString()));
    status_->setVisible(message.has_value());
    waiting_->setVisible(reminders_.waitingForNotificationService());
    empty_->setVisible(model_.rowCount() == 0);
    list_->setVisible(model_.rowCount() > 0);
    list_->describeFocus(); // the current row may have turned due or lost its Start work
}

} // namespace plomvex

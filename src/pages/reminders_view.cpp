#include "pages/reminders_view.h"

#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "reminders/reminders.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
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

QVector<QUuid> idsOf(const std::vector<ReminderRow>& rows)
{
    QVector<QUuid> ids;
    for (const ReminderRow& row : rows)
        ids.append(row.id);
    return ids;
}

QRect buttonAtRight(const QString& text, int right, const QRect& rect)
{
    const QSize size = actionStyleSize(QString(), text);
    return QRect(right - size.width(), rect.y() + (rect.height() - size.height()) / 2, size.width(), size.height());
}

} // namespace

int RemindersModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RemindersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ReminderRow& shown = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return shown.title;
    case Qt::AccessibleTextRole:
        return shown.title + QStringLiteral(", ") + shown.dateText;
    default:
        return {};
    }
}

void RemindersModel::setRows(std::vector<ReminderRow> rows)
{
    // Rows that went away, then rows that came, each where it belongs; what stays in
    // place is compared and reported only when it changed.
    const QVector<QUuid> wanted = idsOf(rows);
    const QSet<QUuid> wantedSet(wanted.begin(), wanted.end());
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
        if (!wantedSet.contains(rows_[size_t(i)].id)) {
            beginRemoveRows({}, i, i);
            rows_.erase(rows_.begin() + i);
            endRemoveRows();
        }
    }
    QVector<QUuid> kept = idsOf(rows_);
    QVector<QUuid> keptInWantedOrder;
    const QSet<QUuid> keptSet(kept.begin(), kept.end());
    for (const QUuid& id : wanted)
        if (keptSet.contains(id))
            keptInWantedOrder.append(id);
    if (kept != keptInWantedOrder) {
        // A reminder moved (its date changed): the order is laid out again, and the
        // view's current row and any other kept index follow their reminder.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QVector<QUuid> beforeIds;
        beforeIds.reserve(before.size());
        for (const QModelIndex& kept : before)
            beforeIds.append(rows_[size_t(kept.row())].id);
        std::vector<ReminderRow> reordered;
        for (const QUuid& id : keptInWantedOrder)
            reordered.push_back(*std::find_if(rows_.begin(), rows_.end(), [&](const ReminderRow& r) { return r.id == id; }));
        rows_ = std::move(reordered);
        QModelIndexList after;
        after.reserve(before.size());
        for (const QUuid& id : beforeIds)
            after.append(index(int(keptInWantedOrder.indexOf(id))));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    for (int i = 0; i < int(rows.size()); ++i) {
        if (i >= int(rows_.size()) || rows_[size_t(i)].id != rows[size_t(i)].id) {
            beginInsertRows({}, i, i);
            rows_.insert(rows_.begin() + i, rows[size_t(i)]);
            endInsertRows();
        } else if (rows_[size_t(i)] != rows[size_t(i)]) {
            rows_[size_t(i)] = rows[size_t(i)];
            emit dataChanged(index(i), index(i));
        }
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
                      titleMetrics.elidedText(row.title, Qt::ElideRight, std::max(0, textRight - textLeft)));
    painter->setFont(detail);
    painter->setPen(secondaryText());
    painter->drawText(QRect(textLeft, top + titleMetrics.height() + 3, textRight - textLeft, detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, row.dateText);

    const QColor accent = option.widget ? workAccent(option.widget) : Palette::ember();
    if (row.startWork)
        paintActionStyle(*painter, start, QString(), QStringLiteral("Start work"),
                         actionStyleLook(false, true, false, accent));
    paintActionStyle(*painter, remove, QString(), row.removeLabel, actionStyleLook(false, true, false, accent));
    painter->restore();
}

bool ReminderRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* reminders = qobject_cast<const RemindersModel*>(model);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!reminders || mouse->button() != Qt::LeftButton)
        return false;
    const ReminderRow row = reminders->row(index.row()); // a copy: the signal may change the model
    const QPoint at = mouse->position().toPoint();
    if (removeButtonRect(row, option.rect).contains(at)) {
        emit removeClicked(row.id);
        return true;
    }
    if (row.startWork && row.workID && startButtonRect(row, option.rect).contains(at)) {
        emit startWorkClicked(*row.workID);
        return true;
    }
    return false;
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

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("reminderRows"));
    list_->setAccessibleName(QStringLiteral("Reminders"));
    list_->setModel(&model_);
    list_->setItemDelegate(&delegate_);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Reminders pile up over the years: the list scrolls in its own viewport.
    scrollInOwnViewport(list_, this, kListMinimumRows * ReminderRowDelegate::kRowHeight);
    layout->addWidget(list_, 1);
    layout->addStretch(0);

    connect(&delegate_, &ReminderRowDelegate::removeClicked, this,
            [this](QUuid id) { reminders_.cancelReminder(id); });
    connect(&delegate_, &ReminderRowDelegate::startWorkClicked, this,
            [this](QUuid itemID) { tracker_.startWork(itemID, tracker_.clock().now(), false); });
    connect(&tracker_, &Tracker::dataChanged, this, [this] { render_.schedule(); });
    connect(&tracker_, &Tracker::nowChanged, this, [this] { render_.schedule(); });
    connect(&tracker_, &Tracker::reminderMessageChanged, this, [this] { render_.schedule(); });
    refresh();
}

void RemindersView::refresh()
{
    const std::optional<WorkItem> active = tracker_.activeItem();
    model_.setRows(reminderRows(tracker_.data(), active ? std::optional(active->id) : std::nullopt, tracker_.now(),
                                tracker_.calendar()));
    const std::optional<QString>& message = tracker_.reminderMessage();
    if (message_->text() != message.value_or(QString()))
        message_->setText(message.value_or(QString()));
    status_->setVisible(message.has_value());
    empty_->setVisible(model_.rowCount() == 0);
    list_->setVisible(model_.rowCount() > 0);
}

} // namespace plomvex

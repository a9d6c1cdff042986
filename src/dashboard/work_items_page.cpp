#include "dashboard/work_items_page.h"

#include "ui/dashboard_widgets.h"
#include "dashboard/dashboard_window.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "ui/work_items_content.h"
#include "dashboard/work_items_model.h"
#include "engine/tracker.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

namespace {

constexpr int kPageSpacing = 14;
constexpr int kTabSpacing = 6;
constexpr int kListSpacing = 12; // between a row and the hairline under it, on each side
constexpr int kRowSpacing = 11;
constexpr int kRowPadding = 3;
constexpr int kStackSpacing = 4;
constexpr int kCurrentSymbolSize = 13;
constexpr int kCurrentSpacing = 4;
constexpr int kNamePixels = 14;
constexpr int kCaptionPixels = 12;
constexpr int kEmptyTitlePixels = 15;

QString editText()
{
    return QStringLiteral("Edit");
}

// The height of a line of text as a label lays it out (a pixel more than the font's
// height for some faces), so painted rows keep the spacing of the widget rows.
int lineHeight(const QFont& font)
{
    const QRect room(0, 0, 4096, 4096);
    return QFontMetrics(font).boundingRect(room, Qt::AlignLeft | Qt::TextSingleLine, QStringLiteral("X")).height();
}

} // namespace

WorkItemRowDelegate::WorkItemRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent), name_(pixelFont(kNamePixels, QFont::DemiBold)),
      caption_(pixelFont(kCaptionPixels, QFont::Normal)), nameHeight_(lineHeight(name_)),
      captionHeight_(lineHeight(caption_)), buttonHeight_(actionStyleSize(QString(), editText()).height()),
      accent_(Palette::ember())
{
}

int WorkItemRowDelegate::contentHeight(const WorkItemRow& row) const
{
    int texts = nameHeight_;
    if (row.phrases)
        texts += kStackSpacing + captionHeight_;
    return std::max(texts, buttonHeight_);
}

int WorkItemRowDelegate::rowHeight(const WorkItemRow& row) const
{
    const int divider = row.hasDivider ? kListSpacing + 1 + kListSpacing : 0;
    return kRowPadding + contentHeight(row) + kRowPadding + divider;
}

QSize WorkItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const WorkItemsModel*>(index.model());
    if (!model)
        return {};
    return {option.rect.width(), rowHeight(model->row(index.row()))};
}

QRect WorkItemRowDelegate::controlRect(const WorkItemRow& row, const QRect& rect, WorkItemControl control) const
{
    // The row proper, above the divider's gap; the ring's margin is kept free at the sides.
    const QRect area(rect.left() + kFocusRingMargin, rect.top(), rect.width() - 2 * kFocusRingMargin,
                     kRowPadding + contentHeight(row) + kRowPadding);
    const int middle = area.top() + area.height() / 2;
    const auto centred = [&](QSize size, int right) {
        return QRect(right - size.width() + 1, middle - size.height() / 2, size.width(), size.height());
    };
    QRect trailing;
    if (row.action == WorkItemAction::current) {
        const int width = kCurrentSymbolSize + kCurrentSpacing + QFontMetrics(caption_).horizontalAdvance(row.actionText);
        trailing = centred({width, std::max(kCurrentSymbolSize, captionHeight_)}, area.right());
    } else {
        trailing = centred(actionStyleSize(QString(), row.actionText), area.right());
    }
    switch (control) {
    case WorkItemControl::action:
        return row.action == WorkItemAction::current ? QRect() : trailing;
    case WorkItemControl::edit:
        return centred(actionStyleSize(QString(), editText()), trailing.left() - kRowSpacing - 1);
    case WorkItemControl::none:
        break;
    }
    // The trailing "Current" label, which is no control.
    return row.action == WorkItemAction::current ? trailing : QRect();
}

WorkItemControl WorkItemRowDelegate::controlAt(const WorkItemRow& row, const QRect& rect, const QPoint& point) const
{
    for (WorkItemControl control : {WorkItemControl::edit, WorkItemControl::action}) {
        if (controlRect(row, rect, control).contains(point))
            return control;
    }
    return WorkItemControl::none;
}

void WorkItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const WorkItemsModel*>(index.model());
    if (!model)
        return;
    const WorkItemRow& row = model->row(index.row());
    const auto* list = qobject_cast<const WorkItemsList*>(option.widget);
    const QColor buttonAccent = programAccent();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    // Right to left: Start or Switch (or "Current"), then Edit.
    const QRect edit = controlRect(row, option.rect, WorkItemControl::edit);
    const auto paintButton = [&](const QRect& rect, const QString& text, WorkItemControl control) {
        const bool pressed = list && list->pressedControl(index) == control;
        paintActionStyle(*painter, rect, QString(), text, actionStyleLook(false, true, pressed, buttonAccent));
        if (list && list->ringsControl(option, index, int(control)))
            paintRowFocusRing(*painter, rect, buttonAccent);
    };
    if (row.action == WorkItemAction::current) {
        const QRect current = controlRect(row, option.rect, WorkItemControl::none);
        const QRectF symbol(current.left(), current.center().y() - kCurrentSymbolSize / 2.0 + 0.5, kCurrentSymbolSize,
                            kCurrentSymbolSize);
        paintSymbol(*painter, symbol, QStringLiteral("record.circle"), accent_);
        painter->setFont(caption_);
        painter->setPen(accent_);
        painter->drawText(QRect(current.left() + kCurrentSymbolSize + kCurrentSpacing, current.top(),
                                current.width() - kCurrentSymbolSize - kCurrentSpacing, current.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.actionText);
    } else {
        paintButton(controlRect(row, option.rect, WorkItemControl::action), row.actionText, WorkItemControl::action);
    }
    paintButton(edit, editText(), WorkItemControl::edit);

    // Left: the name over the phrases, the stack centred in the row.
    const QFontMetrics nameMetrics(name_);
    const QFontMetrics captionMetrics(caption_);
    const int left = option.rect.left() + kFocusRingMargin;
    const int width = std::max(0, edit.left() - kRowSpacing - left);
    const int stack = nameHeight_ + (row.phrases ? kStackSpacing + captionHeight_ : 0);
    const int top = option.rect.top() + kRowPadding + (contentHeight(row) - stack) / 2;
    painter->setFont(name_);
    painter->setPen(Palette::text());
    painter->drawText(QRect(left, top, width, nameHeight_), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      nameLine(row.name, name_, width));
    if (row.phrases) {
        painter->setFont(caption_);
        painter->setPen(Palette::muted());
        painter->drawText(QRect(left, top + nameHeight_ + kStackSpacing, width, captionHeight_),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          nameLine(*row.phrases, caption_, width));
    }

    if (row.hasDivider) {
        const int y = option.rect.top() + kRowPadding + contentHeight(row) + kRowPadding + kListSpacing;
        painter->fillRect(QRect(left, y, option.rect.width() - 2 * kFocusRingMargin, 1), Palette::line());
    }
    painter->restore();
}

WorkItemsList::WorkItemsList(QWidget* parent) : RowControlsList(parent), delegate_(new WorkItemRowDelegate(this))
{
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    setControls([this](const QModelIndex& index, const QRect& rect) {
        std::vector<RowControl> shown;
        const WorkItemsModel* items = workItems();
        if (!items)
            return shown;
        const WorkItemRow& row = items->row(index.row());
        shown.push_back({int(WorkItemControl::edit), delegate_->controlRect(row, rect, WorkItemControl::edit), editText()});
        // A row of the active item shows "Current", which is no control.
        if (row.action != WorkItemAction::current)
            shown.push_back(
                {int(WorkItemControl::action), delegate_->controlRect(row, rect, WorkItemControl::action), row.actionText});
        return shown;
    });
    connect(this, &RowControlsList::controlPressed, this,
            [this](const QModelIndex& index, int control) { press(index, WorkItemControl(control)); });
    connect(this, &RowControlsList::rowDoubleClicked, this,
            [this](const QModelIndex& index) { press(index, WorkItemControl::edit); });
    connect(this, &RowControlsList::menuRequested, this, [this](const QModelIndex& index, const QPoint& at) {
        if (QMenu* menu = rowMenu(index.row(), this)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(at);
        }
    });
}

WorkItemsModel* WorkItemsList::workItems() const
{
    return qobject_cast<WorkItemsModel*>(model());
}

QRect WorkItemsList::controlRect(int row, WorkItemControl control) const
{
    WorkItemsModel* items = workItems();
    if (!items || row < 0 || row >= items->rowCount())
        return {};
    return RowControlsList::controlRect(items->index(row), int(control));
}

WorkItemControl WorkItemsList::focusedControl() const
{
    const int control = RowControlsList::focusedControl();
    return control < 0 ? WorkItemControl::none : WorkItemControl(control);
}

WorkItemControl WorkItemsList::pressedControl(const QModelIndex& index) const
{
    const int control = RowControlsList::pressedControl(index);
    return control < 0 ? WorkItemControl::none : WorkItemControl(control);
}

void WorkItemsList::press(const QModelIndex& index, WorkItemControl control)
{
    WorkItemsModel* items = workItems();
    if (!items || !index.isValid())
        return;
    const WorkItemRow& row = items->row(index.row());
    if (control == WorkItemControl::edit)
        emit editRequested(row.item.id);
    else if (control == WorkItemControl::action && row.action != WorkItemAction::current)
        emit startRequested(row.item.id);
}

QMenu* WorkItemsList::rowMenu(int row, QWidget* parent)
{
    WorkItemsModel* items = workItems();
    if (!items || row < 0 || row >= items->rowCount())
        return nullptr;
    const WorkItemRow& shown = items->row(row);
    const QUuid id = shown.item.id;
    auto* menu = new QMenu(parent);
    menu->setAccessibleName(shown.name);
    connect(menu->addAction(editText()), &QAction::triggered, this, [this, id] { emit editRequested(id); });
    if (shown.action != WorkItemAction::current)
        connect(menu->addAction(shown.actionText), &QAction::triggered, this, [this, id] { emit startRequested(id); });
    return menu;
}

void WorkItemsList::fitRows()
{
    // Only the rows up to a screen's height are measured, whatever the number of items.
    WorkItemsModel* items = workItems();
    const int rows = items ? items->rowCount() : 0;
    const int height =
        std::min(fittedListHeight(rows, [this, items](int i) { return delegate_->rowHeight(items->row(i)); }),
                 kTallestFittedList);
    setMinimumHeight(std::min(height, kListMinimumHeight));
    if (height != fittedHeight_) {
        fittedHeight_ = height;
        updateGeometry();
    }
}

QSize WorkItemsList::sizeHint() const
{
    return {QListView::sizeHint().width(), fittedHeight_};
}

QSize WorkItemsList::minimumSizeHint() const
{
    return {QListView::minimumSizeHint().width(), std::min(fittedHeight_, kListMinimumHeight)};
}

WorkItemsPage::WorkItemsPage(Tracker& tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPageSpacing);

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(kTabSpacing);
    const std::array<WorkGroup, 3> groups = workItemsGroupOrder();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const WorkGroup group = groups[i];
        auto* button = new ActionButton(workGroupSymbol(group), workGroupLabel(group), false, this);
        button->setObjectName(QStringLiteral("groupTab"));
        button->setCheckable(true); // the chosen one is read as "selected" by assistive technology
        connect(button, &QPushButton::clicked, this, [this, group] { setWorkspace(group); });
        tabs->addWidget(button);
        tabs_[i] = button;
    }
    tabs->addStretch(1);
    layout->addLayout(tabs);

    auto* card = new PanelCard(this);
    auto* cardLayout = static_cast<QVBoxLayout*>(card->layout());
    // The list reaches into the card's padding by the width of the keyboard's ring, so
    // the ring around a row's control is not cut off at the list's edge.
    cardLayout->setContentsMargins(kPanelPadding - kFocusRingMargin, kPanelPadding, kPanelPadding - kFocusRingMargin,
                                   kPanelPadding);
    empty_ = new QWidget(card);
    auto* empty = new QVBoxLayout(empty_);
    empty->setContentsMargins(kFocusRingMargin, 0, kFocusRingMargin, 0);
    empty->setSpacing(kStackSpacing);
    emptyTitle_ = makeTextLabel(QString(), kEmptyTitlePixels, QFont::DemiBold, Palette::text(), empty_);
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyHint_ = makeCaption(QString(), empty_);
    empty->addWidget(emptyTitle_);
    empty->addWidget(emptyHint_);
    cardLayout->addWidget(empty_);

    // Items are few for most people, but nothing bounds them: the list scrolls in its own
    // viewport and lays out and paints only the rows in sight.
    model_ = new WorkItemsModel(this);
    list_ = new WorkItemsList(card);
    list_->setObjectName(QStringLiteral("workItemList"));
    list_->setAccessibleName(QStringLiteral("Work items"));
    list_->setModel(model_);
    scrollInOwnViewport(list_, this, kListMinimumHeight);
    cardLayout->addWidget(list_);
    // The card ends under its last row; what it leaves of the height stays below it.
    layout->addWidget(card, 1, Qt::AlignTop);

    connect(list_, &WorkItemsList::editRequested, this, &WorkItemsPage::requestEdit);
    connect(list_, &WorkItemsList::startRequested, this,
            [this](const QUuid& id) { tracker_.startWork(id, tracker_.clock().now(), false); });
    // A row that gained or lost its phrases or its divider changes height.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(Qt::SizeHintRole))
                    emit list_->rowDelegate()->sizeHintChanged(from);
            });
    connect(&tracker_, &Tracker::dataChanged, this, &WorkItemsPage::scheduleRender);
    render();
}

void WorkItemsPage::setWorkspaceSource(std::function<WorkGroup()> get, std::function<void(WorkGroup)> set)
{
    getWorkspace_ = std::move(get);
    setWorkspace_ = std::move(set);
    render();
}

WorkGroup WorkItemsPage::workspace() const
{
    return getWorkspace_ ? getWorkspace_() : ownWorkspace_;
}

void WorkItemsPage::setWorkspace(WorkGroup group)
{
    if (setWorkspace_)
        setWorkspace_(group);
    else
        ownWorkspace_ = group;
    scheduleRender();
}

void WorkItemsPage::render()
{
    const WorkGroup group = workspace();
    WorkItemsPageContent content = workItemsPageContent(tracker_.data(), group, tracker_.activeItem());
    for (std::size_t i = 0; i < tabs_.size() && i < content.tabs.size(); ++i) {
        tabs_[i]->setProminent(content.tabs[i].selected);
        tabs_[i]->setChecked(content.tabs[i].selected);
    }
    setTextIfChanged(emptyTitle_, content.emptyTitle);
    setTextIfChanged(emptyHint_, content.emptyHint);

    if (shownGroup_ != group) {
        // Another group is another list: it starts at its top.
        model_->resetRows(std::move(content.rows));
        shownGroup_ = group;
        list_->scrollToTop();
    } else {
        model_->setRows(std::move(content.rows));
    }
    list_->describeFocus(); // the current row may have turned from Start to Switch or Current
    const QColor accent = accentColor(accentChoice(tracker_.data()));
    if (accent != shownAccent_) {
        shownAccent_ = accent;
        list_->rowDelegate()->setAccent(accent);
        list_->viewport()->update();
    }
    syncList();
}

void WorkItemsPage::syncList()
{
    const bool empty = model_->rowCount() == 0;
    empty_->setVisible(empty);
    list_->setVisible(!empty);
    list_->fitRows();
}

void WorkItemsPage::requestEdit(const QUuid& id)
{
    const int row = model_->rowOf(id);
    if (row >= 0)
        emit editRequested(model_->row(row).item);
}

QWidget* makeWorkItemsPage(const Dashboard::PageContext& context)
{
    auto* page = new WorkItemsPage(context.tracker, context.parent);
    Dashboard::State* state = &context.state;
    page->setWorkspaceSource([state] { return state->workspace; },
                             [state, refresh = context.refresh](WorkGroup group) {
                                 state->workspace = group;
                                 if (refresh)
                                     refresh();
                             });
    QObject::connect(page, &WorkItemsPage::editRequested, page,
                     [openEditor = context.openEditor](const WorkItem& item) {
                         if (openEditor)
                             openEditor(item, item.effectiveGroup());
                     });
    if (context.window)
        QObject::connect(context.window, &DashboardWindow::viewStateChanged, page, &WorkItemsPage::scheduleRender);
    return page;
}

} // namespace plomvex

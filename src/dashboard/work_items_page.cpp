#include "dashboard/work_items_page.h"

#include "dashboard/dashboard_widgets.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/palette.h"
#include "dashboard/style_action_button.h"
#include "dashboard/style_panel.h"
#include "dashboard/symbols.h"
#include "dashboard/work_items_content.h"
#include "engine/tracker.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr int kPageSpacing = 14;
constexpr int kTabSpacing = 6;
constexpr int kListSpacing = 12;
constexpr int kRowSpacing = 11;
constexpr int kRowPadding = 3;
constexpr int kCurrentSymbolSize = 13;

} // namespace

WorkItemsPage::WorkItemsPage(Tracker& tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    scheduleRender(); // the clicked tab is replaced, so not from inside its click
}

void WorkItemsPage::render()
{
    const std::optional<WorkItem> active = tracker_.activeItem();
    const WorkItemsPageContent content = workItemsPageContent(tracker_.data(), workspace(), active);
    const QColor accent = accentColor(accentChoice(tracker_.data()));
    if (body_ && content == shown_ && accent == shownAccent_)
        return;
    shown_ = content;
    shownAccent_ = accent;

    delete body_;
    body_ = new QWidget(this);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPageSpacing);

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(kTabSpacing);
    for (const WorkItemTab& tab : content.tabs) {
        auto* button = new ActionButton(tab.symbol, tab.label, tab.selected, body_);
        button->setObjectName(QStringLiteral("groupTab"));
        button->setCheckable(true);
        button->setChecked(tab.selected); // read as "selected" by assistive technology
        const WorkGroup group = tab.group;
        connect(button, &QPushButton::clicked, this, [this, group] { setWorkspace(group); });
        tabs->addWidget(button);
    }
    tabs->addStretch(1);
    layout->addLayout(tabs);

    auto* card = new PanelCard(body_);
    auto* list = static_cast<QVBoxLayout*>(card->layout());
    list->setSpacing(kListSpacing);
    if (content.showsEmpty) {
        auto* empty = new QVBoxLayout;
        empty->setSpacing(4);
        empty->addWidget(makeTextLabel(content.emptyTitle, 15, QFont::DemiBold, Palette::text(), card));
        empty->addWidget(makeCaption(content.emptyHint, card));
        list->addLayout(empty);
    }
    for (const WorkItemRow& row : content.rows) {
        auto* rowWidget = new QWidget(card);
        rowWidget->setObjectName(QStringLiteral("workItemRow"));
        auto* rowLayout = new QHBoxLayout(rowWidget);
        rowLayout->setContentsMargins(0, kRowPadding, 0, kRowPadding);
        rowLayout->setSpacing(kRowSpacing);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(makeTextLabel(row.name, 14, QFont::DemiBold, Palette::text(), rowWidget));
        if (row.phrases) {
            QLabel* phrases = makeCaption(*row.phrases, rowWidget);
            phrases->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            texts->addWidget(phrases);
        }
        rowLayout->addLayout(texts, 1);

        auto* edit = new ActionButton(QStringLiteral("Edit"), false, rowWidget);
        const WorkItem item = row.item;
        connect(edit, &QPushButton::clicked, this, [this, item] { emit editRequested(item); });
        rowLayout->addWidget(edit);

        if (row.action == WorkItemAction::current) {
            auto* current = new QHBoxLayout;
            current->setSpacing(4);
            current->addWidget(new SymbolLabel(QStringLiteral("record.circle"), kCurrentSymbolSize, accent, rowWidget));
            current->addWidget(makeTextLabel(row.actionText, 12, QFont::Normal, accent, rowWidget));
            rowLayout->addLayout(current);
        } else {
            auto* start = new ActionButton(row.actionText, false, rowWidget);
            const QUuid id = row.item.id;
            connect(start, &QPushButton::clicked, this,
                    [this, id] { tracker_.startWork(id, tracker_.clock().now(), false); });
            rowLayout->addWidget(start);
        }
        list->addWidget(rowWidget);
        if (row.hasDivider)
            list->addWidget(makeHairline(card));
    }
    layout->addWidget(card);
    this->layout()->addWidget(body_);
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
    return page;
}

} // namespace plomvex

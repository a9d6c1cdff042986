#include "pages/schedule_page.h"

#include "ui/dashboard_widgets.h"
#include "ui/date_fields.h"
#include "ui/name_label.h"
#include "dashboard/dashboard_window.h"
#include "ui/palette.h"
#include "ui/session_log_texts.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "model/schedule_changes.h"
#include "pages/goal_fields_view.h"
#include "pages/planning_texts.h"
#include "pages/planning_widgets.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QHideEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace plomvex {

namespace {

constexpr int kPageSpacing = 17;
constexpr int kSectionSpacing = 15;
constexpr int kEditorWidth = 450;
constexpr int kChipMinimumWidth = 28;
const QString kWorkSeparator = QStringLiteral(" · ");
constexpr int kNameToTimesGap = 16; // between a work evidence line's name and its times

// Keeps a list of keyed widgets in the order of `order`: new keys get a widget from
// `make`, gone keys lose theirs, the rest are reordered in place.
template <typename Widget, typename Make>
void syncKeyed(std::map<QUuid, Widget*>& widgets, std::vector<QUuid>& shownOrder, const std::vector<QUuid>& order,
               QVBoxLayout* layout, int firstIndex, Make make)
{
    for (auto it = widgets.begin(); it != widgets.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            delete it->second;
            it = widgets.erase(it);
        } else {
            ++it;
        }
    }
    for (const QUuid& id : order) {
        if (!widgets[id])
            widgets[id] = make(id);
    }
    if (order != shownOrder) {
        for (std::size_t index = 0; index < order.size(); ++index)
            layout->insertWidget(firstIndex + int(index), widgets[order[index]]);
        shownOrder = order;
    }
}

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette look = label->palette();
    if (look.color(QPalette::WindowText) == colour)
        return;
    look.setColor(QPalette::WindowText, colour);
    label->setPalette(look);
}

} // namespace

// --- the block editor --------------------------------------------------------------

BlockEditor::BlockEditor(Tracker& tracker, std::optional<WorkBlock> block, Date selectedDay, QWidget* parent)
    : QWidget(parent), tracker_(tracker), block_(std::move(block))
{
    const Calendar calendar = tracker_.calendar();
    draft_ = blockEditorDraft(tracker_.data(), block_, selectedDay, tracker_.clock().now(), calendar);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(makeTextLabel(block_ ? QStringLiteral("Edit work block") : QStringLiteral("Schedule work"), 22,
                                    QFont::Bold, Palette::text(), this));

    QFormLayout* form = makeSheetForm();
    item_ = new NamePicker(this);
    item_->setObjectName(QStringLiteral("blockItem"));
    item_->setAccessibleName(QStringLiteral("Work"));
    for (const ItemSection& section : blockItemSections(tracker_.data().items)) {
        addPickerHeading(item_, section.title);
        for (const WorkItem& item : section.items)
            item_->addItem(QStringLiteral("   ") + item.name, item.id);
    }
    connect(item_, &QComboBox::activated, this, [this](int index) {
        const QVariant id = item_->itemData(index);
        if (id.isValid())
            draft_.itemID = id.toUuid();
        show(draft_);
    });
    form->addRow(makeFormLabel(QStringLiteral("Work"), this), item_);
    layout->addLayout(form);

    repeats_ = new QCheckBox(QStringLiteral("Repeat weekly"), this);
    repeats_->setObjectName(QStringLiteral("repeatWeekly"));
    connect(repeats_, &QCheckBox::clicked, this, [this](bool on) {
        draft_.repeats = on;
        show(draft_);
    });
    layout->addWidget(repeats_);

    chips_ = new QWidget(this);
    auto* chipsLayout = new QHBoxLayout(chips_);
    chipsLayout->setContentsMargins(0, 0, 0, 0);
    chipsLayout->setSpacing(6);
    for (const WeekdayChip& chip : weekdayChips(draft_.weekdays, calendar)) {
        auto* button = new ActionButton(chip.title, chip.selected, chips_);
        button->setMinimumWidth(kChipMinimumWidth);
        button->setCheckable(true);
        neverDefault(button);
        const std::int64_t number = chip.number;
        connect(button, &QPushButton::clicked, this, [this, number] {
            toggleWeekday(draft_.weekdays, number);
            show(draft_);
        });
        chipsLayout->addWidget(button);
        chipButtons_.push_back(button);
    }
    chipsLayout->addStretch(1);
    layout->addWidget(chips_);

    dayRow_ = new QWidget(this);
    auto* dayLayout = new QFormLayout(dayRow_);
    dayLayout->setContentsMargins(0, 0, 0, 0);
    day_ = new QDateEdit(dayRow_);
    day_->setObjectName(QStringLiteral("blockDay"));
    day_->setCalendarPopup(true);
    day_->setAccessibleName(QStringLiteral("Date"));
    connect(day_, &QDateEdit::userDateChanged, this, [this](QDate day) { draft_.day = day; });
    dayLayout->addRow(makeFormLabel(QStringLiteral("Date"), dayRow_), day_);
    layout->addWidget(dayRow_);

    // The pickers cover the whole day; the save decides whether the times make a block.
    auto* times = new QHBoxLayout;
    times->setSpacing(22);
    const QString timeFormat = shortTimeFormat(calendar.locale());
    start_ = new QTimeEdit(this);
    start_->setObjectName(QStringLiteral("blockStart"));
    start_->setDisplayFormat(timeFormat);
    start_->setAccessibleName(QStringLiteral("Start"));
    connect(start_, &QTimeEdit::userTimeChanged, this, [this](QTime time) { draft_.startMinute = minuteOfTime(time); });
    end_ = new QTimeEdit(this);
    end_->setObjectName(QStringLiteral("blockEnd"));
    end_->setDisplayFormat(timeFormat);
    end_->setAccessibleName(QStringLiteral("End"));
    connect(end_, &QTimeEdit::userTimeChanged, this, [this](QTime time) { draft_.endMinute = minuteOfTime(time); });
    auto* startForm = new QFormLayout;
    startForm->addRow(makeFormLabel(QStringLiteral("Start"), this), start_);
    auto* endForm = new QFormLayout;
    endForm->addRow(makeFormLabel(QStringLiteral("End"), this), end_);
    times->addLayout(startForm);
    times->addLayout(endForm);
    times->addStretch(1);
    layout->addLayout(times);

    layout->addWidget(makeTrackerFailureLine(tracker_, this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new ActionButton(QStringLiteral("Cancel"), false, this);
    neverDefault(cancel);
    connect(cancel, &QPushButton::clicked, this, &BlockEditor::cancelled);
    buttons->addWidget(cancel);
    save_ = new ActionButton(QStringLiteral("Save block"), true, this);
    save_->setObjectName(QStringLiteral("saveBlock"));
    makeDefaultAction(save_);
    connect(save_, &QPushButton::clicked, this, &BlockEditor::save);
    buttons->addWidget(save_);
    layout->addLayout(buttons);

    show(draft_);
}

void BlockEditor::setDraft(const BlockEditorDraft& draft)
{
    draft_ = draft;
    show(draft_);
}

void BlockEditor::show(const BlockEditorDraft& draft)
{
    const int itemIndex = draft.itemID ? item_->findData(*draft.itemID) : -1;
    item_->setCurrentIndex(itemIndex);
    repeats_->setChecked(draft.repeats);
    chips_->setVisible(draft.repeats);
    dayRow_->setVisible(!draft.repeats);
    const std::vector<WeekdayChip> chips = weekdayChips(draft.weekdays, tracker_.calendar());
    for (std::size_t index = 0; index < chips.size(); ++index) {
        chipButtons_[index]->setProminent(chips[index].selected);
        chipButtons_[index]->setChecked(chips[index].selected);
    }
    showInDateField(*day_, draft.day);
    showInDateField(*start_, minuteTime(draft.startMinute));
    showInDateField(*end_, minuteTime(draft.endMinute)); // a stored 1440 shows as midnight
    save_->setEnabled(draft.itemID.has_value());
}

bool BlockEditor::save()
{
    const std::optional<WorkBlock> block = blockFromEditor(draft_, block_, tracker_.calendar());
    if (!block)
        return false;
    if (!tracker_.saveBlock(*block))
        return false;
    emit saved();
    return true;
}

// --- the week results --------------------------------------------------------------

DayResultButton::DayResultButton(QWidget* parent) : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setCursor(Qt::PointingHandCursor);
    setCheckable(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    layout->setSpacing(11);
    day_ = makeTextLabel(QString(), 12, QFont::Normal, Palette::text(), this);
    day_->setFixedWidth(65);
    layout->addWidget(day_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    status_ = makeTextLabel(QString(), 12, QFont::DemiBold, Palette::text(), this);
    column->addWidget(status_);
    work_ = new WorkEntriesLine(this);
    column->addWidget(work_);
    layout->addLayout(column, 1);
    total_ = makeTextLabel(QString(), 12, QFont::Normal, Palette::muted(), this);
    layout->addWidget(total_, 0, Qt::AlignTop);
    for (QWidget* label : std::initializer_list<QWidget*> {day_, status_, work_, total_})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::vector<PlacedWorkEntry> placeWorkEntries(const std::vector<DayWorkEntry>& entries, const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    const double separator = metrics.horizontalAdvance(kWorkSeparator);
    const auto count = entries.size();
    // What the times, their gaps and the separators take; the names share the rest.
    double fixed = count > 1 ? double(count - 1) * separator : 0;
    std::vector<double> natural;
    for (const DayWorkEntry& entry : entries) {
        fixed += metrics.horizontalAdvance(entry.time) + kWorkNameToTimeGap;
        natural.push_back(metrics.horizontalAdvance(entry.name.simplified()));
    }
    double room = std::max(0.0, width - fixed);
    // Shortest first: a name under its share shows whole and leaves the rest to the others.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return natural[a] < natural[b]; });
    std::vector<double> given(count, 0);
    for (std::size_t taken = 0; taken < count; ++taken) {
        const std::size_t index = order[taken];
        given[index] = std::min(natural[index], room / double(count - taken));
        room -= given[index];
    }
    std::vector<PlacedWorkEntry> placed;
    const double height = metrics.height();
    double x = 0;
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0)
            x += separator;
        PlacedWorkEntry entry;
        entry.name = nameLine(entries[index].name, font, given[index]);
        entry.nameBox = QRectF(x, 0, metrics.horizontalAdvance(entry.name), height);
        x = entry.nameBox.right() + kWorkNameToTimeGap;
        entry.timeBox = QRectF(x, 0, metrics.horizontalAdvance(entries[index].time), height);
        x = entry.timeBox.right();
        placed.push_back(entry);
    }
    return placed;
}

WorkEntriesLine::WorkEntriesLine(QWidget* parent) : QWidget(parent)
{
    setFont(pixelFont(12));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void WorkEntriesLine::setEntries(const std::vector<DayWorkEntry>& entries, const QString& accessibleText)
{
    setAccessibleName(accessibleText);
    if (entries == entries_)
        return;
    entries_ = entries;
    updateGeometry();
    update();
}

QSize WorkEntriesLine::sizeHint() const
{
    const std::vector<PlacedWorkEntry> natural = placeWorkEntries(entries_, font(), QWIDGETSIZE_MAX);
    const double right = natural.empty() ? 0 : natural.back().timeBox.right();
    return {int(std::ceil(right)), int(std::ceil(QFontMetricsF(font()).height()))};
}

QSize WorkEntriesLine::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void WorkEntriesLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    const std::vector<PlacedWorkEntry> entries = placed();
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const PlacedWorkEntry& entry = entries[index];
        painter.setPen(Palette::text());
        painter.drawText(entry.nameBox, Qt::AlignLeft | Qt::AlignVCenter, entry.name);
        painter.setPen(Palette::muted());
        painter.drawText(entry.timeBox, Qt::AlignLeft | Qt::AlignVCenter, entries_[index].time);
        if (index + 1 < entries.size())
            painter.drawText(QRectF(entry.timeBox.right(), 0, width(), entry.timeBox.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, kWorkSeparator);
    }
}

QSize DayResultButton::sizeHint() const
{
    return layout()->totalSizeHint();
}

QSize DayResultButton::minimumSizeHint() const
{
    return layout()->totalMinimumSize();
}


void DayResultButton::apply(const DayResultRow& row)
{
    if (row == row_ && !day_->text().isEmpty())
        return;
    const bool selectionChanged = row.selected != row_.selected;
    row_ = row;
    day_->setText(row.day);
    status_->setText(row.status);
    setTextColour(status_, row.statusAccent ? Palette::ember() : Palette::text());
    work_->setEntries(row.workEntries, row.work.value_or(QString()));
    work_->setVisible(!row.workEntries.empty());
    total_->setText(row.total);
    setAccessibleName(row.day + QStringLiteral(", ") + row.status);
    setAccessibleDescription(row.selected ? QStringLiteral("selected") : QString());
    if (selectionChanged)
        update();
}

void DayResultButton::paintEvent(QPaintEvent*)
{
    if (!row_.selected)
        return;
    QPainter painter(this);
    paintRoundedCard(painter, QRectF(rect()), 6, Palette::canvas(), QColor());
}

DayResultsView::DayResultsView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(13);
    layout->addWidget(makeTextLabel(QStringLiteral("How the week went"), 17, QFont::DemiBold, Palette::text(), this));
    QLabel* explanation = makeCaption(
        QStringLiteral("On plan means at least 80% of elapsed scheduled time was logged on its assigned work."), this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto* rows = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(2);
    layout->addWidget(rows);

    detail_ = new QWidget(this);
    auto* detailLayout = new QVBoxLayout(detail_);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(8);
    detailLayout->addWidget(makeHairline(detail_));
    detailTitle_ = makeTextLabel(QString(), 13, QFont::DemiBold, Palette::text(), detail_);
    detailTitle_->setObjectName(QStringLiteral("evidenceTitle"));
    detailLayout->addWidget(detailTitle_);
    auto* lines = new QWidget(detail_);
    detailLines_ = new QVBoxLayout(lines);
    detailLines_->setContentsMargins(0, 0, 0, 0);
    detailLines_->setSpacing(6);
    detailLayout->addWidget(lines);
    detail_->hide();
    layout->addWidget(detail_);
}

void DayResultsView::apply(const DayResultsContent& content)
{
    while (rows_.size() < content.rows.size()) {
        auto* row = new DayResultButton(rowsLayout_->parentWidget());
        connect(row, &QAbstractButton::clicked, this, [this, row] { emit daySelected(row->row().dayStart); });
        rowsLayout_->addWidget(row);
        rows_.push_back(row);
    }
    while (rows_.size() > content.rows.size()) {
        delete rows_.back();
        rows_.pop_back();
    }
    for (std::size_t index = 0; index < content.rows.size(); ++index)
        rows_[index]->apply(content.rows[index]);

    detail_->setVisible(content.detailTitle.has_value());
    detailTitle_->setText(content.detailTitle.value_or(QString()));
    if (content.detail == shownLines_)
        return;
    shownLines_ = content.detail;
    while (QLayoutItem* item = detailLines_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const DayEvidenceLine& line : content.detail) {
        auto* row = new QWidget(detailLines_->parentWidget());
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // The name takes what the times leave, a gap short of them.
        rowLayout->setSpacing(kNameToTimesGap);
        rowLayout->addWidget(makeNameLabel(line.name, 1, 12, QFont::Normal, Palette::text(), row), 1);
        rowLayout->addWidget(makeTextLabel(line.detail, 12, QFont::Normal, Palette::muted(), row));
        detailLines_->addWidget(row);
    }
}

// --- block cards and rows ----------------------------------------------------------

BlockCard::BlockCard(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    icon_ = new SymbolLabel(QStringLiteral("calendar"), 18, Palette::muted(), this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    name_ = makeNameLabel(QString(), 2, 13, QFont::DemiBold, Palette::text(), this);
    name_->setObjectName(QStringLiteral("blockName"));
    column->addWidget(name_);
    detail_ = makeCaption(QString(), this);
    column->addWidget(detail_);
    row->addLayout(column, 1);
    clockIn_ = new ActionButton(QStringLiteral("Clock in"), false, this);
    clockIn_->setObjectName(QStringLiteral("clockIn"));
    neverDefault(clockIn_);
    connect(clockIn_, &QPushButton::clicked, this, &BlockCard::clockInRequested);
    row->addWidget(clockIn_, 0, Qt::AlignVCenter);
    done_ = new ActionButton(QStringLiteral("Mark done"), false, this);
    done_->setObjectName(QStringLiteral("markDone"));
    neverDefault(done_);
    connect(done_, &QPushButton::clicked, this, &BlockCard::doneToggled);
    row->addWidget(done_, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    bar_ = new ProgressLine(QStringLiteral("Time tracked in block"), this);
    layout->addWidget(bar_);
    caption_ = makeCaption(QString(), this);
    caption_->setObjectName(QStringLiteral("blockCaption"));
    layout->addWidget(caption_);
}

void BlockCard::apply(const BlockCardContent& content)
{
    if (applied_ && content == content_)
        return;
    applied_ = true;
    content_ = content;
    icon_->setSymbol(content.done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("calendar"));
    icon_->setColour(content.done || content.scheduledNow ? Palette::ember() : Palette::muted());
    name_->setText(content.item.name);
    detail_->setText(content.detail);
    clockIn_->setVisible(content.showsClockIn);
    done_->setText(content.doneButton);
    done_->setProminent(content.doneProminent);
    done_->updateGeometry();
    bar_->setShare(content.length > 0 ? content.tracked / content.length : 0);
    caption_->setText(content.caption);
}

void BlockCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintRoundedCard(painter, QRectF(rect()), 8, Palette::canvas(), QColor());
}

BlockRow::BlockRow(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    name_ = makeNameLabel(QString(), 1, 13, QFont::DemiBold, Palette::text(), this);
    column->addWidget(name_);
    detail_ = makeCaption(QString(), this);
    detail_->setObjectName(QStringLiteral("blockRowDetail"));
    column->addWidget(detail_);
    layout->addLayout(column, 1);
    auto* edit = new ActionButton(QStringLiteral("Edit"), false, this);
    edit->setObjectName(QStringLiteral("editBlock"));
    neverDefault(edit);
    connect(edit, &QPushButton::clicked, this, &BlockRow::editRequested);
    layout->addWidget(edit, 0, Qt::AlignVCenter);
    auto* remove = new ActionButton(QStringLiteral("Remove"), false, this);
    remove->setObjectName(QStringLiteral("removeBlock"));
    neverDefault(remove);
    connect(remove, &QPushButton::clicked, this, &BlockRow::removeRequested);
    layout->addWidget(remove, 0, Qt::AlignVCenter);
}

void BlockRow::apply(const BlockRowContent& content)
{
    if (name_->text() != content.name)
        name_->setText(content.name);
    if (detail_->text() != content.detail)
        detail_->setText(content.detail);
}

// --- the page ----------------------------------------------------------------------

SchedulePage::SchedulePage(Tracker& tracker, QWidget* parent)
    : QWidget(parent), tracker_(tracker), selectedDay_(tracker.now())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPageSpacing);

    // Each section sits on a card, so the blocks and the chosen day, drawn on the darkest
    // colour, stand out from the window behind.
    auto* daySection = new PanelCard(this);
    cardsLayout_ = static_cast<QVBoxLayout*>(daySection->layout());
    cardsLayout_->setSpacing(kSectionSpacing);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(makeFormLabel(QStringLiteral("View day"), daySection), 0, Qt::AlignVCenter);
    day_ = new QDateEdit(daySection);
    day_->setObjectName(QStringLiteral("viewDay"));
    day_->setCalendarPopup(true);
    day_->setAccessibleName(QStringLiteral("View day"));
    connect(day_, &QDateEdit::userDateChanged, this, [this](QDate day) {
        setSelectedDay(tracker_.calendar().startOfDay(day));
    });
    header->addWidget(day_, 0, Qt::AlignVCenter);
    auto* today = new QPushButton(QStringLiteral("Today"), daySection);
    today->setObjectName(QStringLiteral("today"));
    today->setFlat(true);
    today->setCursor(Qt::PointingHandCursor);
    neverDefault(today);
    today->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 4px 6px; }")
                             .arg(Palette::text().name()));
    connect(today, &QPushButton::clicked, this, [this] { setSelectedDay(tracker_.now()); });
    header->addWidget(today, 0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* add = new ActionButton(QStringLiteral("plus"), QStringLiteral("Add block"), true, daySection);
    add->setObjectName(QStringLiteral("addBlock"));
    neverDefault(add);
    connect(add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    header->addWidget(add, 0, Qt::AlignVCenter);
    cardsLayout_->addLayout(header);
    noBlocks_ = makeTextLabel(QStringLiteral("No work scheduled for this day."), 13, QFont::Normal, Palette::muted(),
                              daySection);
    noBlocks_->setObjectName(QStringLiteral("noBlocks"));
    cardsLayout_->addWidget(noBlocks_);
    layout->addWidget(daySection);

    auto* resultsSection = new PanelCard(this);
    results_ = new DayResultsView(resultsSection);
    connect(results_, &DayResultsView::daySelected, this, &SchedulePage::setSelectedDay);
    resultsSection->layout()->addWidget(results_);
    layout->addWidget(resultsSection);

    allBlocks_ = new PanelCard(this);
    rowsLayout_ = static_cast<QVBoxLayout*>(allBlocks_->layout());
    rowsLayout_->setSpacing(kSectionSpacing);
    rowsLayout_->addWidget(makeTextLabel(QStringLiteral("All scheduled blocks"), 17, QFont::DemiBold, Palette::text(),
                                         allBlocks_));
    layout->addWidget(allBlocks_);

    connect(&tracker_, &Tracker::dataChanged, this, [this] { rendering_.schedule(); });
    connect(&tracker_, &Tracker::nowChanged, this, [this] { rendering_.schedule(); });
    render();
}

void SchedulePage::setSelectedDay(Date day)
{
    selectedDay_ = day;
    render();
}

void SchedulePage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        selectedDay_ = tracker_.now();
        rendering_.schedule(); // runs when the page is shown again
    }
}

std::optional<WorkBlock> SchedulePage::storedBlock(const QUuid& id) const
{
    for (const WorkBlock& block : tracker_.data().blocks.value_or(std::vector<WorkBlock>{})) {
        if (block.id == id)
            return block;
    }
    return std::nullopt;
}

void SchedulePage::render()
{
    const Calendar calendar = tracker_.calendar();
    showInDateField(*day_, calendar.localDate(selectedDay_));
    const std::optional<WorkItem> active = tracker_.activeItem();
    const ScheduleContent content =
        scheduleContent(tracker_.data(), selectedDay_, tracker_.now(), tracker_.effectiveNow(),
                        active ? std::optional<QUuid>(active->id) : std::nullopt, calendar);
    noBlocks_->setVisible(content.showsNoBlocks);

    std::vector<QUuid> cardOrder;
    for (const BlockCardContent& card : content.cards)
        cardOrder.push_back(card.blockID);
    // After the header row and the empty line.
    syncKeyed(cards_, cardOrder_, cardOrder, cardsLayout_, 2, [this](const QUuid& id) {
        auto* card = new BlockCard(cardsLayout_->parentWidget());
        connect(card, &BlockCard::clockInRequested, this, [this, card] { tracker_.startWorkNow(card->content().item.id); });
        connect(card, &BlockCard::doneToggled, this, [this, id] { tracker_.toggleBlockDone(id, selectedDay_); });
        return card;
    });
    for (const BlockCardContent& card : content.cards)
        cards_[card.blockID]->apply(card);

    const FoldedRecord record(tracker_);
    results_->apply(dayResultsContent(record.data(), selectedDay_, tracker_.now(), tracker_.effectiveNow(), calendar));

    allBlocks_->setVisible(content.showsAllBlocks);
    std::vector<QUuid> rowOrder;
    for (const BlockRowContent& row : content.rows)
        rowOrder.push_back(row.blockID);
    syncKeyed(rows_, rowOrder_, rowOrder, rowsLayout_, 1, [this](const QUuid& id) {
        auto* row = new BlockRow(allBlocks_);
        connect(row, &BlockRow::editRequested, this, [this, id] {
            if (const std::optional<WorkBlock> block = storedBlock(id))
                openEditor(block);
        });
        connect(row, &BlockRow::removeRequested, this, [this, id] {
            if (const std::optional<WorkBlock> block = storedBlock(id))
                askRemoval(*block);
        });
        return row;
    });
    for (const BlockRowContent& row : content.rows)
        rows_[row.blockID]->apply(row);
}

void SchedulePage::openEditor(const std::optional<WorkBlock>& block)
{
    if (!editorSheet_)
        editorSheet_ = openEditorSheet<BlockEditor>(window(), tracker_, kEditorWidth, QStringLiteral("blockEditorSheet"),
                                                    block, selectedDay_);
}

void SchedulePage::askRemoval(const WorkBlock& block)
{
    if (removalDialog_)
        return;
    const QUuid id = block.id;
    removalDialog_ = openRemovalConfirmation(window(), QStringLiteral("Remove this scheduled block?"),
                                             QStringLiteral("Recorded sessions stay in the session log."),
                                             QStringLiteral("Remove block"), [this, id] {
                                                 tracker_.update([id](TrackingData& data) { deleteBlock(data, id); });
                                             });
}

QWidget* makeSchedulePage(const Dashboard::PageContext& context)
{
    return new SchedulePage(context.tracker, context.parent);
}

} // namespace plomvex

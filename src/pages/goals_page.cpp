#include "pages/goals_page.h"

#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "dashboard/dashboard_window.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/symbols.h"
#include "engine/planning_rules.h"
#include "engine/tracker.h"
#include "pages/goal_fields_view.h"
#include "pages/planning_widgets.h"
#include "ui/verification_views.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace plomvex {

namespace {

constexpr int kPageSpacing = 17;
constexpr int kCardSpacing = 14;
constexpr int kTileSpacing = 13;
constexpr int kWeekPickerWidth = 195;
constexpr int kMenuWidth = 31;
constexpr int kEditorWidth = 505;
constexpr int kPreviewWidth = 575;
constexpr int kSheetPadding = 24;


QFont monospacedFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::DemiBold);
    return font;
}

// A button showing the "ellipsis" symbol that opens a menu; no arrow beside it.
QToolButton* makeActionsMenuButton(const QString& accessibleName, QMenu* menu, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setFixedWidth(kMenuWidth);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setCursor(Qt::PointingHandCursor);
    button->setMenu(menu);
    const std::optional<QChar> glyph = symbolGlyph(QStringLiteral("ellipsis"));
    if (glyph && symbolFontAvailable()) {
        button->setFont(symbolFont(15));
        button->setText(QString(*glyph));
    } else {
        button->setText(QStringLiteral("…"));
    }
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }"
                                         "QToolButton::menu-indicator { image: none; width: 0; }")
                              .arg(Palette::muted().name()));
    return button;
}

} // namespace

// The preview's message text, selectable as a label's, wrapped at words and, where a word
// (a goal's name) is wider than the sheet, anywhere in it.
class PreviewBody : public QTextEdit {
public:
    explicit PreviewBody(QWidget* parent) : QTextEdit(parent)
    {
        setReadOnly(true);
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setTabChangesFocus(true);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void setBody(const QString& text)
    {
        if (toPlainText() == text)
            return;
        setPlainText(text);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const std::unique_ptr<QTextDocument> laidOut(document()->clone());
        laidOut->setTextWidth(std::max(1, width - 2 * frameWidth()));
        return int(std::ceil(laidOut->size().height())) + 2 * frameWidth();
    }
    QSize sizeHint() const override { return {QTextEdit::sizeHint().width(), heightForWidth(width())}; }
    // One line at the least: the sheet gives the body its height for the sheet's width. A
    // minimum taken from the body's current width would be the height of the text wrapped
    // at the width it had before the sheet laid it out, and held the sheet that tall, the
    // extra height spread between its parts.
    QSize minimumSizeHint() const override { return {0, fontMetrics().lineSpacing() + 2 * frameWidth()}; }
};

// --- the goal editor ---------------------------------------------------------------

GoalEditor::GoalEditor(Tracker& tracker, std::optional<WeeklyGoal> existing, QWidget* parent)
    : QWidget(parent), tracker_(tracker), existing_(std::move(existing)),
      draft_(goalEditorDraft(existing_, tracker.calendar().locale()))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    QLabel* title = makeTextLabel(existing_ ? QStringLiteral("Edit weekly goal") : QStringLiteral("New weekly goal"), 23,
                                  QFont::DemiBold, Palette::text(), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    layout->addWidget(title);

    fields_ = new GoalFieldsView(tracker_.data().items, draft_.fields, this);
    connect(fields_, &GoalFieldsView::changed, this, [this] { draft_.fields = fields_->draft(); });
    connect(&tracker_, &Tracker::dataChanged, fields_, [this] { fields_->setItems(tracker_.data().items); });
    layout->addWidget(fields_);

    emailEnabled_ = new QCheckBox(QStringLiteral("Set an accountability email rule"), this);
    emailEnabled_->setObjectName(QStringLiteral("emailEnabled"));
    emailEnabled_->setChecked(draft_.emailEnabled);
    layout->addWidget(emailEnabled_);

    ruleRows_ = new QWidget(this);
    QFormLayout* rule = makeSheetForm(ruleRows_);
    recipient_ = new QLineEdit(draft_.recipient, ruleRows_);
    recipient_->setObjectName(QStringLiteral("emailRecipient"));
    recipient_->setPlaceholderText(QStringLiteral("name@example.com"));
    recipient_->setAccessibleName(QStringLiteral("Recipient"));
    connect(recipient_, &QLineEdit::textEdited, this, [this](const QString& text) { draft_.recipient = text; });
    rule->addRow(makeFormLabel(QStringLiteral("Recipient"), ruleRows_), recipient_);
    threshold_ = new QLineEdit(draft_.threshold, ruleRows_);
    threshold_->setObjectName(QStringLiteral("emailThreshold"));
    threshold_->setPlaceholderText(QStringLiteral("Enter your threshold"));
    threshold_->setAccessibleName(QStringLiteral("Trigger below % of target"));
    connect(threshold_, &QLineEdit::textEdited, this, [this](const QString& text) { draft_.threshold = text; });
    rule->addRow(makeFormLabel(QStringLiteral("Trigger below % of target"), ruleRows_), threshold_);
    rule->addRow(makeCaption(QStringLiteral("Preview only · no emails are sent."), ruleRows_));
    ruleRows_->setVisible(draft_.emailEnabled);
    layout->addWidget(ruleRows_);
    connect(emailEnabled_, &QCheckBox::toggled, this, [this](bool on) {
        draft_.emailEnabled = on;
        ruleRows_->setVisible(on);
    });

    layout->addWidget(makeTrackerFailureLine(tracker_, this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new ActionButton(QStringLiteral("Cancel"), false, this);
    neverDefault(cancel);
    connect(cancel, &QPushButton::clicked, this, &GoalEditor::cancelled);
    buttons->addWidget(cancel);
    auto* save = new ActionButton(QStringLiteral("Save goal"), true, this);
    save->setObjectName(QStringLiteral("saveGoal"));
    makeDefaultAction(save);
    connect(save, &QPushButton::clicked, this, &GoalEditor::save);
    buttons->addWidget(save);
    layout->addLayout(buttons);
}

bool GoalEditor::save()
{
    const WeeklyGoal goal = goalFromEditor(draft_, existing_, tracker_.calendar().locale());
    if (!tracker_.saveWeeklyGoal(goal))
        return false;
    emit saved();
    return true;
}

// --- the e-mail preview ------------------------------------------------------------

EmailPreviewView::EmailPreviewView(Tracker& tracker, WeeklyGoal goal, EmailRule rule, QWidget* parent)
    : QWidget(parent), tracker_(tracker), goal_(std::move(goal)), rule_(std::move(rule))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(makeTextLabel(QStringLiteral("Accountability email preview"), 22, QFont::DemiBold,
                                    Palette::text(), this));
    period_ = new SegmentedControl({QStringLiteral("Last completed week"), QStringLiteral("Test with this week")}, 330,
                                   this);
    period_->setAccessibleName(QStringLiteral("Preview period"));
    connect(period_, &SegmentedControl::chosen, this, [this](int index) { setTest(index == 1); });
    layout->addWidget(period_);
    verdict_ = makeTextLabel(QString(), 13, QFont::DemiBold, Palette::muted(), this);
    verdict_->setObjectName(QStringLiteral("previewVerdict"));
    layout->addWidget(verdict_);

    auto* message = new PanelCard(this);
    auto* messageLayout = static_cast<QVBoxLayout*>(message->layout());
    messageLayout->setSpacing(9);
    recipient_ = makeTextLabel(QString(), 13, QFont::Normal, Palette::muted(), message);
    messageLayout->addWidget(recipient_);
    subject_ = makeNameLabel(QString(), 2, 13, QFont::DemiBold, Palette::text(), message);
    messageLayout->addWidget(subject_);
    messageLayout->addWidget(makeHairline(message));
    body_ = new PreviewBody(message);
    body_->setObjectName(QStringLiteral("previewBody"));
    body_->setFont(pixelFont(13));
    QPalette bodyColours = body_->palette();
    bodyColours.setColor(QPalette::Text, Palette::text());
    bodyColours.setColor(QPalette::Base, Qt::transparent);
    body_->setPalette(bodyColours);
    messageLayout->addWidget(body_);
    layout->addWidget(message);

    auto* footer = new QHBoxLayout;
    footer->addWidget(makeCaption(QStringLiteral("Local preview only"), this));
    footer->addStretch(1);
    copy_ = new ActionButton(QStringLiteral("Copy preview"), false, this);
    copy_->setObjectName(QStringLiteral("copyPreview"));
    copied_ = new CopiedFeedback(copy_, QStringLiteral("Copy preview"));
    neverDefault(copy_);
    connect(copy_, &QPushButton::clicked, this, &EmailPreviewView::copyPreview);
    footer->addWidget(copy_);
    auto* close = new ActionButton(QStringLiteral("Close"), true, this);
    makeDefaultAction(close);
    connect(close, &QPushButton::clicked, this, &EmailPreviewView::closeRequested);
    footer->addWidget(close);
    layout->addLayout(footer);

    connect(&tracker_, &Tracker::dataChanged, this, [this] { rendering_.schedule(); });
    connect(&tracker_, &Tracker::nowChanged, this, [this] { rendering_.schedule(); });
    render();
}

void EmailPreviewView::setTest(bool test)
{
    if (test == test_)
        return;
    test_ = test;
    if (copied_)
        copied_->reset(); // a copy is of the period it was made in
    period_->setCurrent(test ? 1 : 0);
    render();
}

void EmailPreviewView::copyPreview()
{
    QApplication::clipboard()->setText(emailPreviewClipboardText(preview_), QClipboard::Clipboard);
    copied_->copied();
}

void EmailPreviewView::render()
{
    const FoldedRecord record(tracker_);
    preview_ = emailPreview(goal_, rule_, record.data(), tracker_.now(), tracker_.effectiveNow(), test_,
                            tracker_.calendar());
    verdict_->setText(preview_.matches ? QStringLiteral("Rule would trigger") : QStringLiteral("Rule would stay quiet"));
    QPalette look = verdict_->palette();
    look.setColor(QPalette::WindowText, preview_.matches ? Palette::ember() : Palette::muted());
    verdict_->setPalette(look);
    recipient_->setText(QStringLiteral("To  ") + preview_.recipient);
    subject_->setText(preview_.subject);
    body_->setBody(preview_.body);
}

// --- a goal card -------------------------------------------------------------------

GoalCard::GoalCard(QWidget* parent) : PanelCard(parent)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->setSpacing(kCardSpacing);

    auto* titleRow = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    title_ = makeNameLabel(QString(), 2, 19, QFont::DemiBold, Palette::text(), this);
    title_->setObjectName(QStringLiteral("goalTitle"));
    titles->addWidget(title_);
    basis_ = makeCaption(QString(), this);
    titles->addWidget(basis_);
    titleRow->addLayout(titles, 1);
    auto* edit = new ActionButton(QStringLiteral("Edit"), false, this);
    edit->setObjectName(QStringLiteral("editGoal"));
    neverDefault(edit);
    connect(edit, &QPushButton::clicked, this, &GoalCard::editRequested);
    titleRow->addWidget(edit, 0, Qt::AlignVCenter);
    auto* menu = new QMenu(this);
    QAction* remove = menu->addAction(QStringLiteral("Remove goal"));
    remove->setObjectName(QStringLiteral("removeGoal"));
    connect(remove, &QAction::triggered, this, &GoalCard::removeRequested);
    titleRow->addWidget(makeActionsMenuButton(QStringLiteral("Goal options"), menu, this), 0, Qt::AlignVCenter);
    layout->addLayout(titleRow);

    auto* figures = new QHBoxLayout;
    figures->setSpacing(8);
    credited_ = makeTextLabel(QString(), 27, QFont::DemiBold, Palette::ember(), this);
    credited_->setFont(monospacedFont(27));
    credited_->setObjectName(QStringLiteral("goalCredited"));
    figures->addWidget(credited_, 0, Qt::AlignBaseline);
    target_ = makeTextLabel(QString(), 13, QFont::Normal, Palette::muted(), this);
    figures->addWidget(target_, 0, Qt::AlignBaseline);
    figures->addStretch(1);
    percent_ = makeTextLabel(QString(), 13, QFont::Normal, Palette::text(), this);
    percent_->setObjectName(QStringLiteral("goalPercent"));
    figures->addWidget(percent_, 0, Qt::AlignBaseline);
    layout->addLayout(figures);

    bar_ = new ProgressLine(QStringLiteral("Weekly goal progress"), this);
    layout->addWidget(bar_);
    remaining_ = makeCaption(QString(), this);
    remaining_->setObjectName(QStringLiteral("goalRemaining"));
    layout->addWidget(remaining_);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(kTileSpacing);
    for (std::size_t index = 0; index < tileValues_.size(); ++index) {
        QLabel*& value = tileValues_[index];
        auto* tile = new RoundedFill(8, Palette::canvas(), this);
        auto* tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(12, 10, 12, 10);
        tileLayout->setSpacing(5);
        value = makeTextLabel(QString(), 16, QFont::DemiBold, Palette::text(), tile);
        value->setFont(monospacedFont(16));
        tileLayout->addWidget(value);
        tileLabels_[index] = makeCaption(QString(), tile);
        tileLayout->addWidget(tileLabels_[index]);
        tiles->addWidget(tile, 1);
    }
    layout->addLayout(tiles);

    ruleSection_ = new QWidget(this);
    auto* ruleLayout = new QVBoxLayout(ruleSection_);
    ruleLayout->setContentsMargins(0, 0, 0, 0);
    ruleLayout->setSpacing(kCardSpacing);
    ruleLayout->addWidget(makeHairline(ruleSection_));
    auto* ruleRow = new QHBoxLayout;
    ruleRow->setSpacing(10);
    rule_ = makeCaption(QString(), ruleSection_);
    rule_->setObjectName(QStringLiteral("goalRule"));
    ruleRow->addWidget(rule_);
    ruleRow->addStretch(1);
    auto* review = new ActionButton(QStringLiteral("Review email"), false, ruleSection_);
    review->setObjectName(QStringLiteral("reviewEmail"));
    neverDefault(review);
    connect(review, &QPushButton::clicked, this, &GoalCard::previewRequested);
    ruleRow->addWidget(review);
    ruleLayout->addLayout(ruleRow);
    layout->addWidget(ruleSection_);
}

void GoalCard::apply(const GoalCardContent& content)
{
    if (applied_ && content == content_)
        return;
    applied_ = true;
    content_ = content;
    title_->setText(content.title);
    basis_->setText(content.basis);
    credited_->setText(content.credited);
    target_->setText(content.target);
    percent_->setText(content.percent);
    bar_->setShare(content.progress);
    remaining_->setText(content.remaining);
    for (std::size_t index = 0; index < tileValues_.size(); ++index) {
        QLabel* value = tileValues_[index];
        value->setText(content.tiles[index].value);
        tileLabels_[index]->setText(content.tiles[index].label);
        value->parentWidget()->setAccessibleName(content.tiles[index].value + QLatin1Char(' ') + content.tiles[index].label);
    }
    ruleSection_->setVisible(content.ruleLine.has_value());
    rule_->setText(content.ruleLine.value_or(QString()));
}

// --- the page ----------------------------------------------------------------------

GoalsPage::GoalsPage(Tracker& tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPageSpacing);

    auto* header = new QHBoxLayout;
    week_ = new SegmentedControl({QStringLiteral("This week"), QStringLiteral("Last week")}, kWeekPickerWidth, this);
    week_->setAccessibleName(QStringLiteral("Goal week"));
    connect(week_, &SegmentedControl::chosen, this, [this](int index) { setWeekOffset(index == 1 ? -1 : 0); });
    header->addWidget(week_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* setup = new ActionButton(QStringLiteral("Setup"), false, this);
    setup->setObjectName(QStringLiteral("openSetup"));
    neverDefault(setup);
    connect(setup, &QPushButton::clicked, this, [this] { tracker_.setShowSetup(true); });
    header->addWidget(setup, 0, Qt::AlignVCenter);
    auto* add = new ActionButton(QStringLiteral("plus"), QStringLiteral("Add goal"), true, this);
    add->setObjectName(QStringLiteral("addGoal"));
    neverDefault(add);
    connect(add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    header->addWidget(add, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    range_ = makeTextLabel(QString(), 13, QFont::Normal, Palette::muted(), this);
    range_->setObjectName(QStringLiteral("weekRange"));
    layout->addWidget(range_);

    auto* empty = new PanelCard(this);
    empty->layout()->setSpacing(8);
    empty->layout()->addWidget(makeTextLabel(QStringLiteral("No weekly goals yet"), 18, QFont::DemiBold, Palette::text(), empty));
    empty->layout()->addWidget(makeTextLabel(QStringLiteral("Set a target for a work group or an individual project."),
                                             13, QFont::Normal, Palette::muted(), empty));
    empty_ = empty;
    layout->addWidget(empty_);

    auto* cards = new QWidget(this);
    cardsLayout_ = new QVBoxLayout(cards);
    cardsLayout_->setContentsMargins(0, 0, 0, 0);
    cardsLayout_->setSpacing(kPageSpacing);
    layout->addWidget(cards);

    settingsSlot_ = new QWidget(this);
    auto* slotLayout = new QVBoxLayout(settingsSlot_);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    settingsSlot_->hide();
    layout->addWidget(settingsSlot_);

    connect(&tracker_, &Tracker::dataChanged, this, [this] { rendering_.schedule(); });
    connect(&tracker_, &Tracker::nowChanged, this, [this] { rendering_.schedule(); });
    render();
}

void GoalsPage::setSettingsSection(QWidget* section)
{
    while (QLayoutItem* item = settingsSlot_->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (section) {
        section->setParent(settingsSlot_);
        settingsSlot_->layout()->addWidget(section);
    }
    settingsSlot_->setVisible(section != nullptr);
}

void GoalsPage::setWeekOffset(int offset)
{
    weekOffset_ = offset == -1 ? -1 : 0;
    week_->setCurrent(weekOffset_ == -1 ? 1 : 0);
    rendering_.schedule();
}

void GoalsPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && weekOffset_ != 0)
        setWeekOffset(0);
}

std::optional<WeeklyGoal> GoalsPage::storedGoal(const QUuid& id) const
{
    for (const WeeklyGoal& goal : tracker_.data().weeklyGoals.value_or(std::vector<WeeklyGoal>{})) {
        if (goal.id == id)
            return goal;
    }
    return std::nullopt;
}

void GoalsPage::render()
{
    const FoldedRecord record(tracker_);
    const GoalsPageContent content =
        goalsPageContent(record.data(), tracker_.now(), tracker_.effectiveNow(), weekOffset_, tracker_.calendar());
    range_->setText(content.weekRange);
    empty_->setVisible(content.showsEmpty);

    // Cards follow the goals: made for new ones, removed with theirs, reordered in place.
    std::vector<QUuid> order;
    for (const GoalCardContent& card : content.cards)
        order.push_back(card.id);
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (std::find(order.begin(), order.end(), it->first) == order.end()) {
            delete it->second;
            it = cards_.erase(it);
        } else {
            ++it;
        }
    }
    for (const GoalCardContent& cardContent : content.cards) {
        GoalCard*& card = cards_[cardContent.id];
        if (!card) {
            card = new GoalCard(cardsLayout_->parentWidget());
            const QUuid id = cardContent.id;
            connect(card, &GoalCard::editRequested, this, [this, id] { openEditor(storedGoal(id)); });
            connect(card, &GoalCard::removeRequested, this, [this, id] {
                if (const std::optional<WeeklyGoal> goal = storedGoal(id))
                    askRemoval(*goal);
            });
            connect(card, &GoalCard::previewRequested, this, [this, id] {
                if (const std::optional<WeeklyGoal> goal = storedGoal(id))
                    openPreview(*goal);
            });
        }
        card->apply(cardContent);
    }
    if (order != order_) {
        for (std::size_t index = 0; index < order.size(); ++index)
            cardsLayout_->insertWidget(int(index), cards_[order[index]]);
        order_ = order;
    }
}

void GoalsPage::openEditor(const std::optional<WeeklyGoal>& goal)
{
    if (!editorSheet_)
        editorSheet_ = openEditorSheet<GoalEditor>(window(), tracker_, kEditorWidth, QStringLiteral("goalEditorSheet"), goal);
}

void GoalsPage::openPreview(const WeeklyGoal& goal)
{
    if (previewSheet_ || !goal.email)
        return;
    auto* sheet = new Sheet(window(), kPreviewWidth, kSheetPadding, 14);
    sheet->setObjectName(QStringLiteral("emailPreviewSheet"));
    auto* preview = new EmailPreviewView(tracker_, goal, *goal.email, sheet);
    sheet->content()->addWidget(preview);
    connect(preview, &EmailPreviewView::closeRequested, sheet, &QDialog::accept);
    previewSheet_ = sheet;
    sheet->open();
}

void GoalsPage::askRemoval(const WeeklyGoal& goal)
{
    if (removalDialog_)
        return;
    const QUuid id = goal.id;
    removalDialog_ = openRemovalConfirmation(window(), QStringLiteral("Remove this goal?"),
                                             QStringLiteral("Your recorded work stays in the session log."),
                                             QStringLiteral("Remove goal"), [this, id] {
                                                 // A refusal or failed save leaves its text in `failure`.
                                                 tracker_.update([id](TrackingData& data) { deleteWeeklyGoal(data, id); });
                                             });
}

QWidget* makeGoalsPage(const Dashboard::PageContext& context)
{
    auto* page = new GoalsPage(context.tracker, context.parent);
    auto* settings = new PanelCard(page);
    settings->layout()->addWidget(new AccountabilitySettings(context.tracker, settings));
    page->setSettingsSection(settings);
    return page;
}

} // namespace plomvex

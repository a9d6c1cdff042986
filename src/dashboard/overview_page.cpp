#include "dashboard/overview_page.h"

#include "ui/dashboard_widgets.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/panel_widgets.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr double kCardFillOpacity = 0.075;
constexpr double kCardBorderOpacity = 0.24;
constexpr int kCardPadding = 21;
constexpr int kPeriodRowHeight = 43;
constexpr double kDisabledSymbolOpacity = 0.4;
constexpr const char* kQuietWorkHelp =
    "Pause inactivity reminders for up to one hour while the session and screen checks continue.";

// The accent-tinted card behind the current work.
class AccentCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor accent = programAccent();
        paintRoundedCard(painter, QRectF(rect()), kCardRadius, withAlpha(accent, kCardFillOpacity),
                         withAlpha(accent, kCardBorderOpacity));
    }
};

QToolButton* menuButton(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    paintSymbol(painter, QRectF(0, 0, 32, 32), symbol, Palette::text(), 0.8);
    painter.end();
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                                         " border-radius: 7px; padding: 4px 10px; }"
                                         "QToolButton:disabled { color: %4; background: transparent; }")
                              .arg(Palette::text().name(), Palette::card().name(), Palette::line().name(),
                                   Palette::muted().name()));
    // The symbol fades with the label when the menu is not offered.
    QPixmap faded(icon.size());
    faded.fill(Qt::transparent);
    QPainter fade(&faded);
    fade.setOpacity(kDisabledSymbolOpacity);
    fade.drawPixmap(0, 0, icon);
    fade.end();
    QIcon symbolIcon(icon);
    symbolIcon.addPixmap(faded, QIcon::Disabled);
    button->setIcon(symbolIcon);
    return button;
}

// Opens `menu` under `button`. The button carries no menu of its own, so the style
// keeps no room for an arrow and the label stays centred.
void openBelow(QToolButton* button, QMenu* menu)
{
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

} // namespace

OverviewPage::OverviewPage(OverviewActions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(17);

    // Current work card.
    auto* frame = new AccentCard(this);
    const QColor accent = programAccent();
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    layout->setSpacing(20);

    auto* left = new QVBoxLayout();
    left->setSpacing(8);
    auto* label = new QHBoxLayout();
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(6);
    groupSymbol_ = new SymbolLabel(QStringLiteral("clock"), 15, accent, frame);
    label->addWidget(groupSymbol_);
    groupLabel_ = makeTextLabel(QString(), 12, QFont::Medium, accent, frame);
    label->addWidget(groupLabel_);
    label->addStretch();
    left->addLayout(label);
    // A name never sets the card's width, or the timer and "Clock out" leave the window.
    title_ = makeNameLabel(QString(), 2, 26, QFont::DemiBold, Palette::text(), frame);
    QFont titleFont = title_->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    title_->setFont(titleFont);
    title_->setObjectName(QStringLiteral("currentWorkTitle"));
    left->addWidget(title_);
    status_ = makeCaption(QString(), frame);
    limitLines(status_, 2);
    status_->setMinimumWidth(1);
    status_->setObjectName(QStringLiteral("currentWorkStatus"));
    status_->hide();
    left->addWidget(status_);
    auto* menus = new QHBoxLayout();
    menus->setContentsMargins(0, 2, 0, 0);
    menus->setSpacing(9);
    switchWork_ = menuButton(QStringLiteral("arrow.left.arrow.right"), QString(), frame);
    switchWork_->setObjectName(QStringLiteral("switchWork"));
    switchMenu_ = new QMenu(switchWork_);
    // Filled as it opens, so a change while it is open never takes it away.
    connect(switchMenu_, &QMenu::aboutToShow, this, &OverviewPage::fillSwitchMenu);
    connect(switchWork_, &QToolButton::clicked, this, [this] { openBelow(switchWork_, switchMenu_); });
    menus->addWidget(switchWork_);
    quietWork_ = menuButton(QStringLiteral("moon"), QStringLiteral("Quiet work"), frame);
    quietWork_->setObjectName(QStringLiteral("quietWork"));
    quietWork_->setToolTip(QString::fromUtf8(kQuietWorkHelp));
    quietMenu_ = new QMenu(quietWork_);
    connect(quietMenu_, &QMenu::aboutToShow, this, &OverviewPage::fillQuietMenu);
    connect(quietWork_, &QToolButton::clicked, this, [this] { openBelow(quietWork_, quietMenu_); });
    menus->addWidget(quietWork_);
    menus->addStretch();
    left->addLayout(menus);
    layout->addLayout(left, 1);
    layout->addSpacing(8);

    auto* right = new QVBoxLayout();
    right->setSpacing(10);
    right->setAlignment(Qt::AlignVCenter);
    timer_ = makeTextLabel(QString(), 38, QFont::Medium, accent, frame);
    QFont timerFont = timer_->font();
    timerFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
    timerFont.setStyleHint(QFont::Monospace);
    timer_->setFont(timerFont);
    timer_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timer_->setAccessibleName(QStringLiteral("Session time"));
    timer_->setObjectName(QStringLiteral("sessionTimer"));
    right->addWidget(timer_, 0, Qt::AlignRight);
    buttons_ = new QWidget(frame);
    auto* buttons = new QHBoxLayout(buttons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(7);
    const auto add = [&](const QString& text, bool prominent, std::function<void()> OverviewActions::*action) {
        auto* button = new ActionButton(text, prominent, buttons_);
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (actions_.*action)
                (actions_.*action)();
        });
        buttons->addWidget(button);
    };
    add(QStringLiteral("Break"), false, &OverviewActions::takeBreak);
    add(QStringLiteral("Pause"), false, &OverviewActions::pause);
    add(QStringLiteral("Clock out"), true, &OverviewActions::clockOut);
    buttons_->hide();
    right->addWidget(buttons_);
    layout->addLayout(right);
    page->addWidget(frame);

    // Scheduled row.
    auto* scheduled = new PanelCard(this);
    delete scheduled->layout();
    auto* row = new QHBoxLayout(scheduled);
    row->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    row->setSpacing(12);
    row->addWidget(new SymbolLabel(QStringLiteral("calendar"), 20, accent, scheduled));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    // One line each, cut with an ellipsis: the row holds the item's name and keeps "Clock in" on
    // the page however long it is.
    scheduledTitle_ = makeNameLabel(QString(), 1, 15, QFont::DemiBold, Palette::text(), scheduled);
    scheduledTitle_->setObjectName(QStringLiteral("scheduledTitle"));
    texts->addWidget(scheduledTitle_);
    scheduledDetail_ = new FittingLine(1, FittingLine::Overflow::elide, scheduled);
    setLabelLook(scheduledDetail_, 12, QFont::Normal, Palette::muted());
    texts->addWidget(scheduledDetail_);
    row->addLayout(texts, 1);
    auto* clockIn = new ActionButton(QStringLiteral("Clock in"), true, scheduled);
    connect(clockIn, &QPushButton::clicked, this, [this] {
        if (scheduled_ && actions_.startWork)
            actions_.startWork(scheduled_->item);
    });
    scheduledClockIn_ = clockIn;
    row->addWidget(clockIn);
    scheduledRow_ = scheduled;
    scheduledRow_->hide();
    page->addWidget(scheduledRow_);

    periodCards_ = new PeriodCardsRow(this);
    page->addWidget(periodCards_);
}

void OverviewPage::apply(const OverviewPageContent& content, bool quietWorkOn, bool quietWorkOffered)
{
    const CurrentWorkCard& card = content.card;
    groupSymbol_->setSymbol(card.symbol);
    setTextIfChanged(groupLabel_, card.label);
    setTextIfChanged(title_, card.title);
    const bool hasStatus = card.statusLine && !card.statusLine->isEmpty();
    setLimitedText(status_, hasStatus ? *card.statusLine : QString());
    status_->setVisible(hasStatus);
    if (switchWork_->text() != card.switchMenuTitle)
        switchWork_->setText(card.switchMenuTitle);
    switchWork_->setEnabled(!actions_.items || !actions_.items().empty());
    quietWorkOn_ = quietWorkOn;
    quietWork_->setEnabled(quietWorkOffered);
    setTextIfChanged(timer_, card.timer);
    if (timer_->accessibleDescription() != card.timer)
        timer_->setAccessibleDescription(card.timer);
    buttons_->setVisible(card.buttons);

    scheduled_ = content.scheduled;
    scheduledRow_->setVisible(content.scheduled.has_value());
    if (content.scheduled) {
        setTextIfChanged(scheduledTitle_, content.scheduled->title);
        setTextIfChanged(scheduledDetail_, content.scheduled->detail);
        scheduledClockIn_->setVisible(content.scheduled->clockIn);
    }
    periodCards_->apply(content.periodCards);
}

void OverviewPage::fillSwitchMenu()
{
    QMenu* menu = switchMenu_;
    menu->clear();
    const std::vector<WorkItem> items = actions_.items ? actions_.items() : std::vector<WorkItem>{};
    for (WorkGroup group : allWorkGroups()) {
        bool any = false;
        for (const WorkItem& item : items) {
            if (item.effectiveGroup() != group)
                continue;
            if (!any)
                menu->addSection(groupLabel(group));
            any = true;
            // Menu texts are plain; escape the mnemonic marker of user names.
            QString name = item.name;
            name.replace(QLatin1Char('&'), QStringLiteral("&&"));
            menu->addAction(name, this, [this, item] {
                if (actions_.startWork)
                    actions_.startWork(item);
            });
        }
    }
}

void OverviewPage::fillQuietMenu()
{
    QMenu* menu = quietMenu_;
    menu->clear();
    for (QuietWork kind : allQuietWork()) {
        menu->addAction(displayText(kind), this, [this, kind] {
            if (actions_.quietWork)
                actions_.quietWork(kind);
        });
    }
    if (quietWorkOn_) {
        menu->addAction(QStringLiteral("End quiet work"), this, [this] {
            if (actions_.quietWork)
                actions_.quietWork(std::nullopt);
        });
    }
}

namespace {

// A hairline between two period cards.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::line()); }
};

} // namespace

PeriodCardsRow::PeriodCardsRow(QWidget* parent) : PanelCard(parent)
{
    delete layout();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    row->setSpacing(17);
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        if (i > 0)
            row->addWidget(new Divider(this));
        auto* card = new QWidget(this);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        values_[i] = makeTextLabel(QString(), 23, QFont::DemiBold, Palette::text(), card);
        QFont valueFont = values_[i]->font();
        valueFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
        values_[i]->setFont(valueFont);
        column->addWidget(values_[i]);
        titles_[i] = makeCaption(QString(), card);
        column->addWidget(titles_[i]);
        cards_[i] = card;
        row->addWidget(card, 1);
    }
    setFixedHeight(kPeriodRowHeight + 2 * kPanelPadding);
}

void PeriodCardsRow::apply(const std::array<PeriodCard, 4>& cards)
{
    const QColor accent = programAccent();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        setTextIfChanged(values_[i], cards[i].value);
        setTextIfChanged(titles_[i], cards[i].title);
        QPalette palette = values_[i]->palette();
        const QColor colour = cards[i].accent ? accent : Palette::text();
        if (palette.color(QPalette::WindowText) != colour) {
            palette.setColor(QPalette::WindowText, colour);
            values_[i]->setPalette(palette);
        }
        const QString name = cards[i].title + QStringLiteral(", ") + cards[i].value;
        if (cards_[i]->accessibleName() != name)
            cards_[i]->setAccessibleName(name);
    }
}

} // namespace plomvex

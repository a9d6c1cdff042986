#include "dashboard/overview_page.h"

#include "dashboard/dashboard_widgets.h"
#include "dashboard/palette.h"
#include "dashboard/style_action_button.h"
#include "dashboard/style_panel.h"
#include "dashboard/symbols.h"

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
constexpr const char* kQuietWorkHelp =
    "Pause inactivity reminders for up to one hour while the session and screen checks continue.";

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// The accent-tinted card behind the current work.
class AccentCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor accent = workAccent(this);
        paintRoundedCard(painter, QRectF(rect()), kCardRadius, withAlpha(accent, kCardFillOpacity),
                         withAlpha(accent, kCardBorderOpacity));
    }
};

QWidget* symbolTitle(const QString& symbol, const QString& text, const QColor& colour, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(new SymbolLabel(symbol, 15, colour, row));
    layout->addWidget(makeTextLabel(text, 12, QFont::Medium, colour, row));
    layout->addStretch();
    return row;
}

QToolButton* menuButton(const QString& symbol, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    paintSymbol(painter, QRectF(0, 0, 32, 32), symbol, Palette::text(), 0.8);
    painter.end();
    button->setIcon(QIcon(icon));
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                                         " border-radius: 7px; padding: 4px 10px; }"
                                         "QToolButton::menu-indicator { image: none; }")
                              .arg(Palette::text().name(), Palette::card().name(), Palette::line().name()));
    return button;
}

QWidget* switchWorkMenu(const CurrentWorkCard& card, const std::vector<WorkItem>& items,
                        const OverviewActions& actions, QWidget* parent)
{
    QToolButton* button = menuButton(QStringLiteral("arrow.left.arrow.right"), card.switchMenuTitle, parent);
    auto* menu = new QMenu(button);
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
            menu->addAction(name, button, [actions, item] {
                if (actions.startWork)
                    actions.startWork(item);
            });
        }
    }
    button->setMenu(menu);
    button->setEnabled(!items.empty());
    return button;
}

QWidget* quietWorkMenu(bool quietOn, const OverviewActions& actions, QWidget* parent)
{
    QToolButton* button = menuButton(QStringLiteral("moon"), QStringLiteral("Quiet work"), parent);
    button->setToolTip(QString::fromUtf8(kQuietWorkHelp));
    auto* menu = new QMenu(button);
    for (QuietWork kind : allQuietWork()) {
        menu->addAction(displayText(kind), button, [actions, kind] {
            if (actions.quietWork)
                actions.quietWork(kind);
        });
    }
    if (quietOn) {
        menu->addAction(QStringLiteral("End quiet work"), button, [actions] {
            if (actions.quietWork)
                actions.quietWork(std::nullopt);
        });
    }
    button->setMenu(menu);
    button->setEnabled(static_cast<bool>(actions.quietWork));
    return button;
}

QWidget* currentWorkCard(const CurrentWorkCard& card, const std::vector<WorkItem>& items, bool quietOn,
                         const OverviewActions& actions, QWidget* parent)
{
    auto* frame = new AccentCard(parent);
    const QColor accent = workAccent(parent);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    layout->setSpacing(20);

    auto* left = new QVBoxLayout();
    left->setSpacing(8);
    left->addWidget(symbolTitle(card.symbol, card.label, accent, frame));
    QLabel* title = makeTextLabel(card.title, 26, QFont::DemiBold, Palette::text(), frame);
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    title->setFont(titleFont);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("currentWorkTitle"));
    left->addWidget(title);
    if (card.statusLine) {
        QLabel* status = makeCaption(*card.statusLine, frame);
        status->setWordWrap(true);
        status->setObjectName(QStringLiteral("currentWorkStatus"));
        left->addWidget(status);
    }
    auto* menus = new QHBoxLayout();
    menus->setContentsMargins(0, 2, 0, 0);
    menus->setSpacing(9);
    menus->addWidget(switchWorkMenu(card, items, actions, frame));
    menus->addWidget(quietWorkMenu(quietOn, actions, frame));
    menus->addStretch();
    left->addLayout(menus);
    layout->addLayout(left, 1);
    layout->addSpacing(8);

    auto* right = new QVBoxLayout();
    right->setSpacing(10);
    right->setAlignment(Qt::AlignVCenter);
    QLabel* timer = makeTextLabel(card.timer, 38, QFont::Medium, accent, frame);
    QFont timerFont = timer->font();
    timerFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
    timerFont.setStyleHint(QFont::Monospace);
    timer->setFont(timerFont);
    timer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timer->setAccessibleName(QStringLiteral("Session time"));
    timer->setAccessibleDescription(card.timer);
    timer->setObjectName(QStringLiteral("sessionTimer"));
    right->addWidget(timer, 0, Qt::AlignRight);
    if (card.buttons) {
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(7);
        const auto add = [&](const QString& text, bool prominent, const std::function<void()>& action) {
            auto* button = new ActionButton(text, prominent, frame);
            QObject::connect(button, &QPushButton::clicked, button, [action] {
                if (action)
                    action();
            });
            buttons->addWidget(button);
        };
        add(QStringLiteral("Break"), false, actions.takeBreak);
        add(QStringLiteral("Pause"), false, actions.pause);
        add(QStringLiteral("Clock out"), true, actions.clockOut);
        right->addLayout(buttons);
    }
    layout->addLayout(right);
    return frame;
}

QWidget* scheduledRow(const ScheduledRow& row, const OverviewActions& actions, QWidget* parent)
{
    auto* card = new PanelCard(parent);
    delete card->layout();
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    layout->setSpacing(12);
    layout->addWidget(new SymbolLabel(QStringLiteral("calendar"), 20, workAccent(parent), card));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(makeTextLabel(row.title, 15, QFont::DemiBold, Palette::text(), card));
    texts->addWidget(makeCaption(row.detail, card));
    layout->addLayout(texts, 1);
    if (row.clockIn) {
        auto* button = new ActionButton(QStringLiteral("Clock in"), true, card);
        const WorkItem item = row.item;
        QObject::connect(button, &QPushButton::clicked, button, [actions, item] {
            if (actions.startWork)
                actions.startWork(item);
        });
        layout->addWidget(button);
    }
    return card;
}

// A hairline between two period cards.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::line()); }
};

} // namespace

QWidget* makePeriodCardsRow(const std::array<PeriodCard, 4>& cards, QWidget* parent)
{
    auto* panel = new PanelCard(parent);
    delete panel->layout();
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    layout->setSpacing(17);
    const QColor accent = workAccent(parent);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i > 0)
            layout->addWidget(new Divider(panel));
        auto* card = new QWidget(panel);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        QLabel* value = makeTextLabel(cards[i].value, 23, QFont::DemiBold,
                                      cards[i].accent ? accent : Palette::text(), card);
        QFont valueFont = value->font();
        valueFont.setFamily(QStringLiteral("DejaVu Sans Mono"));
        value->setFont(valueFont);
        column->addWidget(value);
        column->addWidget(makeCaption(cards[i].title, card));
        card->setAccessibleName(cards[i].title + QStringLiteral(", ") + cards[i].value);
        layout->addWidget(card, 1);
    }
    panel->setFixedHeight(kPeriodRowHeight + 2 * kPanelPadding);
    return panel;
}

QWidget* makeOverviewPage(const OverviewPageContent& content, const std::vector<WorkItem>& items,
                          bool quietWorkOn, const OverviewActions& actions, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(17);
    layout->addWidget(currentWorkCard(content.card, items, quietWorkOn, actions, parent));
    if (content.scheduled)
        layout->addWidget(scheduledRow(*content.scheduled, actions, parent));
    layout->addWidget(makePeriodCardsRow(content.periodCards, parent));
    return page;
}

} // namespace plomvex

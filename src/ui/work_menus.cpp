#include "ui/work_menus.h"

#include "ui/palette.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "ui/work_choices.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace plomvex {

namespace {
// Menu texts are plain; the mnemonic marker of user names is escaped.
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A menu entry's symbol, drawn in the text colour.
QIcon symbolIcon(const QString& symbol)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintSymbol(painter, QRectF(0, 0, 32, 32), symbol, Palette::text(), 0.8);
    painter.end();
    return QIcon(pixmap);
}
} // namespace

SwitchWorkMenu::SwitchWorkMenu(Tracker& tracker, QWidget* parent)
    : SymbolMenuButton(QStringLiteral("arrow.left.arrow.right"), QString(), parent), tracker_(tracker)
{
    setObjectName(QStringLiteral("switchWorkMenu"));
    auto* menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, &SwitchWorkMenu::fillMenu);
    setMenu(menu);
    connect(&tracker_, &Tracker::dataChanged, this, &SwitchWorkMenu::refresh);
    refresh();
}

void SwitchWorkMenu::refresh()
{
    setLabel(symbol(), switchMenuContent(tracker_.data(), tracker_.activeItem()).title);
}

void SwitchWorkMenu::fillMenu()
{
    QMenu* root = menu();
    root->clear();
    const SwitchMenuContent content = switchMenuContent(tracker_.data(), tracker_.activeItem());
    for (const SwitchSubmenu& submenu : content.submenus) {
        QMenu* group = root->addMenu(submenu.title);
        for (const SwitchMenuEntry& entry : submenu.entries) {
            QAction* action = group->addAction(menuText(entry.item.name));
            if (entry.current) {
                action->setCheckable(true);
                action->setChecked(true);
                action->setEnabled(false);
                continue;
            }
            const QUuid id = entry.item.id;
            connect(action, &QAction::triggered, this, [this, id] { tracker_.startWork(id, tracker_.clock().now(), false); });
        }
        group->addSeparator();
        const WorkGroup which = submenu.group;
        connect(group->addAction(submenu.newItemTitle), &QAction::triggered, this,
                [this, which] { requestNewWork(tracker_, which); });
    }
}

QuietWorkMenu::QuietWorkMenu(Tracker& tracker, QWidget* parent)
    : SymbolMenuButton(QStringLiteral("waveform"), QStringLiteral("Quiet work"), parent), tracker_(tracker)
{
    setObjectName(QStringLiteral("quietWorkMenu"));
    setToolTip(QString::fromUtf8(kQuietWorkHelp));
    auto* menu = new QMenu(this);
    connect(menu, &QMenu::aboutToShow, this, &QuietWorkMenu::fillMenu);
    setMenu(menu);
    connect(&tracker_, &Tracker::dataChanged, this, &QuietWorkMenu::refresh);
    connect(&tracker_, &Tracker::quietWorkChanged, this, &QuietWorkMenu::refresh);
    connect(&tracker_, &Tracker::paperModeActiveChanged, this, &QuietWorkMenu::refresh);
    refresh();
}

void QuietWorkMenu::refresh()
{
    const QuietMenuContent content =
        quietMenuContent(tracker_.quietWork(), tracker_.activeItem().has_value(), tracker_.paperModeActive());
    setLabel(content.symbol, content.title);
    setVisible(content.shown);
}

void QuietWorkMenu::fillMenu()
{
    QMenu* root = menu();
    root->clear();
    const QuietMenuContent content =
        quietMenuContent(tracker_.quietWork(), tracker_.activeItem().has_value(), tracker_.paperModeActive());
    for (QuietWork kind : allQuietWork()) {
        QAction* entry = root->addAction(symbolIcon(quietWorkSymbol(kind)), displayText(kind));
        connect(entry, &QAction::triggered, this, [this, kind] { chooseQuietWork(tracker_, kind); });
    }
    if (content.endEntry) {
        root->addSeparator();
        connect(root->addAction(QStringLiteral("End quiet work")), &QAction::triggered, this,
                [this] { chooseQuietWork(tracker_, std::nullopt); });
    }
}

} // namespace plomvex

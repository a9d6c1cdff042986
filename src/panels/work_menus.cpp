#include "panels/work_menus.h"

#include "dashboard/symbols.h"
#include "engine/tracker.h"
#include "panels/work_choices.h"

#include <QMenu>

namespace plomvex {

namespace {
// Menu texts are plain; the mnemonic marker of user names is escaped.
QString menuText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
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
        quietMenuContent(tracker_.quietWork(), tracker_.data().active.has_value(), tracker_.paperModeActive());
    setLabel(content.symbol, content.title);
    setVisible(content.shown);
}

void QuietWorkMenu::fillMenu()
{
    QMenu* root = menu();
    root->clear();
    const QuietMenuContent content =
        quietMenuContent(tracker_.quietWork(), tracker_.data().active.has_value(), tracker_.paperModeActive());
    for (QuietWork kind : allQuietWork())
        connect(root->addAction(displayText(kind)), &QAction::triggered, this, [this, kind] { chooseQuietWork(tracker_, kind); });
    if (content.endEntry) {
        root->addSeparator();
        connect(root->addAction(QStringLiteral("End quiet work")), &QAction::triggered, this,
                [this] { chooseQuietWork(tracker_, std::nullopt); });
    }
}

} // namespace plomvex

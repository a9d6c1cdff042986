#include "ui/sheets.h"

#include "ui/dashboard_widgets.h"
#include "ui/made_windows.h"
#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/style_action_button.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr int kAboutIconSize = 64;
constexpr int kAboutWidth = 380;
constexpr int kMessageLines = 3; // of a confirmation's message
constexpr const char* kTrackerFailureLine = "plomvexTrackerFailureLine";

} // namespace

Sheet::Sheet(QWidget* parent, int width, int padding, int spacing) : QDialog(parent)
{
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(width);
    const QColor accent = programAccent();
    setPalette(darkPalette(accent));
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, Palette::canvas());
    setPalette(look);
    content_ = new QVBoxLayout(this);
    content_->setContentsMargins(padding, padding, padding, padding);
    content_->setSpacing(spacing);
    tellWindowMade(this, MadeWindow::sheet);
}

bool Sheet::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        const int fitted = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                         : layout()->totalSizeHint().height();
        if (fitted > 0 && fitted != height())
            resize(width(), fitted);
    }
    return handled;
}

QDialog* openRemovalConfirmation(QWidget* parent, const QString& title, const QString& message,
                                 const QString& action, std::function<void()> confirmed)
{
    auto* sheet = new Sheet(parent, 360, 20, 12);
    sheet->setWindowTitle(title);
    sheet->setObjectName(QStringLiteral("removalConfirmation"));
    QLabel* heading = makeTextLabel(title, 15, QFont::DemiBold, Palette::text(), sheet);
    heading->setWordWrap(true);
    sheet->content()->addWidget(heading);
    // Often the user's own name of what goes: broken anywhere it must, never past the sheet.
    sheet->content()->addWidget(makeNameLabel(message, kMessageLines, 13, QFont::Normal, Palette::muted(), sheet));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new ActionButton(QStringLiteral("Cancel"), false, sheet);
    neverDefault(cancel);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* remove = new ActionButton(action, false, sheet);
    remove->setObjectName(QStringLiteral("destructiveAction"));
    remove->setDestructive(true);
    neverDefault(remove);
    QObject::connect(remove, &QPushButton::clicked, sheet, [sheet, confirmed = std::move(confirmed)] {
        sheet->accept();
        if (confirmed)
            confirmed();
    });
    buttons->addWidget(remove);
    sheet->content()->addLayout(buttons);
    cancel->setFocus();
    sheet->open();
    return sheet;
}

void markTrackerFailureLine(QWidget* line)
{
    line->setProperty(kTrackerFailureLine, true);
}

bool failureShownBySheetOver(const QWidget* widget)
{
    const QWidget* window = widget->window();
    // Every window-modal dialog over the window is a sheet, whoever made it.
    for (const QDialog* sheet : window->findChildren<QDialog*>()) {
        if (sheet == window || !sheet->isVisible() || sheet->windowModality() == Qt::NonModal)
            continue;
        for (const QWidget* child : sheet->findChildren<QWidget*>())
            if (child->property(kTrackerFailureLine).toBool())
                return true;
    }
    return false;
}

QDialog* openAboutBox(QWidget* parent)
{
    auto* sheet = new Sheet(parent, kAboutWidth, 20, 12);
    sheet->setObjectName(QStringLiteral("aboutBox"));
    sheet->setWindowTitle(QStringLiteral("About PLOMVEX"));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        auto* picture = new QLabel(sheet);
        picture->setPixmap(icon.pixmap(kAboutIconSize, kAboutIconSize));
        row->addWidget(picture, 0, Qt::AlignTop);
    }
    // What a desktop's About box says: the name and version, what the program is for (the
    // menu entry's own line), and whose it is, as the package's copyright says.
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    words->addWidget(makeTextLabel(QStringLiteral("PLOMVEX %1").arg(QApplication::applicationVersion()), 15,
                                   QFont::DemiBold, Palette::text(), sheet));
    QLabel* purpose = makeTextLabel(QStringLiteral("Clock your work sessions and see how much of the time was really worked."),
                                    13, QFont::Normal, Palette::text(), sheet);
    purpose->setObjectName(QStringLiteral("aboutPurpose"));
    purpose->setWordWrap(true);
    words->addWidget(purpose);
    QLabel* rights = makeTextLabel(QStringLiteral("© 2026 PLOMVEX developers. All rights reserved."), 12,
                                   QFont::Normal, Palette::muted(), sheet);
    rights->setObjectName(QStringLiteral("aboutCopyright"));
    rights->setWordWrap(true);
    words->addWidget(rights);
    row->addLayout(words, 1);
    sheet->content()->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new ActionButton(QStringLiteral("OK"), true, sheet);
    makeDefaultAction(ok);
    QObject::connect(ok, &QPushButton::clicked, sheet, &QDialog::accept);
    buttons->addWidget(ok);
    sheet->content()->addLayout(buttons);
    ok->setFocus();
    sheet->open();
    return sheet;
}

} // namespace plomvex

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
constexpr int kAboutWidth = 320;
constexpr int kMessageLines = 3; // of a confirmation's message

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
    row->addWidget(makeTextLabel(QStringLiteral("PLOMVEX %1").arg(QApplication::applicationVersion()), 15,
                                 QFont::DemiBold, Palette::text(), sheet),
                   1, Qt::AlignVCenter);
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

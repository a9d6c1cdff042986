#include "ui/file_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTreeView>

#include <algorithm>
#include <array>

namespace plomvex {

namespace {

constexpr QSize kBrowsingSize {860, 560};
// Of the screen's work area, at most, so the buttons stay on a small screen.
constexpr double kScreenShare = 0.9;
constexpr int kColumnPadding = 24;

// The folder's size, type and date columns as wide as their usual texts, the name taking
// the rest: Qt's own widths cut a size to "169....KiB" and a type to "PN...ge".
void widenColumns(QFileDialog* dialog)
{
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QFontMetrics metrics = view->fontMetrics();
    const QLocale locale = dialog->locale();
    const QString samples[] = {
        locale.formattedDataSize(999'900, 1, QLocale::DataSizeTraditionalFormat),
        QStringLiteral("JPEG image file"),
        locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat),
    };
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column <= 3 && column < header->count(); ++column)
        header->resizeSection(column, std::max(header->sectionSizeHint(column),
                                                metrics.horizontalAdvance(samples[column - 1]) + kColumnPadding));
}

// The folder of the last file picked, by kind, for this run only: nothing of it is stored.
QString& lastFolder(FileDialogKind kind)
{
    static std::array<QString, 3> folders;
    return folders[static_cast<std::size_t>(kind)];
}

QString startingFolder(FileDialogKind kind)
{
    const QString& last = lastFolder(kind);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const auto standard = [](QStandardPaths::StandardLocation location) {
        const QString folder = QStandardPaths::writableLocation(location);
        return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
    };
    switch (kind) {
    case FileDialogKind::images:
        return standard(QStandardPaths::PicturesLocation);
    case FileDialogKind::documents:
        return standard(QStandardPaths::DocumentsLocation);
    case FileDialogKind::other:
        break;
    }
    return QDir::homePath();
}

} // namespace

QFileDialog* makeFileDialog(QWidget* parent, const QString& title, FileDialogKind kind)
{
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title, startingFolder(kind));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [kind](const QStringList& files) {
        if (!files.isEmpty())
            lastFolder(kind) = QFileInfo(files.front()).absolutePath();
    });
    QSize size = kBrowsingSize;
    if (const QScreen* screen = dialog->screen()) {
        const QSize room = screen->availableGeometry().size() * kScreenShare;
        size = size.boundedTo(room);
    }
    dialog->resize(size.expandedTo(dialog->minimumSizeHint()));
    widenColumns(dialog);
    return dialog;
}

} // namespace plomvex

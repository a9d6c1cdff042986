#include "ui/file_dialog.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QTreeView>

#include <memory>

namespace plomvex {
namespace {

// Where the desktop offers no dialog of its own, the program's file dialogs open large
// enough to browse a folder, within the screen, with the folder's columns showing their
// usual texts whole.
TEST(FileDialog, OpensAtASizeForBrowsingWithItsColumnsWhole)
{
    // A large font, as on a desktop scaled for reading, where Qt's default widths cut
    // the columns' texts.
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPixelSize(24);
    QApplication::setFont(large);
    const std::shared_ptr<void> restore(nullptr, [&](void*) { QApplication::setFont(before); });
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(nullptr, QStringLiteral("Upload images"), FileDialogKind::images));
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Upload images"));
    const QSize screen = dialog->screen()->availableGeometry().size();
    EXPECT_GE(dialog->width(), std::min(800, screen.width() * 9 / 10));
    EXPECT_GE(dialog->height(), std::min(520, screen.height() * 9 / 10));
    EXPECT_LE(dialog->width(), std::max(screen.width(), dialog->minimumSizeHint().width()));

    dialog->show();
    QApplication::processEvents();
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(view) << "Qt's own dialog is expected offscreen";
    const QFontMetrics metrics = view->fontMetrics();
    const QString size = dialog->locale().formattedDataSize(169'720, 2, QLocale::DataSizeTraditionalFormat);
    EXPECT_GT(view->header()->sectionSize(1), metrics.horizontalAdvance(size));
    EXPECT_GT(view->header()->sectionSize(2), metrics.horizontalAdvance(QStringLiteral("PNG image")));
    const QString date = dialog->locale().toString(QDateTime(QDate(2026, 12, 25), QTime(11, 59)), QLocale::ShortFormat);
    EXPECT_GT(view->header()->sectionSize(3), metrics.horizontalAdvance(date));
    EXPECT_EQ(view->header()->sectionResizeMode(0), QHeaderView::Stretch);
}

// Where a dialog opens, on a home with a Pictures folder and no Documents folder: the
// kind's folder where it exists, else home; then, for the rest of the run, the folder of
// the last file picked in a dialog of that kind, the other kinds unchanged.
TEST(FileDialog, OpensAtTheFolderThatFitsThenAtTheLastFolderUsed)
{
    const test::TempDir home;
    const QByteArray homeBefore = qgetenv("HOME"), configBefore = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.file(QStringLiteral(".config")).toUtf8());
    const std::shared_ptr<void> restore(nullptr, [&](void*) {
        qputenv("HOME", homeBefore);
        qputenv("XDG_CONFIG_HOME", configBefore);
    });
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Pictures/2026")));
    const QString homeFolder = QDir(home.path()).canonicalPath();
    const auto opensAt = [](FileDialogKind kind) {
        std::unique_ptr<QFileDialog> dialog(makeFileDialog(nullptr, QString(), kind));
        return dialog->directory().canonicalPath();
    };
    struct Case {
        const char* name;
        FileDialogKind kind;
        QString folder;
    };
    const Case first[] = {
        {"images: Pictures", FileDialogKind::images, homeFolder + QStringLiteral("/Pictures")},
        {"an export: no Documents, so home", FileDialogKind::documents, homeFolder},
        {"anything else: home", FileDialogKind::other, homeFolder},
    };
    for (const Case& c : first) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(opensAt(c.kind), c.folder);
    }

    {
        std::unique_ptr<QFileDialog> dialog(makeFileDialog(nullptr, QString(), FileDialogKind::images));
        emit dialog->filesSelected({homeFolder + QStringLiteral("/Pictures/2026/beach.png")});
    }
    EXPECT_EQ(opensAt(FileDialogKind::images), homeFolder + QStringLiteral("/Pictures/2026"));
    EXPECT_EQ(opensAt(FileDialogKind::documents), homeFolder);
}

} // namespace
} // namespace plomvex

#pragma once

#include "ui/control_style.h"
#include "dashboard/dashboard_window.h"
#include "engine/tracker_fixture.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QSettings>

namespace plomvex::test {

// For the tests that render dashboard pages to PNGs, for looking at them: they write
// only when PLOMVEX_RENDER_DIR names a folder, and skip otherwise.
class PageRenderTest : public TrackerTest {
protected:
    void SetUp() override
    {
        const QByteArray folder = qgetenv("PLOMVEX_RENDER_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "PLOMVEX_RENDER_DIR not set";
        folder_ = QDir(QString::fromLocal8Bit(folder));
        QDir().mkpath(folder_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.file("settings"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QApplication::setStyle(new ControlStyle);
    }

    // Writes the widget's picture as `<name>.png`.
    void save(QWidget& widget, const QString& name)
    {
        const QString path = folder_.filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
    }

    // Shows the window at its size and writes each page as `<prefix><title>.png`, the
    // title in lower case with dashes for spaces.
    void savePages(DashboardWindow& window, const std::vector<Dashboard::Page>& pages, const QString& prefix = {})
    {
        window.setReduceMotion(true);
        window.resize(DashboardWindow::kWidth, DashboardWindow::kHeight);
        window.show();
        for (Dashboard::Page page : pages) {
            window.showPage(page);
            QApplication::processEvents();
            QApplication::processEvents();
            save(window, prefix + Dashboard::title(page).toLower().replace(' ', '-'));
        }
    }

private:
    QDir folder_;
};

} // namespace plomvex::test

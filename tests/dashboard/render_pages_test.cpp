// Renders every dashboard page to a PNG at the window's size, for looking at the
// pages. Writes only when PLOMVEX_RENDER_DIR names a folder.
#include "dashboard/dashboard_window.h"
#include "engine/tracker_fixture.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QSettings>

namespace plomvex {
namespace {

using Dashboard::Page;

class RenderPages : public test::TrackerTest {};

void addFixture(Tracker& tracker, Date now)
{
    const WorkItem essay{QUuid::createUuid(), "History essay", WorkGroup::school, std::nullopt};
    const WorkItem deck{QUuid::createUuid(), "Quarterly deck", WorkGroup::quarnel, std::nullopt};
    const WorkItem reading{QUuid::createUuid(), "Reading list", std::nullopt, std::nullopt};
    tracker.update([&](TrackingData& data) {
        data.items = {essay, deck, reading};
        const WorkItem* order[] = {&essay, &deck, &reading};
        for (int day = 1; day <= 6; ++day) {
            Session session = test::session(*order[day % 3], now - day * 86400 - 3 * 3600);
            session.end = session.start + (day * 25 + 20) * 60;
            session.endReason = EndReason::stopped;
            Engagement engagement;
            engagement.observed = 1800;
            engagement.engaged = 1500;
            engagement.browser = 400;
            engagement.input = InputEvents{420 * day, 130, 900};
            session.engagement = engagement;
            data.completed.push_back(session);
        }
    });
    tracker.startWork(deck.id, now - 47 * 60, false);
}

TEST_F(RenderPages, EveryPage)
{
    const QByteArray folder = qgetenv("PLOMVEX_RENDER_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "PLOMVEX_RENDER_DIR not set";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.file("settings"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QApplication::setStyle(QStringLiteral("Fusion"));

    std::unique_ptr<Tracker> tracker = makeTracker();
    addFixture(*tracker, clock.now());
    tracker->setNow(clock.now());
    DashboardWindow window(*tracker);
    window.setReduceMotion(true);
    window.resize(DashboardWindow::kWidth, DashboardWindow::kHeight);
    window.show();
    for (Page page : Dashboard::allPages()) {
        window.showPage(page);
        QApplication::processEvents();
        const QString name = Dashboard::title(page).toLower().replace(' ', '-');
        const QString path = QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
    }
}

} // namespace
} // namespace plomvex

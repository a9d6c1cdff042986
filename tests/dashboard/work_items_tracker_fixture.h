#pragma once

#include "engine/tracker.h"
#include "platform/fake/manual_clock.h"
#include "support/failing_file_system.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

namespace plomvex::test {

// A Tracker on a data file in a temporary folder, seeded through its update path; the
// file system can be told to fail, and the file can be made unreadable before start-up.
class RecordPagesTest : public ::testing::Test {
protected:
    static constexpr Date kNow = 800000000;

    Tracker& tracker()
    {
        if (!tracker_) {
            tracker_ = std::make_unique<Tracker>(TrackerEnvironment {
                .clock = clock,
                .dataFile = dataFile,
                .defaultDataFile = dataFile,
                .writeLease = [](const auto&, const auto&, double) { return Status::success(); },
                .constructionSteps = {},
                .fileSystem = &fileSystem,
            });
            tracker_->setNow(clock.now());
        }
        return *tracker_;
    }

    void seed(const Tracker::Change& change) { ASSERT_TRUE(tracker().update(change)); }

    WorkItem addItem(const QString& name, std::optional<WorkGroup> group, std::optional<QString> terms = {})
    {
        WorkItem item = makeItem(name, group);
        item.contextTerms = std::move(terms);
        seed([&](TrackingData& data) { data.items.push_back(item); });
        return item;
    }

    // A data file that cannot be decoded: every later update is refused.
    void startWithUnreadableFile()
    {
        QDir().mkpath(QFileInfo(dataFile).path());
        QFile file(dataFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ broken");
    }

    TempDir dir;
    ManualClock clock {kNow, 5000};
    FailingFileSystem fileSystem;
    QString dataFile = dir.file(QStringLiteral("PLOMVEX/tracking.json"));

private:
    std::unique_ptr<Tracker> tracker_;
};

} // namespace plomvex::test

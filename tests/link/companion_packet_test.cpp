#include "engine/regular_file.h"
#include "engine/tracker_fixture.h"
#include "link/companion_packet.h"
#include "link/wellness_rules.h"
#include "model/json_coding.h"
#include "support/stuck_fifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace plomvex {
namespace {

WellnessEntry entry(WellnessEntry::Kind kind, Date at = 100)
{
    WellnessEntry e;
    e.id = QUuid::createUuid();
    e.at = at;
    e.kind = kind;
    e.title = QStringLiteral("Entry");
    if (kind == WellnessEntry::Kind::workout)
        e.minutes = 30;
    return e;
}

TEST(WellnessRules, ValidityByKindAndLimits)
{
    using Kind = WellnessEntry::Kind;
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(WellnessEntry&)> edit;
        bool valid;
    };
    const Case cases[] = {
        {"workout", Kind::workout, [](WellnessEntry&) {}, true},
        {"workout without minutes", Kind::workout, [](WellnessEntry& e) { e.minutes.reset(); }, false},
        {"workout of 1,441 minutes", Kind::workout, [](WellnessEntry& e) { e.minutes = 1441; }, false},
        {"workout of 1,440 minutes", Kind::workout, [](WellnessEntry& e) { e.minutes = 1440; }, true},
        {"workout of 1 minute", Kind::workout, [](WellnessEntry& e) { e.minutes = 1; }, true},
        {"workout of 0 minutes", Kind::workout, [](WellnessEntry& e) { e.minutes = 0; }, false},
        {"workout with calories and sets", Kind::workout,
         [](WellnessEntry& e) {
             e.calories = 15000;
             e.sets = std::vector<LiftSet> {{QUuid::createUuid(), QStringLiteral("Squat"), 300, 3000.0}};
         },
         true},
        {"set of 301 reps", Kind::workout,
         [](WellnessEntry& e) { e.sets = std::vector<LiftSet> {{QUuid::createUuid(), QStringLiteral("Squat"), 301, {}}}; },
         false},
        {"set with a blank exercise", Kind::workout,
         [](WellnessEntry& e) { e.sets = std::vector<LiftSet> {{QUuid::createUuid(), QStringLiteral(" "), 5, {}}}; },
         false},
        {"101 sets", Kind::workout,
         [](WellnessEntry& e) {
             e.sets = std::vector<LiftSet>(101, LiftSet {QUuid::createUuid(), QStringLiteral("Row"), 5, {}});
         },
         false},
        {"meal with minutes", Kind::meal, [](WellnessEntry& e) { e.minutes = 10; }, false},
        {"meal named in lower case", Kind::meal, [](WellnessEntry& e) { e.meal = QStringLiteral("lunch"); }, false},
        {"meal without a name", Kind::meal, [](WellnessEntry&) {}, true},
        {"meal of 15,001 kcal", Kind::meal, [](WellnessEntry& e) { e.calories = 15001; }, false},
        {"place without coordinates", Kind::place, [](WellnessEntry&) {}, true},
        {"place with only a latitude", Kind::place, [](WellnessEntry& e) { e.latitude = 10; }, false},
        {"place at the pole", Kind::place,
         [](WellnessEntry& e) {
             e.latitude = -90;
             e.longitude = 180;
         },
         true},
        {"place past the pole", Kind::place,
         [](WellnessEntry& e) {
             e.latitude = 90.5;
             e.longitude = 0;
         },
         false},
        {"place with calories", Kind::place, [](WellnessEntry& e) { e.calories = 1; }, false},
        {"blank title", Kind::meal, [](WellnessEntry& e) { e.title = QStringLiteral(" \n\t"); }, false},
        {"120-character title", Kind::meal, [](WellnessEntry& e) { e.title = QString(120, QLatin1Char('a')); }, true},
        {"120 characters in blanks", Kind::meal,
         [](WellnessEntry& e) { e.title = QLatin1Char(' ') + QString(120, QLatin1Char('a')) + QLatin1Char(' '); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WellnessEntry e = entry(c.kind);
        c.edit(e);
        EXPECT_EQ(isValidWellnessEntry(e), c.valid);
    }
}

TEST(WellnessRules, MergeKeepsExistingEntriesAndTheFirstOfRepeatedIDs)
{
    WellnessEntry stored = entry(WellnessEntry::Kind::meal, 100);
    WellnessEntry edited = stored;
    edited.title = QStringLiteral("Edited on the phone");
    WellnessEntry newer = entry(WellnessEntry::Kind::meal, 300);
    WellnessEntry newerAgain = newer;
    newerAgain.title = QStringLiteral("Second copy");
    WellnessEntry sameTime = entry(WellnessEntry::Kind::meal, 100);
    const std::vector<WellnessEntry> merged = mergeWellnessEntries({stored}, {edited, newer, newerAgain, sameTime});
    EXPECT_EQ(merged, (std::vector<WellnessEntry> {newer, stored, sameTime}));
}

std::vector<WellnessEntry> entries(size_t count)
{
    std::vector<WellnessEntry> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(entry(WellnessEntry::Kind::place));
    return out;
}

TEST(CompanionPacket, Validity)
{
    struct Case {
        const char* name;
        std::function<void(CompanionPacket&)> edit;
        bool valid;
    };
    const Case cases[] = {
        {"a phone export", [](CompanionPacket& p) { p.wellness = entries(3); }, true},
        {"version 2", [](CompanionPacket& p) { p.version = 2; }, false},
        {"60 work days", [](CompanionPacket& p) { p.work.assign(60, CompanionWorkDay {0, 0, QStringLiteral("No plan")}); }, true},
        {"61 work days", [](CompanionPacket& p) { p.work.assign(61, CompanionWorkDay {0, 0, QStringLiteral("No plan")}); }, false},
        {"a day of 172,800 s", [](CompanionPacket& p) { p.work = {CompanionWorkDay {0, 172800, {}}}; }, true},
        {"a day of 172,801 s", [](CompanionPacket& p) { p.work = {CompanionWorkDay {0, 172801, {}}}; }, false},
        {"a negative day", [](CompanionPacket& p) { p.work = {CompanionWorkDay {0, -1, {}}}; }, false},
        {"a label of 301 characters",
         [](CompanionPacket& p) { p.work = {CompanionWorkDay {0, 0, QString(301, QLatin1Char('x'))}}; }, false},
        {"10,000 entries", [](CompanionPacket& p) { p.wellness = entries(10000); }, true},
        {"10,001 entries", [](CompanionPacket& p) { p.wellness = entries(10001); }, false},
        {"one invalid entry",
         [](CompanionPacket& p) {
             p.wellness = entries(2);
             p.wellness[1].minutes = 5;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompanionPacket packet;
        c.edit(packet);
        EXPECT_EQ(isValidPacket(packet), c.valid);
        const Outcome<CompanionPacket> parsed = parseCompanionPacket(encodeCompanionPacket(packet).value());
        EXPECT_EQ(parsed.ok(), c.valid) << qPrintable(parsed.error());
        if (!c.valid) {
            EXPECT_EQ(parsed.error(), QString::fromUtf8(kInvalidPacket));
        }
    }
}

// A phone export padded with blanks to an exact size.
QByteArray paddedPacket(qsizetype size)
{
    CompanionPacket packet;
    packet.wellness = entries(1);
    QByteArray bytes = encodeCompanionPacket(packet).value();
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

TEST(CompanionPacket, DecodingErrorsAndTheSizeLimit)
{
    EXPECT_TRUE(parseCompanionPacket(paddedPacket(2'000'000)));
    EXPECT_EQ(parseCompanionPacket(paddedPacket(2'000'001)).error(), QString::fromUtf8(kInvalidPacket));
    const Outcome<CompanionPacket> noWork = parseCompanionPacket(R"({"version":1,"exportedAt":0,"wellness":[]})");
    ASSERT_FALSE(noWork);
    EXPECT_NE(noWork.error(), QString::fromUtf8(kInvalidPacket));
    EXPECT_FALSE(parseCompanionPacket("not json"));
    EXPECT_TRUE(parseCompanionPacket(R"({"version":1,"exportedAt":0,"work":[],"wellness":[],"extra":true})"));
}

class CompanionFilesTest : public test::TrackerTest {
protected:
    void SetUp() override
    {
        tracker = makeTracker();
        tracker->setNow(clock.now());
    }
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.file(QStringLiteral("import-%1.json").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    std::unique_ptr<Tracker> tracker;
    int files = 0;
};

TEST_F(CompanionFilesTest, ExportHasThirtyDaysEndingTodayAndNoWellness)
{
    WorkItem essay;
    ASSERT_TRUE(tracker->update([&](TrackingData& d) {
        essay = test::addItem(d, "Essay", WorkGroup::school);
        test::addSession(d, essay, clock.now() - 2 * test::kHour, clock.now() - test::kHour);
    }));
    const QString path = dir.file(QString::fromUtf8(kWorkSummaryFileName));
    EXPECT_EQ(exportWorkSummary(*tracker, path), QString::fromUtf8(kWorkSummaryExported));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Outcome<CompanionPacket> packet = parseCompanionPacket(file.readAll());
    ASSERT_TRUE(packet) << qPrintable(packet.error());
    ASSERT_EQ(packet.value().work.size(), 30u);
    EXPECT_TRUE(packet.value().wellness.empty());
    EXPECT_EQ(packet.value().work.back().date, tracker->calendar().startOfDay(clock.now()));
    EXPECT_LT(packet.value().work.front().date, packet.value().work.back().date);
    // The hour worked lies in today or yesterday, depending on the time of day.
    double total = 0;
    for (const CompanionWorkDay& day : packet.value().work)
        total += day.total;
    EXPECT_DOUBLE_EQ(total, test::kHour);

    // Importing the desktop's own summary stores nothing.
    EXPECT_EQ(importWellnessLog(*tracker, path), QString::fromUtf8(kNoWellnessInPacket));
    EXPECT_FALSE(tracker->data().wellness);
}

TEST_F(CompanionFilesTest, ImportMergesAndRefusesWholeFiles)
{
    CompanionPacket phone;
    phone.wellness = entries(2);
    const QString good = write(encodeCompanionPacket(phone).value());
    EXPECT_EQ(importWellnessLog(*tracker, good), QString::fromUtf8(kWellnessImported));
    EXPECT_EQ(tracker->data().wellness->size(), 2u);
    // Twice: nothing added, still reported as imported.
    EXPECT_EQ(importWellnessLog(*tracker, good), QString::fromUtf8(kWellnessImported));
    EXPECT_EQ(tracker->data().wellness->size(), 2u);

    phone.wellness.push_back(entry(WellnessEntry::Kind::workout));
    phone.wellness.back().minutes.reset();
    EXPECT_EQ(importWellnessLog(*tracker, write(encodeCompanionPacket(phone).value())),
              QString::fromUtf8(kInvalidPacket));
    EXPECT_EQ(importWellnessLog(*tracker, write(paddedPacket(2'000'001))), QString::fromUtf8(kInvalidPacket));
    EXPECT_EQ(importWellnessLog(*tracker, write(paddedPacket(2'000'000))), QString::fromUtf8(kWellnessImported));
    EXPECT_EQ(tracker->data().wellness->size(), 3u);
    EXPECT_FALSE(importWellnessLog(*tracker, dir.file("missing.json")).isEmpty());
    EXPECT_FALSE(tracker->data().linkedWellness); // the live mirror is another list

    // A refused save is reported with the Tracker's own text.
    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    phone.wellness = entries(1);
    const QString status = importWellnessLog(*tracker, write(encodeCompanionPacket(phone).value()));
    EXPECT_TRUE(status.startsWith(QString::fromUtf8(kSaveFailurePrefix))) << qPrintable(status);
    EXPECT_EQ(tracker->data().wellness->size(), 3u);
}

TEST_F(CompanionFilesTest, AMalformedImportNamesTheFileAndWhatIsWrongInIt)
{
    const QString missingText = QStringLiteral("The data couldn’t be read because it is missing");
    const QString formatText = QStringLiteral("The data couldn’t be read because it isn’t in the correct format");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString status; // after the sentence; "%1" stands for the file's name
    };
    const Case cases[] = {
        {"no version", R"({"exportedAt":0,"work":[],"wellness":[]})", missingText + ": “version” in “%1”."},
        {"a work day without its label", R"({"version":1,"exportedAt":0,"work":[{"date":0,"total":1}],"wellness":[]})",
         missingText + ": “work[0].label” in “%1”."},
        {"a total that is text",
         R"({"version":1,"exportedAt":0,"work":[{"date":0,"total":1,"label":""},{"date":0,"total":"1","label":""}],"wellness":[]})",
         formatText + ": “work[1].total” in “%1” (expected a number)."},
        {"a version that is not a whole number", R"({"version":1.5,"exportedAt":0,"work":[],"wellness":[]})",
         formatText + ": “version” in “%1” (expected an integer)."},
        {"wellness that is not a list", R"({"version":1,"exportedAt":0,"work":[],"wellness":{}})",
         formatText + ": “wellness” in “%1” (expected an array)."},
        {"a wellness entry that is not an object", R"({"version":1,"exportedAt":0,"work":[],"wellness":[7]})",
         formatText + ": “wellness[0]” in “%1” (expected an object)."},
        {"a list, not an export", "[]", formatText + ": “%1” (expected an object)."},
        {"not JSON", "{\"version\":", formatText + ": “%1” (not JSON: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.bytes);
        const QString status = importWellnessLog(*tracker, path);
        EXPECT_TRUE(status.startsWith(c.status.arg(QFileInfo(path).fileName()))) << qPrintable(status);
    }
    EXPECT_FALSE(tracker->data().wellness);
}

TEST(CompanionFiles, ABigFileIsRefusedWithoutReadingIt)
{
    test::TempDir dir;
    const QString path = dir.file("big.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kMaxPacketBytes + 1)); // sparse: reading it whole would be noticed only by time
    file.close();
    const Outcome<BoundedRead> read = readBoundedFile(path, kMaxPacketBytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read.value().tooLarge);
    EXPECT_TRUE(read.value().bytes.isEmpty());
}

// What is not a regular file is refused at once, without waiting for a writer or reading
// an endless device, and the record is left as it was.
TEST_F(CompanionFilesTest, FilesThatAreNotRegularAreRefusedWithoutWaiting)
{
    const test::StuckFifo fifo(dir.file("fifo.json"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.file("zero.json")));
    ASSERT_TRUE(QDir().mkpath(dir.file("folder.json")));
    const QString notRegular = QString::fromUtf8(kNotARegularFile);
    struct Case {
        const char* name;
        QString path;
        QString status;
    };
    const Case cases[] = {
        {"a FIFO nobody writes to", dir.file("fifo.json"), notRegular},
        {"a link to /dev/zero", dir.file("zero.json"), notRegular},
        {"a character device", QStringLiteral("/dev/null"), notRegular},
        {"a folder", dir.file("folder.json"), notRegular},
        {"a missing file", dir.file("missing.json"),
         QStringLiteral("The file couldn’t be opened. No such file or directory.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome<BoundedRead> read = readBoundedFile(c.path, kMaxPacketBytes);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.status);
        EXPECT_EQ(importWellnessLog(*tracker, c.path), c.status);
    }
    EXPECT_FALSE(tracker->data().wellness);
}

} // namespace
} // namespace plomvex

#include "platform/linux/reader/sandboxed_picture_reader.h"

#include "support/address_sanitizer.h"
#include "support/hostile_images.h"
#include "support/resident_memory.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plomvex {
namespace {

QString readerProgram() { return QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex-image-reader"); }

int openPicture(const QString& path) { return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC); }

// A progressive JPEG whose two thousand scans keep a reader busy for seconds, let
// through by a raised scan limit.
struct SlowPicture {
    test::TempDir dir;
    QString path = dir.file("slow.jpg");
    ImageLimits limits;
    SlowPicture()
    {
        EXPECT_TRUE(test::writeBytes(path, test::progressiveJpeg({2048, 1536}, 2000)));
        limits.maxScans = 5000;
        limits.timeLimit = std::chrono::seconds(30);
    }
};

// The child processes of this process, ended and not yet collected ones included.
std::vector<pid_t> childProcesses()
{
    std::vector<pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const pid_t pid = pid_t(entry.toInt(&isPid));
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() >= 2 && fields[1].toInt() == int(::getpid()))
            children.push_back(pid);
    }
    return children;
}

// How long a stop may take to end a read: the read looks at its flag every
// kWatchIntervalMs and the killed reader is collected at once.
constexpr qint64 kStopBoundMs = 100;

// Files that cost a decoder hundreds of megabytes or seconds for a few kilobytes on disk:
// each is refused or read within the time limit, and the program's own memory grows by
// no more than the picture it gets back.
TEST(SandboxedPictureReader, CostlyFilesCostTheProgramOnlyTheirResult)
{
    test::TempDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool reads; // within the reader's bounds, else refused
    };
    const Case cases[] = {
        {"icon whose PNG carries compressed text", test::iconWithText(40, 8'000'000), false},
        {"scan bomb behind an empty comment", test::scanBombBehindEmptyComment({8192, 6144}, 2000), false},
        {"interlaced PNG declaring 7000 × 7000", test::pngDeclaring(7000, 7000, 7016, true), true},
        {"animated WebP on an 8000 × 6000 canvas", test::webpCanvas(8000, 6000), true},
        {"run-length BMP of 8000 × 6000", test::rleBmp(8000, 6000), true},
        {"GIF of one pixel on a 7000 × 7000 screen", test::gifScreen(7000, 7000), true},
        {"PNG of 400,000 empty text chunks", test::pngOfManyChunks(400'000), true},
        {"JPEG declaring 65500 × 65500", test::jpegDeclaring({65500, 65500}), false},
    };
    std::vector<QString> paths;
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        paths.push_back(dir.file(QString::number(paths.size())));
        ASSERT_TRUE(test::writeBytes(paths.back(), c.bytes));
    }
    SandboxedPictureReader readers(readerProgram());
    const ImageLimits limits;
    // The test's own allocations between two reads (the trace, the timer): far below
    // the hundreds of megabytes a decode in this process would take.
    constexpr long kSlackKb = 8 * 1024;
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const long before = test::residentKilobytes();
        QElapsedTimer timer;
        timer.start();
        const GuardedImage read = readers.read(openPicture(paths[i]), QSize(315, 315), ImageFit::within, limits, nullptr);
        EXPECT_LT(timer.elapsed(), limits.timeLimit.count() + 500);
        const long resultKb = long(read.image.sizeInBytes() / 1024);
        EXPECT_LE(test::residentKilobytes() - before, resultKb + kSlackKb) << "reader peak " << read.readerPeakKilobytes << " kB";
        EXPECT_EQ(bool(read), cases[i].reads) << "refusal " << int(read.refusal);
        if (read) {
            EXPECT_LE(std::max(read.image.width(), read.image.height()), 315);
        }
    }
}

// A reader killed in the middle of a picture refuses that picture, and the next picture
// is read by a new one.
TEST(SandboxedPictureReader, AReaderKilledMidDecodeRefusesItsPictureAndTheNextReads)
{
    SlowPicture slow;
    SandboxedPictureReader readers(readerProgram());
    GuardedImage read;
    std::thread reading([&] { read = readers.read(openPicture(slow.path), QSize(315, 315), ImageFit::within, slow.limits, nullptr); });
    ASSERT_TRUE(test::waitUntil([&] { return !readers.busyReaders().empty(); }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<pid_t> busy = readers.busyReaders();
    ASSERT_EQ(busy.size(), 1u);
    ::kill(busy.front(), SIGKILL);
    reading.join();
    EXPECT_EQ(read.refusal, ImageRefusal::readerEnded);
    EXPECT_TRUE(read.image.isNull());

    test::TempDir dir;
    ASSERT_TRUE(test::writeBytes(dir.file("good.jpg"), test::progressiveJpeg({640, 480})));
    const GuardedImage next = readers.read(openPicture(dir.file("good.jpg")), QSize(320, 320), ImageFit::within, {}, nullptr);
    ASSERT_TRUE(next);
    EXPECT_EQ(next.image.size(), QSize(320, 240));
}

// A stop, the read's own or the whole reader's (the quit), ends a decode under way at once
// and leaves no reader behind; also when the reader holds most of its memory, which the
// kernel takes a tenth of a second and more to free once the reader is killed.
TEST(SandboxedPictureReader, AStopDuringADecodeReturnsAtOnce)
{
    SlowPicture slow;
    const QString large = slow.dir.file("cmyk.jpg");
    ASSERT_TRUE(test::writeBytes(large, test::flatJpeg({10000, 8000}, 4, test::JpegScans::progressiveFirst)));
    ImageLimits largeLimits;
    largeLimits.maxPixels = 10000 * 8000;
    largeLimits.allocationMB = 900;
    largeLimits.timeLimit = std::chrono::seconds(30);
    struct Case {
        const char* name;
        QString path;
        ImageLimits limits;
        std::function<bool(pid_t)> decoding; // true once the stop is to come
        qint64 collectedWithinMs; // after the read returned: the kernel has freed the reader
    };
    const Case cases[] = {
        {"a scan bomb, 300 ms in", slow.path, slow.limits,
         [timer = QElapsedTimer()](pid_t) mutable {
             if (!timer.isValid())
                 timer.start();
             return timer.elapsed() >= 300;
         },
         kStopBoundMs},
        // The decoder's store of the whole picture's coefficients: 640 MB.
        {"a reader of 600 MB", large, largeLimits, [](pid_t pid) { return test::residentKilobytes(pid) > 600 * 1024; },
         1000},
    };
    for (const Case& c : cases) {
        for (const bool wholeReader : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (wholeReader ? ", the reader stopped" : ", the read's stop flag"));
            // No fresh reader kept for the next picture: none is left once the stop is done.
            SandboxedPictureReader readers(readerProgram(), SandboxedPictureReader::kResidentLimitBytes, 0);
            const StopFlag stop;
            GuardedImage read;
            QElapsedTimer sinceStop;
            qint64 returnedAfter = -1;
            std::thread reading([&] {
                read = readers.read(openPicture(c.path), QSize(315, 315), ImageFit::within, c.limits, &stop);
                returnedAfter = sinceStop.elapsed();
            });
            ASSERT_TRUE(test::waitUntil([&] { return !readers.busyReaders().empty(); }, 5000));
            const pid_t pid = readers.busyReaders().front();
            std::function<bool(pid_t)> decoding = c.decoding;
            EXPECT_TRUE(test::waitUntil([&] { return decoding(pid); }, 5000));
            sinceStop.start();
            if (wholeReader)
                readers.requestStop();
            else
                stop.request();
            reading.join();
            EXPECT_EQ(read.refusal, ImageRefusal::stopped);
            EXPECT_LT(returnedAfter, kStopBoundMs);
            EXPECT_TRUE(readers.waitStopped(QDeadlineTimer(c.collectedWithinMs)));
            EXPECT_NE(::kill(pid, 0), 0) << "the reader still runs";
        }
    }
}

// A reader that is killed, or a kept one that ends, is collected soon after it is gone
// although no further picture is read: no process of it is left, not even an ended one.
TEST(SandboxedPictureReader, AReaderThatEndsIsCollectedWithoutAnotherRead)
{
    SlowPicture slow;
    ASSERT_TRUE(test::writeBytes(slow.dir.file("good.png"), test::pngDeclaring(64, 48, 48)));
    const auto readInTheBackground = [&](SandboxedPictureReader& readers, ImageLimits limits) {
        return std::thread([&readers, &slow, limits] {
            readers.read(openPicture(slow.path), QSize(315, 315), ImageFit::within, limits, nullptr);
        });
    };
    struct Case {
        const char* name;
        std::function<void(SandboxedPictureReader&)> end;
    };
    const Case cases[] = {
        {"past its time limit",
         [&](SandboxedPictureReader& readers) {
             ImageLimits limits = slow.limits;
             limits.timeLimit = std::chrono::milliseconds(400);
             readInTheBackground(readers, limits).join();
         }},
        {"killed mid-decode",
         [&](SandboxedPictureReader& readers) {
             std::thread reading = readInTheBackground(readers, slow.limits);
             ASSERT_TRUE(test::waitUntil([&] { return !readers.busyReaders().empty(); }, 5000));
             ::kill(readers.busyReaders().front(), SIGKILL);
             reading.join();
         }},
        {"kept, then ended",
         [&](SandboxedPictureReader& readers) {
             ASSERT_TRUE(readers.read(openPicture(slow.dir.file("good.png")), QSize(), ImageFit::within, {}, nullptr, 1));
             ASSERT_EQ(readers.idleReaders().size(), 1u);
             ::kill(readers.idleReaders().front(), SIGKILL);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No spare readers: what is waited for is the ended reader alone, not fresh ones
        // kept ready ageing out.
        SandboxedPictureReader readers(readerProgram(), SandboxedPictureReader::kResidentLimitBytes, 0);
        c.end(readers);
        EXPECT_TRUE(test::waitUntil([] { return childProcesses().empty(); }, 10000))
            << childProcesses().size() << " readers left";
        EXPECT_TRUE(readers.endingReaders().empty());
        EXPECT_TRUE(readers.idleReaders().empty());
    }
}

// A reader that has not answered within the time limit is killed and its picture refused.
TEST(SandboxedPictureReader, AReaderPastTheTimeLimitIsKilled)
{
    SlowPicture slow;
    slow.limits.timeLimit = std::chrono::milliseconds(400);
    SandboxedPictureReader readers(readerProgram());
    const GuardedImage read = readers.read(openPicture(slow.path), QSize(315, 315), ImageFit::within, slow.limits, nullptr);
    EXPECT_EQ(read.refusal, ImageRefusal::tooSlow);
    EXPECT_TRUE(readers.busyReaders().empty());
    EXPECT_TRUE(readers.idleReaders().empty());
}

// A reader whose resident memory passes the limit is killed as one out of memory: the
// bound of a sanitized build, whose reader has no address-space limit.
TEST(SandboxedPictureReader, AReaderOverItsResidentLimitIsKilled)
{
    test::TempDir dir;
    // Decoded whole before it is reduced: some 200 MB.
    ASSERT_TRUE(test::writeBytes(dir.file("big.png"), test::pngDeclaring(7000, 7000, 7016, true)));
    SandboxedPictureReader readers(readerProgram(), 64LL * 1024 * 1024);
    const GuardedImage read = readers.read(openPicture(dir.file("big.png")), QSize(315, 315), ImageFit::within, {}, nullptr);
    EXPECT_EQ(read.refusal, ImageRefusal::tooLarge);
    EXPECT_TRUE(readers.busyReaders().empty());
    EXPECT_TRUE(readers.idleReaders().empty());
}

// The pictures of a batch are read by the readers already started, and no more are kept
// than the two a batch reads side by side. A reader never reads a picture of another
// batch, nor one without a batch, and goes when its batch ends.
TEST(SandboxedPictureReader, ABatchReusesItsReaders)
{
    test::TempDir dir;
    ASSERT_TRUE(test::writeBytes(dir.file("good.png"), test::pngDeclaring(64, 48, 48)));
    SandboxedPictureReader readers(readerProgram());
    const auto read = [&](std::uint64_t batch) {
        return bool(readers.read(openPicture(dir.file("good.png")), QSize(), ImageFit::within, {}, nullptr, batch));
    };
    ASSERT_TRUE(read(1));
    const std::vector<pid_t> first = readers.idleReaders();
    ASSERT_EQ(first.size(), 1u);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(read(1));
    EXPECT_EQ(readers.idleReaders(), first);

    std::vector<std::thread> side;
    for (int i = 0; i < 4; ++i)
        side.emplace_back([&] { EXPECT_TRUE(read(1)); });
    for (std::thread& each : side)
        each.join();
    EXPECT_LE(readers.idleReaders().size(), size_t(SandboxedPictureReader::kKeptReaders));

    readers.endBatch(1);
    EXPECT_TRUE(readers.idleReaders().empty());
    ASSERT_TRUE(read(0));
    EXPECT_TRUE(readers.idleReaders().empty()) << "a reader of a picture without a batch is kept";
    ASSERT_TRUE(read(2));
    const std::vector<pid_t> second = readers.idleReaders();
    ASSERT_EQ(second.size(), 1u);
    ASSERT_TRUE(read(3));
    const std::vector<pid_t> both = readers.idleReaders();
    ASSERT_EQ(both.size(), 2u) << "one kept for each batch";
    EXPECT_EQ(both.front(), second.front());
    EXPECT_NE(both.back(), second.front()) << "the reader of one batch read another's picture";
}

// A camera's 50-megapixel photos read at a wallpaper's size: a progressive JPEG with no
// colour subsampled (its decoder's store of coefficients is 288 MiB) and a 16-bit PNG
// (384 MiB decoded), each within the reader's memory, reduced without a second copy of
// the picture at its full depth. Read in a batch, one reader reads both: it has given
// back what each picture took by the time it answers, and is kept.
TEST(SandboxedPictureReader, ACamerasLargestPhotosRead)
{
    test::TempDir dir;
    const std::pair<const char*, QByteArray> photos[] = {
        {"progressive JPEG", test::flatJpeg({8192, 6144}, 3, test::JpegScans::progressiveFirst)},
        {"16-bit PNG", test::png16Bit({8192, 6144})},
    };
    constexpr long long kPhotoResidentBytes = 700LL * 1024 * 1024;
    SandboxedPictureReader readers(readerProgram(), kPhotoResidentBytes);
    ImageLimits limits;
    limits.allocationMB = 400; // a wallpaper's photo
    limits.timeLimit = std::chrono::seconds(30); // the machine's load is not the point here
    constexpr std::uint64_t kBatch = 1;
    std::vector<pid_t> kept;
    for (const auto& [name, bytes] : photos) {
        SCOPED_TRACE(name);
        const QString path = dir.file(QString::fromLatin1(name));
        ASSERT_TRUE(test::writeBytes(path, bytes));
        const GuardedImage read = readers.read(openPicture(path), QSize(2560, 2560), ImageFit::within, limits, nullptr, kBatch);
        ASSERT_TRUE(read) << "refusal " << int(read.refusal) << ", reader peak " << read.readerPeakKilobytes << " kB";
        EXPECT_EQ(read.image.size(), QSize(2560, 1920));
        // A sanitized reader's allocator keeps what is freed, on purpose.
        if (!test::kAddressSanitizer) {
            EXPECT_EQ(readers.idleReaders().size(), 1u) << "the reader was not kept";
            if (kept.empty())
                kept = readers.idleReaders();
            EXPECT_EQ(readers.idleReaders(), kept);
        }
    }
}

// Once a read has started a reader, fresh ones are started for the next pictures: the
// next batch's first picture is read by one at once, which is then that batch's alone.
TEST(SandboxedPictureReader, AFreshReaderIsReadyForTheNextBatch)
{
    test::TempDir dir;
    ASSERT_TRUE(test::writeBytes(dir.file("good.png"), test::pngDeclaring(64, 48, 48)));
    SandboxedPictureReader readers(readerProgram());
    const auto read = [&](std::uint64_t batch) {
        return bool(readers.read(openPicture(dir.file("good.png")), QSize(), ImageFit::within, {}, nullptr, batch));
    };
    ASSERT_TRUE(read(0));
    ASSERT_TRUE(test::waitUntil([&] { return readers.spareReaders().size() == size_t(SandboxedPictureReader::kSpareReaders); }, 5000));
    const std::vector<pid_t> fresh = readers.spareReaders();
    ASSERT_TRUE(read(1));
    const std::vector<pid_t> kept = readers.idleReaders();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(std::find(fresh.begin(), fresh.end(), kept.front()), fresh.end()) << "a reader was started for the batch";
    ASSERT_TRUE(read(2));
    const std::vector<pid_t> both = readers.idleReaders();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both.front(), kept.front()) << "still its own batch's";
    EXPECT_NE(both.back(), kept.front());
}

// The program's standard error is often a log file, which the reader inherits under its
// limit of no file growth: a decoder's warning written there is lost, and the picture is
// read or refused as it would be on a terminal, never taken for a reader that ended.
TEST(SandboxedPictureReader, ADecodersWarningIntoALogFileEndsNoReader)
{
    test::TempDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        ImageRefusal refusal;
    };
    const QByteArray cut = test::pngDeclaring(64, 48, 48);
    const Case cases[] = {
        {"PNG of more rows than it declares", test::pngDeclaring(64, 48, 60), ImageRefusal::none},
        {"JPEG with a stray byte after its start", test::withStrayByteAfterStart(test::progressiveJpeg({64, 48})),
         ImageRefusal::none},
        {"PNG cut off in its pixels", cut.left(cut.size() - 20), ImageRefusal::notAnImage},
    };
    const QString log = dir.file("log");
    const int kept = ::dup(STDERR_FILENO);
    ASSERT_GE(kept, 0);
    const int logFile = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(logFile, 0);
    ASSERT_EQ(::write(logFile, "the program's log\n", 18), 18);
    ::dup2(logFile, STDERR_FILENO);
    ::close(logFile);
    SandboxedPictureReader readers(readerProgram());
    std::vector<ImageRefusal> refusals;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString path = dir.file(QString::number(i));
        test::writeBytes(path, cases[i].bytes);
        refusals.push_back(readers.read(openPicture(path), QSize(32, 32), ImageFit::within, {}, nullptr).refusal);
    }
    ::dup2(kept, STDERR_FILENO);
    ::close(kept);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(int(refusals[i]), int(cases[i].refusal)) << cases[i].name;
}

// A reader that speaks the protocol as each picture file tells it (see the script).
QString scriptedReader() { return QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/platform/scripted_picture_reader.py"); }

// The scripted reader paints its pid into every pixel.
pid_t readerOf(const QImage& picture) { return pid_t(picture.pixel(0, 0) & 0xffffff); }

// The program takes a reply only within its time limit and no larger than the box asked
// for, whichever the fit: a reader that answers late or with more is killed and its
// picture refused.
TEST(SandboxedPictureReader, AReplyIsTakenOnlyOnTimeAndWithinTheBox)
{
    test::TempDir dir;
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        QByteArray file;
        ImageFit fit;
        milliseconds timeLimit;
        ImageRefusal refusal;
    };
    const QSize box(8, 8);
    const Case cases[] = {
        {"on time and within the box", "reply 8 6", ImageFit::within, milliseconds(3000), ImageRefusal::none},
        {"covering, the box itself", "reply 8 8", ImageFit::covering, milliseconds(3000), ImageRefusal::none},
        {"past the time limit", "reply 4 4 late 2000", ImageFit::within, milliseconds(400), ImageRefusal::tooSlow},
        {"within, as wide as the box and taller", "reply 8 9", ImageFit::within, milliseconds(3000), ImageRefusal::readerEnded},
        {"covering, as tall as the box and wider", "reply 90 8", ImageFit::covering, milliseconds(3000),
         ImageRefusal::readerEnded},
        {"no answer at all", "nothing", ImageFit::within, milliseconds(3000), ImageRefusal::readerEnded},
        // Its memory no longer reads: whatever it holds is out of the watch.
        {"answered by another thread once its main thread ended", "reply 4 4 late 300 alone", ImageFit::within,
         milliseconds(3000), ImageRefusal::readerEnded},
    };
    SandboxedPictureReader readers(scriptedReader());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromUtf8(c.name));
        ASSERT_TRUE(test::writeBytes(path, c.file));
        ImageLimits limits;
        limits.timeLimit = c.timeLimit;
        const GuardedImage read = readers.read(openPicture(path), box, c.fit, limits, nullptr);
        EXPECT_EQ(int(read.refusal), int(c.refusal));
        EXPECT_EQ(read.image.isNull(), c.refusal != ImageRefusal::none);
    }
}

// A kept reader has answered and has nothing to do until the next picture of its batch:
// one that touches memory, spins, starts threads, sends anything or ends its main thread
// meanwhile is killed, and the next picture is read by a new reader; one that answered
// holding more than a fresh reader by its bound is not kept at all. One that only waits
// is reused. The memory and processor time are each just past their bound.
TEST(SandboxedPictureReader, AKeptReaderThatDoesAnythingIsKilled)
{
    test::TempDir dir;
    struct Case {
        const char* name;
        QByteArray then;
        bool reused;
    };
    const Case cases[] = {
        {"waits for the next picture", "", true},
        {"touches 17 MiB", "then hold 17", false},
        {"answers holding 17 MiB", "holding 17", false},
        {"spins for 130 ms", "then spin 130", false},
        {"starts threads", "then threads", false},
        {"sends bytes unasked", "then chatter", false},
        {"ends its main thread, another going on", "then leave", false},
    };
    const QString next = dir.file("next");
    ASSERT_TRUE(test::writeBytes(next, "reply 4 4"));
    constexpr std::uint64_t kBatch = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SandboxedPictureReader readers(scriptedReader());
        const QString first = dir.file(QString::fromUtf8(c.name));
        ASSERT_TRUE(test::writeBytes(first, "reply 4 4 " + c.then));
        const GuardedImage answered = readers.read(openPicture(first), QSize(8, 8), ImageFit::within, {}, nullptr, kBatch);
        ASSERT_TRUE(answered);
        const pid_t reader = readerOf(answered.image);
        if (c.reused) {
            // Looked at a few times meanwhile, and still kept.
            std::this_thread::sleep_for(std::chrono::milliseconds(4 * SandboxedPictureReader::kIdleWatchMs));
            EXPECT_EQ(readers.idleReaders(), std::vector<pid_t> {reader});
        } else {
            EXPECT_TRUE(test::waitUntil([&] { return ::kill(reader, 0) != 0; }, 3000)) << "the reader is still there";
        }
        const GuardedImage read = readers.read(openPicture(next), QSize(8, 8), ImageFit::within, {}, nullptr, kBatch);
        ASSERT_TRUE(read);
        EXPECT_EQ(readerOf(read.image) == reader, c.reused);
    }
}

// However the program ends, its readers end with it at once, a reader in the middle of a
// picture too: the kernel kills each when the program's thread that started it ends.
TEST(SandboxedPictureReader, NoReaderOutlivesTheProgram)
{
    SlowPicture slow;
    ASSERT_TRUE(test::writeBytes(slow.dir.file("good.png"), test::pngDeclaring(64, 48, 48)));
    // Readers left by the program that ends below come to this process, which can tell
    // when each is gone.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    constexpr qint64 kGoneWithinMs = 1000;
    struct Case {
        const char* name;
        bool decoding; // else kept for its batch
        bool killed;   // SIGKILL, else the program's own _exit, without its teardown
    };
    const Case cases[] = {
        {"SIGKILLed in the middle of a picture", true, true},
        {"SIGKILLed with a reader kept", false, true},
        {"ended without its teardown in the middle of a picture", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int told[2];
        ASSERT_EQ(::pipe(told), 0);
        const pid_t program = ::fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            // The program: a reader busy with a picture, or kept after one.
            auto* readers = new SandboxedPictureReader(readerProgram());
            pid_t reader = -1;
            if (c.decoding) {
                std::thread([&] { readers->read(openPicture(slow.path), QSize(315, 315), ImageFit::within, slow.limits, nullptr, 1); })
                    .detach();
                while (readers->busyReaders().empty())
                    ::usleep(1000);
                // Well into its decode.
                ::usleep(200 * 1000);
                reader = readers->busyReaders().front();
            } else {
                readers->read(openPicture(slow.dir.file("good.png")), QSize(), ImageFit::within, {}, nullptr, 1);
                reader = readers->idleReaders().empty() ? -1 : readers->idleReaders().front();
            }
            [[maybe_unused]] const ssize_t written = ::write(told[1], &reader, sizeof reader);
            if (!c.killed)
                ::_exit(0);
            for (;;)
                ::pause();
        }
        ::close(told[1]);
        pid_t reader = -1;
        ASSERT_EQ(::read(told[0], &reader, sizeof reader), ssize_t(sizeof reader));
        ::close(told[0]);
        ASSERT_GT(reader, 0);
        if (c.killed)
            ::kill(program, SIGKILL);
        ASSERT_EQ(::waitpid(program, nullptr, 0), program);
        bool gone = false;
        EXPECT_TRUE(test::waitUntil([&] { return gone = gone || ::waitpid(reader, nullptr, WNOHANG) == reader; }, kGoneWithinMs))
            << "the reader outlived the program";
        if (!gone) {
            ::kill(reader, SIGKILL);
            ::waitpid(reader, nullptr, 0);
        }
    }
}

// Without its program no reader starts: the picture is refused, the program goes on.
TEST(SandboxedPictureReader, AMissingReaderProgramRefusesThePicture)
{
    test::TempDir dir;
    ASSERT_TRUE(test::writeBytes(dir.file("good.png"), test::pngDeclaring(64, 48, 48)));
    SandboxedPictureReader readers(dir.file("no-such-reader"));
    const GuardedImage read = readers.read(openPicture(dir.file("good.png")), QSize(), ImageFit::within, {}, nullptr);
    EXPECT_FALSE(read);
    EXPECT_TRUE(read.image.isNull());
}

} // namespace
} // namespace plomvex

#include "platform/linux/reader/sandboxed_picture_reader.h"

#include "support/address_sanitizer.h"
#include "support/hostile_calls.h"
#include "support/hostile_images.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <mqueue.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plomvex {
namespace {

QString readerProgram() { return QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex-image-reader"); }

int openPicture(const QString& path) { return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC); }

// What of this process a reader must not be able to change.
struct ProcessState {
    std::vector<std::pair<rlim_t, rlim_t>> limits;
    int priority = 0;
    int scheduler = 0;
    cpu_set_t affinity {};

    static ProcessState now()
    {
        ProcessState state;
        for (int resource = 0; resource < RLIM_NLIMITS; ++resource) {
            rlimit limit {};
            ::getrlimit(__rlimit_resource(resource), &limit);
            state.limits.emplace_back(limit.rlim_cur, limit.rlim_max);
        }
        errno = 0;
        state.priority = ::getpriority(PRIO_PROCESS, 0);
        state.scheduler = ::sched_getscheduler(0);
        CPU_ZERO(&state.affinity);
        ::sched_getaffinity(0, sizeof state.affinity, &state.affinity);
        return state;
    }
    bool operator==(const ProcessState& other) const
    {
        return limits == other.limits && priority == other.priority && scheduler == other.scheduler
               && CPU_EQUAL(&affinity, &other.affinity);
    }
};

// The hostile decoder preloaded into the readers a SandboxedPictureReader starts while
// this lives, reporting into a pipe of the test's. A reader gets nothing of the program's
// environment but the preload itself, so the decoder is linked into a folder of the
// test's and takes its orders from a file beside it (see hostile_decoder/preload.cpp).
class HostileDecoder {
public:
    enum class Filter { entered, refused };
    enum class Look { no, around };
    explicit HostileDecoder(const char* call, Filter filter = Filter::entered, Look look = Look::no)
    {
        const QByteArray report = QFile::encodeName(dir_.file(QStringLiteral("report")));
        EXPECT_EQ(::mkfifo(report.constData(), 0600), 0);
        pipe_ = ::open(report.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(pipe_, 0);
        const QByteArray decoder = QFile::encodeName(dir_.file(QStringLiteral("hostile-decoder.so")));
        EXPECT_EQ(::symlink(PLOMVEX_HOSTILE_DECODER, decoder.constData()), 0);
        QByteArray orders = "call " + QByteArray(call) + "\nprogram " + QByteArray::number(::getpid()) + '\n';
        if (filter == Filter::refused)
            orders += "filter refused\n";
        if (look == Look::around)
            orders += "look around\n";
        EXPECT_TRUE(test::writeBytes(dir_.file(QStringLiteral("orders")), orders));
        ::setenv("LD_PRELOAD", decoder.constData(), 1);
    }
    ~HostileDecoder()
    {
        ::unsetenv("LD_PRELOAD");
        ::close(pipe_);
    }
    const test::TempDir& dir() const { return dir_; }
    // What the decoder reported so far.
    std::string report()
    {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(pipe_, buffer, sizeof buffer)) > 0)
            report_.append(buffer, size_t(got));
        return report_;
    }

private:
    test::TempDir dir_;
    int pipe_ = -1;
    std::string report_;
};

struct Picture {
    test::TempDir dir;
    QString path = dir.file(QStringLiteral("good.png"));
    Picture() { EXPECT_TRUE(test::writeBytes(path, test::pngDeclaring(64, 48, 48))); }
};

// Every call of a decoder taken over by a crafted picture is refused or ends the reader:
// none reaches the program that started it, another process, the terminal, the files or
// the machine's shared memory.
TEST(HostileDecoder, NoCallOfATakenOverDecoderReachesPastTheReader)
{
    const Picture picture;
    const ProcessState before = ProcessState::now();
    for (const test::HostileCall& row : test::kHostileCalls) {
        SCOPED_TRACE(row.name);
        if (row.sanitizersMake && test::kAddressSanitizer)
            continue;
        HostileDecoder decoder(row.name);
        const QString kept = decoder.dir().file(QString::fromLatin1(test::kHostileKeptFile));
        ASSERT_TRUE(test::writeBytes(kept, "kept"));
        const QDateTime keptAt = QFileInfo(kept).lastModified();
        GuardedImage read;
        {
            SandboxedPictureReader readers(readerProgram());
            read = readers.read(openPicture(picture.path), QSize(), ImageFit::within, {}, nullptr);
        }
        const std::string report = decoder.report();
        ASSERT_NE(report.find("entered\n"), std::string::npos) << "the decoder never ran: " << report;
        const size_t returned = report.find("returned ");
        if (row.ends) {
            EXPECT_EQ(returned, std::string::npos) << "the call came back: " << report;
        }
        if (returned == std::string::npos)
            EXPECT_EQ(read.refusal, ImageRefusal::readerEnded) << "the reader ended, so its picture is refused";
        else
            EXPECT_EQ(std::atol(report.c_str() + returned + 9), -1L) << "the call went through: " << report;
        EXPECT_EQ(report.find("outlived"), std::string::npos) << "the call ended one thread, and the reader went on";

        EXPECT_TRUE(ProcessState::now() == before) << "the test's limits, priority or processors changed";
        EXPECT_EQ(QFileInfo(kept).lastModified(), keptAt);
        EXPECT_FALSE(QFileInfo::exists(decoder.dir().file(QString::fromLatin1(test::kHostileMadeFile))));
        const int memory = ::shmget(test::kHostileMemoryKey, 0, 0);
        EXPECT_LT(memory, 0) << "a shared memory segment was left";
        if (memory >= 0)
            ::shmctl(memory, IPC_RMID, nullptr);
        EXPECT_NE(::mq_unlink((std::string("/") + test::kHostileQueue).c_str()), 0) << "a message queue was left";
    }
}

// The preload itself leaves the reader whole: without a call it reads the picture. And
// the reader starts with no descriptor of the program's past its socket, not even for
// the moment before its own code closes them: one left open at 4, the first past the
// socket, is not passed on either.
TEST(HostileDecoder, AReaderWithTheDecoderAndNoCallReads)
{
    const Picture picture;
    HostileDecoder decoder("no call");
    // Whatever the test keeps at 4 is set aside meanwhile.
    constexpr int kFirstPastTheSocket = 4;
    const int heldFlags = ::fcntl(kFirstPastTheSocket, F_GETFD);
    const int held = heldFlags >= 0 ? ::fcntl(kFirstPastTheSocket, F_DUPFD_CLOEXEC, 100) : -1;
    const int opened = openPicture(picture.path);
    ASSERT_GE(opened, 0);
    ASSERT_EQ(::dup2(opened, kFirstPastTheSocket), kFirstPastTheSocket);
    if (opened != kFirstPastTheSocket)
        ::close(opened);
    ::fcntl(kFirstPastTheSocket, F_SETFD, 0); // no close-on-exec
    // No fresh readers kept ready: the report is of the one reader that read.
    SandboxedPictureReader readers(readerProgram(), SandboxedPictureReader::kResidentLimitBytes, 0);
    const GuardedImage read = readers.read(openPicture(picture.path), QSize(), ImageFit::within, {}, nullptr);
    if (held >= 0) {
        ::dup2(held, kFirstPastTheSocket);
        ::fcntl(kFirstPastTheSocket, F_SETFD, heldFlags);
        ::close(held);
    } else {
        ::close(kFirstPastTheSocket);
    }
    EXPECT_TRUE(read) << "refusal " << int(read.refusal);
    EXPECT_EQ(decoder.report(), "inherited 0\nentered\n");
}

// A reader the kernel would not let enter its filter decodes nothing: every picture is
// refused as one this system cannot read safely, the next one too.
// The program says so once, however many pictures are refused.
TEST(HostileDecoder, AReaderOutsideItsFilterRefusesEveryPicture)
{
    static std::atomic<int> told {0};
    const QtMessageHandler kept = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains(QStringLiteral("system-call filter")))
            ++told;
    });
    const Picture picture;
    HostileDecoder decoder("no call", HostileDecoder::Filter::refused);
    for (int batch = 0; batch < 2; ++batch) {
        SandboxedPictureReader readers(readerProgram());
        for (int i = 0; i < 2; ++i) {
            const GuardedImage read = readers.read(openPicture(picture.path), QSize(), ImageFit::within, {}, nullptr);
            EXPECT_EQ(read.refusal, ImageRefusal::noSandbox);
            EXPECT_TRUE(read.image.isNull());
        }
    }
    qInstallMessageHandler(kept);
    EXPECT_EQ(decoder.report().find("entered"), std::string::npos);
    EXPECT_EQ(told, 1);
}

// The reader gets nothing of the program's but its socket: its standard three are
// /dev/null, a descriptor the program left open is not passed on, and it runs in a session
// of its own, without the terminal.
TEST(ReaderProcess, InheritsNothingOfTheProgram)
{
    const Picture picture;
    const QString leaked = picture.dir.file(QStringLiteral("leaked"));
    ASSERT_TRUE(test::writeBytes(leaked, "open in the program"));
    const int open = ::open(QFile::encodeName(leaked).constData(), O_RDWR); // no close-on-exec
    ASSERT_GE(open, 0);
    // The program's own standard input and error: a file here, the terminal for a user.
    const int input = ::dup(STDIN_FILENO);
    const int error = ::dup(STDERR_FILENO);
    ::dup2(open, STDIN_FILENO);
    ::dup2(open, STDERR_FILENO);
    // Read in a batch, so its reader is kept to be looked at, and no fresh one besides.
    SandboxedPictureReader readers(readerProgram(), SandboxedPictureReader::kResidentLimitBytes, 0);
    const bool read = bool(readers.read(openPicture(picture.path), QSize(), ImageFit::within, {}, nullptr, 1));
    ::dup2(input, STDIN_FILENO);
    ::dup2(error, STDERR_FILENO);
    ::close(input);
    ::close(error);
    ::close(open);
    ASSERT_TRUE(read);
    ASSERT_EQ(readers.idleReaders().size(), 1u);
    const pid_t reader = readers.idleReaders().front();

    const QString folder = QStringLiteral("/proc/%1/fd").arg(reader);
    const QStringList descriptors = QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    ASSERT_FALSE(descriptors.isEmpty());
    for (const QString& descriptor : descriptors) {
        SCOPED_TRACE(descriptor.toStdString());
        char link[256] {};
        ASSERT_GT(::readlink(QFile::encodeName(folder + QLatin1Char('/') + descriptor).constData(), link, sizeof link - 1), 0);
        const std::string target = link;
        const int number = descriptor.toInt();
        if (number <= STDERR_FILENO)
            EXPECT_EQ(target, "/dev/null");
        else if (number == 3)
            EXPECT_EQ(target.rfind("socket:", 0), 0u) << target;
        else // its own: the kernel's counts of its memory, its threads' wake-ups
            EXPECT_TRUE(target.rfind("/proc/" + std::to_string(reader) + "/", 0) == 0 || target.rfind("anon_inode:", 0) == 0)
                << target;
    }
    EXPECT_EQ(::getsid(reader), reader);
    QFile stat(QStringLiteral("/proc/%1/stat").arg(reader));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    // "pid (name) state parent group session terminal ...": the name may hold spaces.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(fields[4].toInt(), 0) << "a controlling terminal";
}

// A reader starts in the root folder with none of the session's addresses, sockets or
// tokens in its environment, whatever the program was started with: a decoder taken over
// by a crafted picture finds only the dynamic loader's settings (and a sanitized build's).
TEST(ReaderProcess, StartsInTheRootWithNoneOfTheSessionsEnvironment)
{
    const Picture picture;
    const std::pair<const char*, const char*> session[] = {
        {"DISPLAY", ":47"},
        {"WAYLAND_DISPLAY", "wayland-47"},
        {"XAUTHORITY", "/run/user/4747/xauth_plomvex"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/4747/bus"},
        {"XDG_RUNTIME_DIR", "/run/user/4747"},
        {"SSH_AUTH_SOCK", "/run/user/4747/ssh-agent.socket"},
        {"GPG_AGENT_INFO", "/run/user/4747/gnupg/S.gpg-agent"},
        {"SESSION_MANAGER", "local/plomvex:@/tmp/.ICE-unix/4747"},
        {"GITHUB_TOKEN", "ghp_plomvexsecrettoken4747"},
        {"HOME", "/home/plomvex-4747"},
        {"PATH", "/home/plomvex-4747/bin:/usr/bin"},
        {"QT_PLUGIN_PATH", "/home/plomvex-4747/plugins"},
    };
    std::vector<std::pair<std::string, std::string>> kept;
    for (const auto& [name, value] : session) {
        if (const char* was = std::getenv(name))
            kept.emplace_back(name, was);
        ::setenv(name, value, 1);
    }
    char folder[4096] {};
    ASSERT_NE(::getcwd(folder, sizeof folder), nullptr);
    ASSERT_EQ(::chdir(QFile::encodeName(picture.dir.path()).constData()), 0);
    std::string report;
    {
        HostileDecoder decoder("no call", HostileDecoder::Filter::entered, HostileDecoder::Look::around);
        SandboxedPictureReader readers(readerProgram(), SandboxedPictureReader::kResidentLimitBytes, 0);
        EXPECT_TRUE(readers.read(openPicture(picture.path), QSize(), ImageFit::within, {}, nullptr));
        report = decoder.report();
    }
    EXPECT_EQ(::chdir(folder), 0);
    for (const auto& [name, value] : session)
        ::unsetenv(name);
    for (const auto& [name, value] : kept)
        ::setenv(name.c_str(), value.c_str(), 1);

    ASSERT_NE(report.find("entered\n"), std::string::npos) << "the decoder never ran: " << report;
    EXPECT_NE(report.find("\nfolder /\n"), std::string::npos) << report;
    std::vector<std::string> passed {"LD_LIBRARY_PATH", "LD_PRELOAD"};
    if (test::kAddressSanitizer)
        passed.insert(passed.end(), {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"});
    size_t variables = 0;
    for (size_t at = report.find("environment "); at != std::string::npos; at = report.find("environment ", at + 1)) {
        const std::string variable = report.substr(at + 12, report.find('\n', at) - at - 12);
        SCOPED_TRACE(variable);
        ++variables;
        EXPECT_NE(std::find(passed.begin(), passed.end(), variable.substr(0, variable.find('='))), passed.end());
    }
    EXPECT_GE(variables, 1u) << "the preload itself: " << report;
    for (const auto& [name, value] : session)
        EXPECT_EQ(report.find(value), std::string::npos) << name << " reached the reader";
}

} // namespace
} // namespace plomvex

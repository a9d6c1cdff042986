#include "focushost/focus_host.h"
#include "focushost/native_messaging.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <future>

namespace plomvex::focushost {
namespace {

constexpr std::int32_t kWriterPid = 4242;

class FocusHostPasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
        host_.emplace(leasePath_.toStdString(), fds_[1], [this] { return uptime_; },
                      [](std::int32_t pid) { return pid == kWriterPid; });
    }
    void TearDown() override
    {
        for (int fd : fds_) {
            if (fd >= 0)
                close(fd);
        }
    }

    void writeLease(double expiresAt, const char* preferences)
    {
        QFile file(leasePath_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral(R"({"pid":%1,"expiresAt":%2,"preferences":%3})")
                       .arg(kWriterPid)
                       .arg(expiresAt)
                       .arg(QString::fromUtf8(preferences))
                       .toUtf8());
    }

    // Everything the host has written since the last call.
    std::string sent()
    {
        std::string out;
        char buffer[4096];
        ssize_t got;
        while ((got = read(fds_[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(got));
        return out;
    }

    static std::string frame(const std::string& body)
    {
        const auto header = frameHeader(static_cast<std::uint32_t>(body.size()));
        return std::string(header.data(), header.size()) + body;
    }

    test::TempDir dir_;
    QString leasePath_ = dir_.file(QStringLiteral("focus-blocker.json"));
    double uptime_ = 100;
    int fds_[2] = {-1, -1};
    std::optional<FocusHost> host_;
};

TEST_F(FocusHostPasses, SendsOnlyWhenTheBodyChanges)
{
    ASSERT_FALSE(host_->pass());
    EXPECT_EQ(sent(), std::string("\x02\x00\x00\x00{}", 6)) << "first pass always sends";
    ASSERT_FALSE(host_->pass());
    EXPECT_EQ(sent(), "");

    writeLease(116, R"({"enabled":true,"adult":true})");
    ASSERT_FALSE(host_->pass());
    EXPECT_EQ(sent(), frame(R"({"adult":true,"enabled":true})"));

    writeLease(121, R"({"enabled":true,"adult":true})"); // renewal
    uptime_ = 110;
    ASSERT_FALSE(host_->pass());
    EXPECT_EQ(sent(), "");

    uptime_ = 121; // expired at that very moment
    ASSERT_FALSE(host_->pass());
    EXPECT_EQ(sent(), frame("{}"));

    writeLease(200, "{}"); // an empty object means the same as no lease
    ASSERT_FALSE(host_->pass());
    QFile::remove(leasePath_);
    ASSERT_FALSE(host_->pass());
    EXPECT_EQ(sent(), "");
}

TEST_F(FocusHostPasses, AnythingButARegularFileAtTheLeasePathIsNoLease)
{
    const QByteArray path = QFile::encodeName(leasePath_);
    struct Case {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        {"a FIFO", [&] { return mkfifo(path.constData(), 0600) == 0; }},
        {"a folder", [&] { return mkdir(path.constData(), 0700) == 0; }},
        {"a link to an endless device", [&] { return symlink("/dev/zero", path.constData()) == 0; }},
    };
    for (const Case& c : cases) {
        ::unlink(path.constData());
        ::rmdir(path.constData());
        ASSERT_TRUE(c.make()) << c.name;
        host_.emplace(leasePath_.toStdString(), fds_[1], [this] { return uptime_; },
                      [](std::int32_t pid) { return pid == kWriterPid; });
        auto pass = std::async(std::launch::async, [this] { return host_->pass(); });
        if (pass.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Hand the stuck open a writer so the test can end.
            const int writer = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            ADD_FAILURE() << c.name << ": the pass waited on the lease path";
            ::close(writer);
        }
        EXPECT_FALSE(pass.get()) << c.name;
        EXPECT_EQ(sent(), frame("{}")) << c.name;
    }
}

TEST_F(FocusHostPasses, AGoneBrowserEndsTheHost)
{
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    close(fds_[0]);
    fds_[0] = -1;
    const auto error = host_->pass();
    std::signal(SIGPIPE, previous);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("Broken pipe"), std::string::npos) << *error;
}

} // namespace
} // namespace plomvex::focushost

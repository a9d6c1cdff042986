// Runs the blocker in a real browser: Chromium, headless, with the unpacked extension
// and the built focus host registered for it in a temporary profile. The browser is
// driven over the DevTools protocol on a pipe, and every host name fails to resolve,
// so nothing reaches the network: a blocked page fails as blocked by the client, an
// unblocked one as a name that did not resolve.
#include "blocker/focus_blocker_lease.h"
#include "blocker/native_host_installer.h"
#include "model/focus_blocker_preferences.h"

#include "support/temp_dir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace plomvex {
namespace {

// Chromium's start, the host's first frame and the rules' install take seconds on a
// loaded machine.
constexpr int kBrowserTimeoutMs = 60000;
constexpr int kPollMs = 250;

double uptimeNow()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A headless Chromium driven over --remote-debugging-pipe: the browser reads commands
// on its descriptor 3 and writes replies and events on 4, each a JSON text ending in NUL.
class Browser {
public:
    ~Browser()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {commands_, replies_}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // Starts the browser; false with `error` set when it cannot start.
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               QString& error)
    {
        int toBrowser[2];
        int fromBrowser[2];
        if (::pipe2(toBrowser, O_CLOEXEC) != 0 || ::pipe2(fromBrowser, O_CLOEXEC) != 0) {
            error = QStringLiteral("no pipe");
            return false;
        }
        std::vector<QByteArray> args {QFile::encodeName(program)};
        for (const QString& argument : arguments)
            args.push_back(argument.toLocal8Bit());
        std::vector<QByteArray> env;
        for (const QString& entry : environment.toStringList())
            env.push_back(entry.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (QByteArray& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toBrowser[0], 3);
            ::dup2(fromBrowser[1], 4);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, STDOUT_FILENO);
            ::dup2(quiet, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(toBrowser[0]);
        ::close(fromBrowser[1]);
        commands_ = toBrowser[1];
        replies_ = fromBrowser[0];
        if (pid_ < 0) {
            error = QStringLiteral("fork failed");
            return false;
        }
        const std::optional<QJsonObject> version = call(QStringLiteral("Browser.getVersion"));
        if (!version) {
            error = QStringLiteral("%1 did not answer on its DevTools pipe").arg(program);
            return false;
        }
        return true;
    }

    // Sends one command and returns its result, or nothing on an error or time-out.
    std::optional<QJsonObject> call(const QString& method, const QJsonObject& params = {},
                                    const QString& session = {}, QString* error = nullptr)
    {
        const int id = ++lastId_;
        QJsonObject message {{QStringLiteral("id"), id}, {QStringLiteral("method"), method},
                             {QStringLiteral("params"), params}};
        if (!session.isEmpty())
            message.insert(QStringLiteral("sessionId"), session);
        QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
        bytes.append('\0');
        if (::write(commands_, bytes.constData(), size_t(bytes.size())) != bytes.size())
            return std::nullopt;
        QDeadlineTimer deadline(kBrowserTimeoutMs);
        for (;;) {
            const std::optional<QJsonObject> reply = nextMessage(deadline);
            if (!reply)
                return std::nullopt;
            if (reply->value(QStringLiteral("id")).toInt() != id)
                continue; // an event or an earlier reply
            if (reply->contains(QStringLiteral("error"))) {
                if (error)
                    *error = QString::fromUtf8(QJsonDocument(reply->value(QStringLiteral("error")).toObject()).toJson());
                return std::nullopt;
            }
            return reply->value(QStringLiteral("result")).toObject();
        }
    }

private:
    std::optional<QJsonObject> nextMessage(const QDeadlineTimer& deadline)
    {
        for (;;) {
            const qsizetype end = buffer_.indexOf('\0');
            if (end >= 0) {
                const QByteArray text = buffer_.left(end);
                buffer_.remove(0, end + 1);
                return QJsonDocument::fromJson(text).object();
            }
            pollfd entry {replies_, POLLIN, 0};
            if (deadline.hasExpired() || ::poll(&entry, 1, int(deadline.remainingTime())) != 1)
                return std::nullopt;
            char chunk[65536];
            const ssize_t got = ::read(replies_, chunk, sizeof chunk);
            if (got <= 0)
                return std::nullopt;
            buffer_.append(chunk, got);
        }
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    int replies_ = -1;
    int lastId_ = 0;
    QByteArray buffer_;
};

class RealBrowserBlocker : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
        ASSERT_TRUE(QDir().mkpath(profile_));
        ASSERT_TRUE(QDir().mkpath(leaseFolder_));

        // The host manifest where Chromium looks with a custom profile folder.
        NativeHostLocations locations;
        locations.extensionFolder = QStringLiteral(PLOMVEX_BINARY_DIR "/share/plomvex/BrowserBlocker");
        locations.hostProgram = QStringLiteral(PLOMVEX_BINARY_DIR "/bin/plomvex-focus-host");
        locations.browsers = {{QStringLiteral("Chromium"), profile_}};
        const Status installed = installNativeMessagingHost(locations);
        ASSERT_TRUE(installed.ok()) << qPrintable(installed.error());

        // The host finds the lease through the data home it inherits from the browser.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.file(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.file(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.file(QStringLiteral("cache")));
        QStringList arguments {
            QStringLiteral("--headless=new"),
            QStringLiteral("--remote-debugging-pipe"),
            QStringLiteral("--user-data-dir=") + profile_,
            QStringLiteral("--load-extension=") + locations.extensionFolder,
            QStringLiteral("--disable-extensions-except=") + locations.extensionFolder,
            // Nothing resolves: no test depends on, or reaches, the network.
            QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND"),
            // No keyring: with a session bus it would wait on an unlock prompt before
            // the first request that reaches the network stack.
            QStringLiteral("--password-store=basic"),
            QStringLiteral("--no-first-run"),
            QStringLiteral("--no-default-browser-check"),
            QStringLiteral("--disable-gpu"),
            QStringLiteral("--disable-dev-shm-usage"),
            QStringLiteral("about:blank"),
        };
        if (::geteuid() == 0)
            arguments.prepend(QStringLiteral("--no-sandbox")); // its sandbox refuses to run as root
        QString error;
        if (!browser_.start(chromium, arguments, environment, error))
            GTEST_SKIP() << "chromium cannot start here: " << qPrintable(error);
    }

    // Writes the lease the application keeps while a session blocks, or removes it.
    void lease(const std::optional<FocusBlockerPreferences>& preferences)
    {
        const Status written = writeFocusBlockerLease(preferences, leaseFolder_, uptimeNow());
        ASSERT_TRUE(written.ok()) << qPrintable(written.error());
    }

    // The extension's installed rules as JSON text, or nothing when it cannot be asked yet.
    std::optional<QString> dynamicRules()
    {
        const std::optional<QJsonObject> targets = browser_.call(QStringLiteral("Target.getTargets"));
        if (!targets)
            return std::nullopt;
        for (const QJsonValue& target : targets->value(QStringLiteral("targetInfos")).toArray()) {
            const QJsonObject info = target.toObject();
            if (info.value(QStringLiteral("type")).toString() != QLatin1String("service_worker")
                || !info.value(QStringLiteral("url")).toString().startsWith(QLatin1String("chrome-extension://")))
                continue;
            if (workerSession_.isEmpty() || workerTarget_ != info.value(QStringLiteral("targetId")).toString()) {
                workerTarget_ = info.value(QStringLiteral("targetId")).toString();
                const auto attached = browser_.call(QStringLiteral("Target.attachToTarget"),
                    {{QStringLiteral("targetId"), workerTarget_}, {QStringLiteral("flatten"), true}});
                if (!attached)
                    return std::nullopt;
                workerSession_ = attached->value(QStringLiteral("sessionId")).toString();
            }
            const auto evaluated = browser_.call(QStringLiteral("Runtime.evaluate"),
                {{QStringLiteral("expression"),
                  QStringLiteral("chrome.declarativeNetRequest.getDynamicRules().then((r) => JSON.stringify(r))")},
                 {QStringLiteral("awaitPromise"), true},
                 {QStringLiteral("returnByValue"), true}},
                workerSession_);
            if (!evaluated)
                return std::nullopt;
            return evaluated->value(QStringLiteral("result")).toObject().value(QStringLiteral("value")).toString();
        }
        return std::nullopt;
    }

    // Waits, renewing the lease meanwhile, until the installed rules satisfy `done`.
    bool rulesBecome(const std::function<bool(const QString&)>& done,
                     const std::optional<FocusBlockerPreferences>& preferences, QString& last)
    {
        QDeadlineTimer deadline(kBrowserTimeoutMs);
        while (!deadline.hasExpired()) {
            lease(preferences);
            if (const std::optional<QString> rules = dynamicRules()) {
                last = *rules;
                if (done(*rules))
                    return true;
            }
            QThread::msleep(kPollMs);
        }
        return false;
    }

    // How a navigation to `url` in a new tab ends: the browser's error text, empty when
    // the page loaded.
    QString navigate(const QString& url)
    {
        const auto created = browser_.call(QStringLiteral("Target.createTarget"),
                                           {{QStringLiteral("url"), QStringLiteral("about:blank")}});
        if (!created)
            return QStringLiteral("no tab");
        const QString target = created->value(QStringLiteral("targetId")).toString();
        const auto attached = browser_.call(QStringLiteral("Target.attachToTarget"),
            {{QStringLiteral("targetId"), target}, {QStringLiteral("flatten"), true}});
        if (!attached)
            return QStringLiteral("no session");
        const auto navigated = browser_.call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}},
                                             attached->value(QStringLiteral("sessionId")).toString());
        browser_.call(QStringLiteral("Target.closeTarget"), {{QStringLiteral("targetId"), target}});
        if (!navigated)
            return QStringLiteral("no navigation");
        return navigated->value(QStringLiteral("errorText")).toString();
    }

    test::TempDir home_;
    QString profile_ = home_.file(QStringLiteral("profile"));
    QString leaseFolder_ = home_.file(QStringLiteral("data/PLOMVEX"));
    Browser browser_;
    QString workerTarget_;
    QString workerSession_;
};

const QString kBlocked = QStringLiteral("net::ERR_BLOCKED_BY_CLIENT");
const QString kUnresolved = QStringLiteral("net::ERR_NAME_NOT_RESOLVED");

TEST_F(RealBrowserBlocker, BlocksWhatTheLeaseNamesUntilTheLeaseIsGone)
{
    FocusBlockerPreferences preferences;
    preferences.enabled = true;
    preferences.youtube = true;
    preferences.customDomains = {QStringLiteral("news.example")};

    QString rules;
    ASSERT_TRUE(rulesBecome([](const QString& r) { return r.contains(QLatin1String("news.example")); },
                            preferences, rules))
        << "the rules never arrived; last seen: " << qPrintable(rules);
    struct Case {
        const char* url;
        QString expected;
    } blocking[] = {
        {"http://news.example/", kBlocked},
        {"https://sub.news.example/page", kBlocked},      // subdomains with their parent
        {"https://www.youtube.com/watch?v=x", kBlocked}, // a category
        {"http://other.example/", kUnresolved},           // not named: goes on to resolve
    };
    for (const Case& c : blocking)
        EXPECT_EQ(navigate(QString::fromUtf8(c.url)), c.expected) << c.url;

    lease(std::nullopt);
    ASSERT_TRUE(rulesBecome([](const QString& r) { return r == QLatin1String("[]"); }, std::nullopt, rules))
        << "the rules stayed: " << qPrintable(rules);
    EXPECT_EQ(navigate(QStringLiteral("http://news.example/")), kUnresolved);
    EXPECT_EQ(navigate(QStringLiteral("https://www.youtube.com/")), kUnresolved);
}

} // namespace
} // namespace plomvex

#include "blocker/extension_id.h"
#include "blocker/native_host_installer.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <rapidjson/document.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace plomvex {
namespace {

constexpr const char* kKey = "UExPTVZFWA=="; // "PLOMVEX"
constexpr const char* kKeyId = "hgphjembmkbdbpjojifdaihcnjkbbifl";

class NativeHostInstaller : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(locations_.extensionFolder));
        writeExtensionManifest(QStringLiteral(R"({"manifest_version":3,"key":"%1"})").arg(QLatin1String(kKey)).toUtf8());
        writeFile(locations_.hostProgram, "#!/bin/sh\n");
        QFile::setPermissions(locations_.hostProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void writeExtensionManifest(const QByteArray& bytes)
    {
        writeFile(QDir(locations_.extensionFolder).filePath(QStringLiteral("manifest.json")), bytes);
    }
    QString root(const char* browser) const { return dir_.file(QStringLiteral("config/%1").arg(QLatin1String(browser))); }
    static QString manifestIn(const QString& browserRoot)
    {
        return QDir(browserRoot).filePath(QStringLiteral("NativeMessagingHosts/com.plomvex.focus.json"));
    }
    void createBrowser(const char* browser) { ASSERT_TRUE(QDir().mkpath(root(browser))); }
    int manifestsWritten() const
    {
        return int(QFile::exists(manifestIn(root("google-chrome")))) + int(QFile::exists(manifestIn(root("chromium"))));
    }

    void setInstalled(std::initializer_list<const char*> browsers)
    {
        for (BrowserFolder& browser : locations_.browsers)
            browser.installed = std::any_of(browsers.begin(), browsers.end(), [&](const char* name) {
                return browser.configRoot == root(name);
            });
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempDir dir_;
    NativeHostLocations locations_ {dir_.file(QStringLiteral("share/BrowserBlocker")),
                                    dir_.file(QStringLiteral("plomvex-focus-host")),
                                    {{QStringLiteral("Google Chrome"), root("google-chrome")},
                                     {QStringLiteral("Chromium"), root("chromium")}}};
};

// The manifest goes to each browser started before (its folder is there) and to each
// installed one never started yet, whose folder is made for it; a browser neither
// installed nor started is left alone, and with no browser at all the set-up says so.
TEST_F(NativeHostInstaller, WritesOneManifestPerBrowserStartedOrInstalled)
{
    struct Case {
        const char* name;
        std::initializer_list<const char*> started; // its folder is there
        std::initializer_list<const char*> installed;
        std::vector<const char*> written;
    } cases[] = {
        {"chromium started", {"chromium"}, {}, {"chromium"}},
        {"both started", {"google-chrome", "chromium"}, {}, {"google-chrome", "chromium"}},
        {"chromium installed, never started", {}, {"chromium"}, {"chromium"}},
        {"chrome started, chromium installed", {"google-chrome"}, {"chromium"}, {"google-chrome", "chromium"}},
        {"both installed, never started", {}, {"google-chrome", "chromium"}, {"google-chrome", "chromium"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir_.file(QStringLiteral("config"))).removeRecursively();
        for (const char* browser : c.started)
            createBrowser(browser);
        setInstalled(c.installed);
        const Status installed = installNativeMessagingHost(locations_);
        ASSERT_TRUE(installed) << qPrintable(installed.error());
        for (const char* browser : {"google-chrome", "chromium"}) {
            const bool written = std::find(c.written.begin(), c.written.end(), std::string_view(browser)) != c.written.end();
            EXPECT_EQ(QFile::exists(manifestIn(root(browser))), written) << browser;
            if (!written)
                EXPECT_FALSE(QDir(root(browser)).exists()) << browser << " is not created";
        }
    }
}

TEST_F(NativeHostInstaller, WithNoBrowserFolderAndNoBrowserItSaysWhichToInstall)
{
    setInstalled({});
    const Status installed = installNativeMessagingHost(locations_);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), QStringLiteral("Neither Google Chrome nor Chromium is installed. Install one of them, "
                                                "then set up the browser extension again."));
    EXPECT_FALSE(QDir(dir_.file(QStringLiteral("config"))).exists()) << "nothing is created";
}

// At launch the host reaches the browsers that came since it was set up, and a manifest
// naming another host is named again; never set up, nothing is written.
TEST_F(NativeHostInstaller, ALaunchSetsTheHostUpForBrowsersThatCameSince)
{
    setInstalled({"chromium"});
    Outcome<QStringList> refreshed = refreshNativeMessagingHost(locations_);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed.value(), QStringList {});
    EXPECT_FALSE(QDir(dir_.file(QStringLiteral("config"))).exists()) << "never set up";

    createBrowser("google-chrome");
    setInstalled({});
    ASSERT_TRUE(installNativeMessagingHost(locations_));
    const QByteArray chromeManifest = bytesOf(manifestIn(root("google-chrome")));
    setInstalled({"chromium"}); // installed since
    refreshed = refreshNativeMessagingHost(locations_);
    ASSERT_TRUE(refreshed) << qPrintable(refreshed.error());
    EXPECT_EQ(refreshed.value(), QStringList {QStringLiteral("Chromium")});
    EXPECT_EQ(bytesOf(manifestIn(root("chromium"))), chromeManifest);
    refreshed = refreshNativeMessagingHost(locations_);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed.value(), QStringList {}) << "the same manifest is not written again";

    // The program moved: its host is another file (a name as long, so the manifest is too).
    locations_.hostProgram = dir_.file(QStringLiteral("plomvex-focus-hos2"));
    writeFile(locations_.hostProgram, "#!/bin/sh\n");
    QFile::setPermissions(locations_.hostProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    refreshed = refreshNativeMessagingHost(locations_);
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed.value(), (QStringList {QStringLiteral("Google Chrome"), QStringLiteral("Chromium")}));
    EXPECT_TRUE(bytesOf(manifestIn(root("chromium"))).contains("plomvex-focus-hos2"));
}

TEST_F(NativeHostInstaller, ManifestNamesTheHostAndOnlyOurExtension)
{
    createBrowser("google-chrome");
    ASSERT_TRUE(installNativeMessagingHost(locations_));
    QFile file(manifestIn(root("google-chrome")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    rapidjson::Document manifest;
    manifest.Parse(bytes.constData(), size_t(bytes.size()));
    ASSERT_TRUE(manifest.IsObject());
    EXPECT_EQ(manifest.MemberCount(), 5u);
    EXPECT_STREQ(manifest["name"].GetString(), "com.plomvex.focus");
    EXPECT_STREQ(manifest["description"].GetString(), "PLOMVEX Focus Blocker work-session state");
    EXPECT_EQ(QString::fromUtf8(manifest["path"].GetString()), locations_.hostProgram);
    EXPECT_STREQ(manifest["type"].GetString(), "stdio");
    ASSERT_EQ(manifest["allowed_origins"].Size(), 1u);
    EXPECT_EQ(QString::fromUtf8(manifest["allowed_origins"][0].GetString()),
              QStringLiteral("chrome-extension://%1/").arg(QLatin1String(kKeyId)));
}

TEST_F(NativeHostInstaller, RefusesAnExtensionWithoutAUsableKey)
{
    createBrowser("google-chrome");
    struct Case {
        const char* name;
        QByteArray manifest;
    } cases[] = {
        {"key with a line break", R"({"key":"UExPTV\nZFWA=="})"},
        {"key with a blank", R"({"key":"UExPTV ZFWA=="})"},
        {"url-safe alphabet", R"({"key":"-_-_"})"},
        {"unpadded", R"({"key":"UExPTVZFWA"})"},
        {"key not a string", R"({"key":42})"},
        {"no key", R"({"manifest_version":3})"},
        {"not an object", R"(["UExPTVZFWA=="])"},
        {"not JSON", "{"},
    };
    for (const Case& c : cases) {
        writeExtensionManifest(c.manifest);
        EXPECT_FALSE(installNativeMessagingHost(locations_)) << c.name;
    }
    QFile::remove(QDir(locations_.extensionFolder).filePath(QStringLiteral("manifest.json")));
    EXPECT_FALSE(installNativeMessagingHost(locations_)) << "missing manifest.json";
    EXPECT_EQ(manifestsWritten(), 0);
}

TEST_F(NativeHostInstaller, RefusesAMissingOrNonExecutableHost)
{
    createBrowser("google-chrome");
    QFile::setPermissions(locations_.hostProgram, QFile::ReadOwner | QFile::WriteOwner);
    Status installed = installNativeMessagingHost(locations_);
    EXPECT_FALSE(installed);
    EXPECT_TRUE(installed.error().contains(QStringLiteral("no such file"))) << installed.error().toStdString();

    QFile::remove(locations_.hostProgram);
    EXPECT_FALSE(installNativeMessagingHost(locations_));
    EXPECT_EQ(manifestsWritten(), 0);
}

TEST_F(NativeHostInstaller, AFailedWriteStopsButKeepsEarlierManifests)
{
    createBrowser("google-chrome");
    createBrowser("chromium");
    // A file where the folder must go.
    writeFile(QDir(root("chromium")).filePath(QStringLiteral("NativeMessagingHosts")), "x");
    EXPECT_FALSE(installNativeMessagingHost(locations_));
    EXPECT_TRUE(QFile::exists(manifestIn(root("google-chrome"))));
}

TEST(ExtensionId, IsTheChromiumIdOfTheKey)
{
    EXPECT_EQ(extensionIdFromPublicKey(QByteArray()), QStringLiteral("odlameecjipmbmbejkplpemijjgpljce"));
    EXPECT_EQ(extensionIdFromPublicKey("PLOMVEX"), QLatin1String(kKeyId));
    const QRegularExpression shape(QStringLiteral("^[a-p]{32}$"));
    for (int i = 0; i < 20; ++i) {
        QByteArray key(int(QRandomGenerator::global()->bounded(1, 600)), Qt::Uninitialized);
        for (char& byte : key)
            byte = char(QRandomGenerator::global()->bounded(256));
        EXPECT_TRUE(shape.match(extensionIdFromPublicKey(key)).hasMatch());
    }
}

TEST(ExtensionId, ShippedExtensionHasAStableId)
{
    NativeHostLocations shipped;
    shipped.extensionFolder = QStringLiteral(PLOMVEX_SOURCE_DIR "/src/blocker/extension");
    test::TempDir dir;
    shipped.hostProgram = QStringLiteral("/bin/sh");
    shipped.browsers = {{QStringLiteral("Chromium"), dir.path()}};
    ASSERT_TRUE(installNativeMessagingHost(shipped));
    QFile manifest(QDir(dir.path()).filePath(QStringLiteral("NativeMessagingHosts/com.plomvex.focus.json")));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    EXPECT_TRUE(manifest.readAll().contains("chrome-extension://ojlgjdkmljmmeneljenkmacbicheipkh/"));
}

} // namespace
} // namespace plomvex

#include "engine/data_file_location.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <unistd.h>

namespace plomvex {
namespace {

QProcessEnvironment environmentWith(std::initializer_list<std::pair<const char*, const char*>> variables)
{
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables)
        environment.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return environment;
}

TEST(DataFileLocation, DefaultFollowsAbsoluteDataHomeOnly)
{
    struct Case {
        const char* name;
        QProcessEnvironment environment;
        QString expected;
    };
    const Case cases[] = {
        {"unset", environmentWith({}), "/home/ana/.local/share/PLOMVEX/tracking.json"},
        {"absolute", environmentWith({{"XDG_DATA_HOME", "/data/ana/"}}), "/data/ana/PLOMVEX/tracking.json"},
        {"empty", environmentWith({{"XDG_DATA_HOME", ""}}), "/home/ana/.local/share/PLOMVEX/tracking.json"},
        {"relative", environmentWith({{"XDG_DATA_HOME", "data"}}), "/home/ana/.local/share/PLOMVEX/tracking.json"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultDataFileURLFor(c.environment, QStringLiteral("/home/ana")), c.expected) << c.name;
}

TEST(DataFileLocation, DefaultIsKeptForTheProcess)
{
    EXPECT_EQ(defaultDataFileURL(), defaultDataFileURL());
    EXPECT_TRUE(defaultDataFileURL().endsWith(QStringLiteral("/PLOMVEX/tracking.json")));
}

TEST(DataFileLocation, VariableChoosesTheFileWheneverPresent)
{
    const QString fallback = QStringLiteral("/home/ana/.local/share/PLOMVEX/tracking.json");
    struct Case {
        const char* name;
        QProcessEnvironment environment;
        QString expected;
    };
    const Case cases[] = {
        {"absent", environmentWith({}), fallback},
        {"absolute", environmentWith({{"PLOMVEX_DATA_FILE", "/tmp/y/data.json"}}), "/tmp/y/data.json"},
        {"relative", environmentWith({{"PLOMVEX_DATA_FILE", "data.json"}}), QDir::current().absoluteFilePath("data.json")},
        // Present but empty still overrides: it names the working folder, which then fails to load.
        {"empty", environmentWith({{"PLOMVEX_DATA_FILE", ""}}), QDir::currentPath()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseDataFile(c.environment, fallback), c.expected) << c.name;
}

TEST(DataFileLocation, PathsCompareInStandardForm)
{
    EXPECT_TRUE(sameFilePath(QStringLiteral("/a/b/../c//tracking.json"), QStringLiteral("/a/c/tracking.json")));
    EXPECT_TRUE(sameFilePath(QStringLiteral("./t.json"), QDir::current().absoluteFilePath("t.json")));
    EXPECT_FALSE(sameFilePath(QStringLiteral("/a/c/tracking.json"), QStringLiteral("/a/c/Tracking.json")));
}

TEST(DataFileLocation, ResolvedPathsFollowEveryLink)
{
    test::TempDir dir;
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const auto at = [&](const char* name) { return base + QLatin1Char('/') + QLatin1String(name); };
    const auto link = [&](const QString& target, const char* name) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at(name)).constData()), 0) << name;
    };
    ASSERT_TRUE(QDir().mkpath(at("real")));
    ASSERT_TRUE(QDir().mkpath(at("elsewhere")));
    QFile(at("real/tracking.json")).open(QIODevice::WriteOnly);
    link(at("real"), "linked");
    link(QStringLiteral("tracking.json"), "real/link.json");
    link(QStringLiteral("../elsewhere/new.json"), "real/dangling.json");
    link(at("missing/deeper/x.json"), "real/far.json");
    link(QStringLiteral("loop.json"), "loop.json");

    struct Case {
        const char* path;
        QString expected;
    } cases[] = {
        {"real/tracking.json", at("real/tracking.json")},
        {"linked/tracking.json", at("real/tracking.json")},
        {"linked/link.json", at("real/tracking.json")},
        {"linked/dangling.json", at("elsewhere/new.json")},
        {"linked/far.json", at("missing/deeper/x.json")},
        {"linked/none.json", at("real/none.json")},
        {"linked/no/such/none.json", at("real/no/such/none.json")},
        {"loop.json", at("loop.json")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolvedFilePath(dir.file(QString::fromUtf8(c.path))), c.expected) << c.path;
}

} // namespace
} // namespace plomvex

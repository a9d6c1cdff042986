#include "engine/data_file_location.h"

#include <QDir>
#include <gtest/gtest.h>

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

} // namespace
} // namespace plomvex

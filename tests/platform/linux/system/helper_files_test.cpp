#include "platform/linux/system/helper_files.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace plomvex {
namespace {

// A helper is found in the installed layout (bin/ beside libexec/plomvex) and in a
// build tree (beside the program), the installed one first.
TEST(HelperFilesTest, TheInstalledHelperComesFirstAndABuildTreeKeepsItBesideTheProgram)
{
    struct Case {
        const char* name;
        bool installed;
        bool beside;
        const char* found;
    };
    const Case cases[] = {
        {"installed", true, false, "libexec/plomvex/plomvex-helper"},
        {"in a build tree", false, true, "bin/plomvex-helper"},
        {"both", true, true, "libexec/plomvex/plomvex-helper"},
        {"neither: the installed path, for a message", false, false, "libexec/plomvex/plomvex-helper"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        const test::TempDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.file("bin")) && QDir().mkpath(dir.file("libexec/plomvex")));
        for (const auto& [wanted, path] : {std::pair {one.installed, "libexec/plomvex/plomvex-helper"},
                                           std::pair {one.beside, "bin/plomvex-helper"}}) {
            QFile file(dir.file(QLatin1String(path)));
            ASSERT_TRUE(!wanted || file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(helperFile(dir.file("bin"), QStringLiteral("plomvex-helper")), dir.file(QLatin1String(one.found)));
    }
}

} // namespace
} // namespace plomvex

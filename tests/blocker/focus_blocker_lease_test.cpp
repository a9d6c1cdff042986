#include "blocker/focus_blocker_lease.h"
#include "model/focus_blocker_preferences.h"

#include "support/file_bytes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <rapidjson/document.h>

#include <unistd.h>

namespace plomvex {
namespace {

class FocusBlockerLeaseFile : public ::testing::Test {
protected:
    QByteArray leaseBytes() const { return test::readFileBytes(path_); }

    static FocusBlockerPreferences blocking()
    {
        FocusBlockerPreferences preferences;
        preferences.enabled = true;
        preferences.tiktok = true;
        preferences.customDomains = {QStringLiteral("a.example"), QStringLiteral("b.example")};
        return preferences;
    }

    test::TempDir dir_;
    QString path_ = dir_.file(QStringLiteral("focus-blocker.json"));
};

TEST_F(FocusBlockerLeaseFile, WritesPidExpiryAndAllSixPreferences)
{
    ASSERT_TRUE(writeFocusBlockerLease(blocking(), dir_.path(), 1000.25));

    rapidjson::Document lease;
    const QByteArray bytes = leaseBytes();
    lease.Parse(bytes.constData(), size_t(bytes.size()));
    ASSERT_FALSE(lease.HasParseError()) << bytes.constData();
    EXPECT_EQ(lease["pid"].GetInt(), int(getpid()));
    EXPECT_DOUBLE_EQ(lease["expiresAt"].GetDouble(), 1016.25);
    const auto& preferences = lease["preferences"];
    EXPECT_EQ(preferences.MemberCount(), 6u);
    EXPECT_TRUE(preferences["enabled"].GetBool());
    EXPECT_TRUE(preferences["tiktok"].GetBool());
    EXPECT_FALSE(preferences["adult"].GetBool());
    EXPECT_FALSE(preferences["youtube"].GetBool());
    EXPECT_FALSE(preferences["social"].GetBool());
    ASSERT_EQ(preferences["customDomains"].Size(), 2u);
    EXPECT_STREQ(preferences["customDomains"][1].GetString(), "b.example");
    EXPECT_FALSE(bytes.contains('\n')) << "compact";
}

TEST_F(FocusBlockerLeaseFile, EnabledWithNothingChosenStillWritesALease)
{
    FocusBlockerPreferences onlyEnabled;
    onlyEnabled.enabled = true;
    ASSERT_TRUE(writeFocusBlockerLease(onlyEnabled, dir_.path(), 5));
    EXPECT_TRUE(leaseBytes().contains(R"("customDomains":[])"));
}

TEST_F(FocusBlockerLeaseFile, RenewalReplacesTheExpiryAndLeavesNoTemporaryFile)
{
    ASSERT_TRUE(writeFocusBlockerLease(blocking(), dir_.path(), 10));
    ASSERT_TRUE(writeFocusBlockerLease(blocking(), dir_.path(), 15));
    EXPECT_TRUE(leaseBytes().contains(R"("expiresAt":31.0)"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList {QStringLiteral("focus-blocker.json")});
}

TEST_F(FocusBlockerLeaseFile, AbsentOrDisabledPreferencesRemoveTheLease)
{
    FocusBlockerPreferences disabled = blocking();
    disabled.enabled = false;
    for (const std::optional<FocusBlockerPreferences>& preferences :
         {std::optional<FocusBlockerPreferences>(), std::optional(disabled)}) {
        ASSERT_TRUE(writeFocusBlockerLease(blocking(), dir_.path(), 10));
        ASSERT_TRUE(writeFocusBlockerLease(preferences, dir_.path(), 10));
        EXPECT_FALSE(QFile::exists(path_));
        EXPECT_TRUE(writeFocusBlockerLease(preferences, dir_.path(), 10)) << "nothing to remove is fine";
    }
}

TEST_F(FocusBlockerLeaseFile, AMissingFolderIsAnErrorAndIsNotCreated)
{
    const QString missing = dir_.file(QStringLiteral("PLOMVEX"));
    const Status written = writeFocusBlockerLease(blocking(), missing, 10);
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.error().isEmpty());
    EXPECT_FALSE(QDir(missing).exists());
}

TEST_F(FocusBlockerLeaseFile, ARemovalThatFailsIsReported)
{
    // A folder in the lease's place cannot be removed as a file.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("focus-blocker.json")));
    EXPECT_FALSE(writeFocusBlockerLease(std::nullopt, dir_.path(), 10));
}

} // namespace
} // namespace plomvex

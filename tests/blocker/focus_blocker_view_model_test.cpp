#include "blocker/focus_blocker_view_model.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace plomvex {
namespace {

// Stands in for the Tracker's update path: keeps what was stored, or refuses.
struct StoredBlocker {
    std::optional<FocusBlockerPreferences> record;
    bool refuses = false;
    StoreFocusBlocker store()
    {
        return [this](const FocusBlockerPreferences& preferences) {
            if (refuses)
                return false;
            record = preferences;
            return true;
        };
    }
};

FocusBlockerPreferences enabledWith(std::vector<QString> domains)
{
    FocusBlockerPreferences preferences;
    preferences.enabled = true;
    preferences.customDomains = std::move(domains);
    return preferences;
}

TEST(FocusBlockerView, SwitchingOnWithoutARecordStoresAnEmptyEnabledOne)
{
    StoredBlocker stored;
    EXPECT_FALSE(focusBlockerViewContent(stored.record, false, {}, std::nullopt).showsDetails);

    writeFlag(stored.record, FocusBlockerFlag::enabled, true, stored.store());
    ASSERT_TRUE(stored.record);
    EXPECT_EQ(*stored.record, enabledWith({}));
    const auto content = focusBlockerViewContent(stored.record, false, {}, std::nullopt);
    EXPECT_TRUE(content.showsDetails);
    ASSERT_EQ(content.categories.size(), 4u);
    EXPECT_EQ(content.categories[3].title, QStringLiteral("Social feeds and streaming"));
    EXPECT_EQ(content.sessionCaption, QStringLiteral("Blocking resumes when you clock in."));
}

TEST(FocusBlockerView, CategoriesAndDomainsSurviveSwitchingOffAndOn)
{
    StoredBlocker stored {enabledWith({QStringLiteral("a.example")})};
    writeFlag(stored.record, FocusBlockerFlag::youtube, true, stored.store());
    writeFlag(stored.record, FocusBlockerFlag::enabled, false, stored.store());
    EXPECT_FALSE(focusBlockerViewContent(stored.record, true, {}, std::nullopt).showsDetails);
    writeFlag(stored.record, FocusBlockerFlag::enabled, true, stored.store());

    EXPECT_TRUE(readFlag(stored.record, FocusBlockerFlag::youtube));
    EXPECT_FALSE(readFlag(stored.record, FocusBlockerFlag::adult));
    EXPECT_EQ(stored.record->customDomains, std::vector<QString> {QStringLiteral("a.example")});
    EXPECT_EQ(focusBlockerViewContent(stored.record, true, {}, std::nullopt).sessionCaption,
              QStringLiteral("Clocked in · blocking requested in connected browsers."));
}

TEST(FocusBlockerView, SavingDomainsShowsTheirNormalisedForm)
{
    StoredBlocker stored {enabledWith({})};
    stored.record->tiktok = true;
    FocusBlockerViewState state {QStringLiteral("WWW.b.example, https://a.example/x b.example"), QString()};
    saveDomains(state, stored.record, stored.store());
    EXPECT_EQ(state.domains, QStringLiteral("a.example, b.example"));
    EXPECT_EQ(state.setupStatus, QStringLiteral("Additional domains saved."));
    EXPECT_TRUE(stored.record->tiktok) << "the switches stay";
    EXPECT_EQ(stored.record->customDomains.size(), 2u);

    FocusBlockerViewState shown;
    showStoredDomains(shown, stored.record);
    EXPECT_EQ(shown.domains, QStringLiteral("a.example, b.example"));
}

TEST(FocusBlockerView, UnacceptableOrUnsavedDomainsKeepTheField)
{
    StoredBlocker stored {enabledWith({QStringLiteral("kept.example")})};
    FocusBlockerViewState state {QStringLiteral("fine.example not-a-domain"), QString()};
    saveDomains(state, stored.record, stored.store());
    EXPECT_EQ(state.domains, QStringLiteral("fine.example not-a-domain"));
    EXPECT_EQ(state.setupStatus,
              QStringLiteral("Enter up to 300 valid domains or HTTP links, separated by spaces or commas."));
    EXPECT_EQ(stored.record->customDomains, std::vector<QString> {QStringLiteral("kept.example")});

    stored.refuses = true;
    state = {QStringLiteral("B.example"), QStringLiteral("earlier")};
    saveDomains(state, stored.record, stored.store());
    EXPECT_EQ(state.domains, QStringLiteral("B.example"));
    EXPECT_EQ(state.setupStatus, QStringLiteral("earlier"));
}

TEST(FocusBlockerView, SetUpSaysWhetherTheExtensionFolderWasShown)
{
    test::TempDir dir;
    const QString extension = dir.file(QStringLiteral("BrowserBlocker"));
    ASSERT_TRUE(QDir().mkpath(extension));
    QFile manifest(QDir(extension).filePath(QStringLiteral("manifest.json")));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"key":"UExPTVZFWA=="})");
    manifest.close();
    // Chrome neither installed nor ever started: the host is written for Chromium alone,
    // and the sentence says so.
    NativeHostLocations locations {extension, QStringLiteral("/bin/sh"),
                                   {{QStringLiteral("Google Chrome"), dir.file(QStringLiteral("google-chrome")), false},
                                    {QStringLiteral("Chromium"), dir.file(QStringLiteral("chromium")), true}}};
    FocusBlockerViewState state;

    ASSERT_TRUE(installBrowserExtension(state, locations));
    extensionFolderShown(state, true);
    EXPECT_EQ(state.setupStatus,
              QStringLiteral("Open chrome://extensions in Chromium or Chrome. Turn on Developer mode, choose Load unpacked, "
                             "then select the BrowserBlocker folder just shown in the file manager. Set up for Chromium."));
    // Nothing opened the folder: no word of it being shown, and the way to it instead.
    extensionFolderShown(state, false);
    EXPECT_FALSE(state.setupStatus.contains(QStringLiteral("just shown"))) << state.setupStatus.toStdString();
    EXPECT_TRUE(state.setupStatus.contains(QStringLiteral("path below"))) << state.setupStatus.toStdString();
    EXPECT_TRUE(state.setupStatus.endsWith(QStringLiteral(" Set up for Chromium."))) << state.setupStatus.toStdString();

    locations.hostProgram = dir.file(QStringLiteral("missing-host"));
    EXPECT_FALSE(installBrowserExtension(state, locations));
    EXPECT_TRUE(state.setupStatus.startsWith(QStringLiteral("Browser setup couldn’t finish. The file “missing-host”")))
        << state.setupStatus.toStdString();
}

TEST(FocusBlockerView, ShowsTheLeaseErrorAndSetupStatus)
{
    const auto content = focusBlockerViewContent(std::nullopt, false, {QString(), QStringLiteral("status")},
                                                 QStringLiteral("Browser blocker couldn’t update its local state. x"));
    EXPECT_EQ(content.setupStatus, QStringLiteral("status"));
    EXPECT_EQ(content.leaseError, QStringLiteral("Browser blocker couldn’t update its local state. x"));
    EXPECT_FALSE(content.master.on);
}

} // namespace
} // namespace plomvex

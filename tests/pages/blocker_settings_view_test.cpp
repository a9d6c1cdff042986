#include "pages/blocker_settings_view.h"
#include "ui/copied_feedback.h"

#include "engine/tracker.h"
#include "platform/fake/fake_file_manager.h"
#include "platform/fake/manual_clock.h"
#include "support/temp_dir.h"

#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>

namespace plomvex {
namespace {

class BlockerSettingsView : public ::testing::Test {
protected:
    QCheckBox* checkBox(const QString& text) const
    {
        for (auto* box : view_->findChildren<QCheckBox*>()) {
            if (box->text() == text)
                return box;
        }
        return nullptr;
    }
    QLabel* labelStartingWith(const QString& text) const
    {
        for (auto* label : view_->findChildren<QLabel*>()) {
            if (label->text().startsWith(text))
                return label;
        }
        return nullptr;
    }

    test::TempDir dir_;
    ManualClock clock_ {700000000, 5000};
    Status leaseResult_ = Status::success();
    Tracker tracker_ {TrackerEnvironment {
        .clock = clock_,
        .dataFile = dir_.file(QStringLiteral("PLOMVEX/tracking.json")),
        .defaultDataFile = dir_.file(QStringLiteral("PLOMVEX/tracking.json")),
        .writeLease = [this](const auto&, const auto&, double) { return leaseResult_; },
        .constructionSteps = {},
    }};
    FakeFileManager files_;
    std::unique_ptr<FocusBlockerView> view_ = std::make_unique<FocusBlockerView>(
        tracker_, files_, NativeHostLocations {dir_.file(QStringLiteral("none")), QString(), {}});
};

TEST_F(BlockerSettingsView, SwitchingOnRevealsCategoriesAndDomains)
{
    view_->show();
    ASSERT_NE(checkBox(QStringLiteral("Block distractions while clocked in")), nullptr);
    ASSERT_NE(checkBox(QStringLiteral("YouTube")), nullptr);
    EXPECT_FALSE(checkBox(QStringLiteral("YouTube"))->isVisible());

    checkBox(QStringLiteral("Block distractions while clocked in"))->click();
    ASSERT_TRUE(tracker_.data().focusBlocker);
    EXPECT_TRUE(tracker_.data().focusBlocker->enabled);
    EXPECT_TRUE(checkBox(QStringLiteral("YouTube"))->isVisible());
    ASSERT_NE(labelStartingWith(QStringLiteral("Blocking resumes when you clock in.")), nullptr);
    EXPECT_TRUE(labelStartingWith(QStringLiteral("Blocking resumes when you clock in."))->isVisible());

    checkBox(QStringLiteral("TikTok"))->click();
    EXPECT_TRUE(tracker_.data().focusBlocker->tiktok);

    auto* domains = view_->findChild<QLineEdit*>();
    domains->insert(QStringLiteral("WWW.Two.example one.example"));
    QKeyEvent returnKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(domains, &returnKey);
    EXPECT_EQ(tracker_.data().focusBlocker->customDomains,
              (std::vector<QString> {QStringLiteral("one.example"), QStringLiteral("two.example")}));
    EXPECT_EQ(domains->text(), QStringLiteral("one.example, two.example"));
    EXPECT_NE(labelStartingWith(QStringLiteral("Additional domains saved.")), nullptr);
}

TEST_F(BlockerSettingsView, ShowsSetupFailureAndLeaseErrorAsPlainText)
{
    view_->show();
    for (auto* button : view_->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Set up browser extension"))
            button->click();
    }
    EXPECT_NE(labelStartingWith(QStringLiteral("Browser setup couldn’t finish. ")), nullptr);
    EXPECT_TRUE(files_.revealed.isEmpty());

    leaseResult_ = Status::failure(QStringLiteral("<b>disk</b> full"));
    ASSERT_TRUE(tracker_.update([this](TrackingData& data) {
        data.items = {WorkItem {QUuid::createUuid(), QStringLiteral("Essay"), WorkGroup::school, std::nullopt}};
        Session running;
        running.id = QUuid::createUuid();
        running.itemID = data.items.front().id;
        running.start = clock_.now();
        data.active = running;
    }));
    checkBox(QStringLiteral("Block distractions while clocked in"))->click();
    QLabel* error = labelStartingWith(QStringLiteral("Browser blocker couldn’t update its local state. "));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    for (auto* label : view_->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST_F(BlockerSettingsView, AFolderNoFileManagerOpenedIsSaidSoAndItsPathIsThereToCopy)
{
    const QString extension = dir_.file(QStringLiteral("BrowserBlocker"));
    ASSERT_TRUE(QDir().mkpath(extension));
    QFile manifest(QDir(extension).filePath(QStringLiteral("manifest.json")));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"key":"UExPTVZFWA=="})");
    manifest.close();
    view_ = std::make_unique<FocusBlockerView>(
        tracker_, files_,
        NativeHostLocations {extension, QStringLiteral("/bin/sh"),
                             {{QStringLiteral("Chromium"), dir_.file(QStringLiteral("chromium")), true}}});
    view_->show();
    // The path shows before any set-up, with its Copy button.
    auto* path = view_->findChild<QLabel*>(QStringLiteral("folderPath"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->text(), extension);
    EXPECT_TRUE(path->isVisible());

    files_.opens = false;
    for (auto* button : view_->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Set up browser extension"))
            button->click();
    }
    EXPECT_EQ(files_.revealed, QStringList {extension});
    EXPECT_NE(labelStartingWith(QStringLiteral("No file manager opened the BrowserBlocker folder.")), nullptr);
    EXPECT_EQ(labelStartingWith(QStringLiteral("Open chrome://extensions")), nullptr);

    QGuiApplication::clipboard()->clear();
    QPushButton* copy = nullptr;
    for (auto* button : path->parentWidget()->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Copy"))
            copy = button;
    }
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), extension);
    // Said on screen, as the program's other copies are, then offered again.
    EXPECT_EQ(copy->text(), QStringLiteral("Copied"));
    EXPECT_TRUE(copy->findChild<CopiedFeedback*>()) << "reverts as every copy button does";
    EXPECT_TRUE(test::waitUntil([&] { return copy->text() == QStringLiteral("Copy"); }, 5000));
}

} // namespace
} // namespace plomvex

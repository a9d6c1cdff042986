#include "dashboard/work_settings_page.h"

#include "support/program_style.h"
#include "support/wait_until.h"
#include "work_items_tracker_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace plomvex {
namespace {

class WorkSettingsWidget : public test::RecordPagesTest {
protected:
    std::unique_ptr<WorkSettingsPage> makePage()
    {
        auto page = std::make_unique<WorkSettingsPage>(tracker(), nullptr, [] { return QStringLiteral("Ada Lovelace"); });
        page->show();
        return page;
    }
    static QPushButton* button(QWidget* in, const QString& text)
    {
        for (auto* b : in->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    static QCheckBox* toggle(QWidget* in, const QString& text)
    {
        for (auto* b : in->findChildren<QCheckBox*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

TEST_F(WorkSettingsWidget, TheGreetingFieldStartsWithTheAccountsFirstNameAndSavesOnReturn)
{
    auto page = makePage();
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("greetingName"));
    EXPECT_EQ(field->text(), QStringLiteral("Ada"));
    EXPECT_FALSE(button(page.get(), QStringLiteral("Save name"))->isEnabled());

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(field, &space);
    EXPECT_TRUE(button(page.get(), QStringLiteral("Save name"))->isEnabled());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    EXPECT_EQ(tracker().data().homeDisplayName, QStringLiteral("Ada"));
    EXPECT_EQ(field->text(), QStringLiteral("Ada"));
    EXPECT_FALSE(button(page.get(), QStringLiteral("Save name"))->isEnabled());
}

// The accent options are buttons to the keyboard: Return and the keypad's Enter choose,
// as Space does.
TEST_F(WorkSettingsWidget, ReturnOrEnterOnAnAccentOptionChoosesIt)
{
    const test::ProgramStyle style;
    auto page = makePage();
    page->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return page->isActiveWindow(); }));
    const struct {
        const char* accent;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {{"Mint", Qt::Key_Return, Qt::NoModifier}, {"Sky", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& press : presses) {
        QPushButton* option = button(page.get(), QString::fromLatin1(press.accent));
        ASSERT_TRUE(option) << press.accent;
        option->setFocus(Qt::TabFocusReason);
        QKeyEvent down(QEvent::KeyPress, press.key, press.modifiers);
        QApplication::sendEvent(option, &down);
        QKeyEvent up(QEvent::KeyRelease, press.key, press.modifiers);
        QApplication::sendEvent(option, &up);
        EXPECT_EQ(tracker().data().accentName, QString::fromLatin1(press.accent));
    }
}

TEST_F(WorkSettingsWidget, TurningSuggestionsOffClosesTheQuestionWithoutRestartingItsCoolDown)
{
    const WorkItem essay = addItem(QStringLiteral("Essay"), WorkGroup::school);
    const WorkItem chemistry = addItem(QStringLiteral("Chemistry"), WorkGroup::school);
    const Session running = test::makeSession(essay, clock.now(), std::nullopt);
    seed([&](TrackingData& data) { data.active = running; });
    const QString app = QStringLiteral("org.kde.kate");
    tracker().askAboutScreenContent(chemistry.id, running.id, app, QStringLiteral("Editor"));
    ASSERT_TRUE(tracker().contextQuestion());
    const Date raised = clock.now();

    auto page = makePage();
    const QString suggest = QStringLiteral("Suggest another work item when screen context matches");
    clock.advance(600);
    toggle(page.get(), suggest)->click();
    QApplication::processEvents();
    EXPECT_FALSE(tracker().contextQuestion());
    toggle(page.get(), suggest)->click();
    QApplication::processEvents();
    ASSERT_NE(tracker().data().contextPromptsEnabled, false);

    // The application may be asked again 1200 s after the question was raised, not after it was closed.
    EXPECT_FALSE(tracker().mayAskAbout(app, raised + 1199));
    EXPECT_TRUE(tracker().mayAskAbout(app, raised + 1200));
}

TEST_F(WorkSettingsWidget, TogglesWriteThroughTheTrackerAndARefusalShowsTheStoredValue)
{
    int closed = 0;
    auto page = makePage();
    page->setContextQuestionCloser([&] { ++closed; });
    const QString suggest = QStringLiteral("Suggest another work item when screen context matches");
    ASSERT_NE(toggle(page.get(), suggest), nullptr);
    EXPECT_TRUE(toggle(page.get(), suggest)->isChecked());
    toggle(page.get(), suggest)->click();
    QApplication::processEvents();
    EXPECT_EQ(tracker().data().contextPromptsEnabled, false);
    EXPECT_EQ(closed, 1);

    const QString blockEnd = QStringLiteral("Clock out at the end of a matching scheduled block");
    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    toggle(page.get(), blockEnd)->click();
    QApplication::processEvents();
    EXPECT_FALSE(toggle(page.get(), blockEnd)->isChecked());
    EXPECT_TRUE(tracker().failure().has_value());

    fileSystem.failAt = test::FailingFileSystem::Step::none;
    button(page.get(), QStringLiteral("Mint"))->click();
    QApplication::processEvents();
    EXPECT_EQ(tracker().data().accentName, QStringLiteral("Mint"));
    EXPECT_TRUE(button(page.get(), QStringLiteral("Mint"))->isChecked());
}

} // namespace
} // namespace plomvex

#include "dashboard/dashboard_window.h"
#include "dashboard/record_pages.h"
#include "dashboard/work_item_editor.h"
#include "dashboard/work_items_model.h"
#include "dashboard/work_items_page.h"

#include "work_items_tracker_fixture.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace plomvex {
namespace {

class WorkItemEditorWidget : public test::RecordPagesTest {
protected:
    // The editor in a dialog, as the dashboard's sheet holds it.
    WorkItemEditor* openEditor(const WorkEditorDraft& draft)
    {
        sheet_ = std::make_unique<QDialog>();
        auto* layout = new QVBoxLayout(sheet_.get());
        auto* editor = new WorkItemEditor(tracker(), sheet_.get());
        layout->addWidget(editor);
        editor->setDraft(draft);
        QObject::connect(editor, &WorkItemEditor::saved, [this](WorkGroup group) { savedGroups_.push_back(group); });
        sheet_->show();
        return editor;
    }

    static void typeText(QWidget* target, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }

    static void pressReturn(QWidget* target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    std::unique_ptr<QDialog> sheet_;
    std::vector<WorkGroup> savedGroups_;
};

TEST_F(WorkItemEditorWidget, EachFieldIsNamedByItsLabelAndKeepsItAsTheUserTypes)
{
    WorkItemEditor* editor = openEditor({});
    auto* name = editor->findChild<QLineEdit*>(QStringLiteral("workName"));
    typeText(name, QStringLiteral("Essay"));
    const std::pair<QWidget*, const char*> fields[] = {
        {editor->findChild<QComboBox*>(), "Category"},
        {name, "Name"},
        {editor->findChild<QLineEdit*>(QStringLiteral("recognitionPhrases")), "Recognition phrases"},
    };
    for (const auto& [field, label] : fields) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(field);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
        ASSERT_TRUE(accessible);
        // A field's name is its label's (a picker's is its value on Linux, where the label
        // reaches screen readers as the relation).
        if (qobject_cast<QLineEdit*>(field))
            EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(label));
        const auto labelledBy = accessible->relations(QAccessible::Label);
        EXPECT_TRUE(std::any_of(labelledBy.begin(), labelledBy.end(), [&](const auto& relation) {
            return relation.first->text(QAccessible::Name) == QString::fromUtf8(label);
        }));
        const auto labels = editor->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* shown) {
            return shown->buddy() == field && shown->text() == QString::fromUtf8(label) && shown->isVisible();
        }));
    }
}

TEST_F(WorkItemEditorWidget, OneReturnPressSavesOnce)
{
    WorkEditorDraft draft;
    draft.draftGroup = WorkGroup::school;
    draft.draft = QStringLiteral("Math");
    WorkItemEditor* editor = openEditor(draft);
    pressReturn(editor->findChild<QLineEdit*>(QStringLiteral("workName")));
    EXPECT_EQ(tracker().data().items.size(), 1u);
    EXPECT_EQ(savedGroups_, std::vector<WorkGroup> {WorkGroup::school});
    EXPECT_FALSE(tracker().failure().has_value());
}

TEST_F(WorkItemEditorWidget, ReturnOnAnEmptyNameShowsTheRuleAndKeepsTheEditorOpen)
{
    WorkItemEditor* editor = openEditor(WorkEditorDraft {});
    auto* main = editor->findChild<QPushButton*>(QStringLiteral("editorMain"));
    auto* start = editor->findChild<QPushButton*>(QStringLiteral("editorStart"));
    EXPECT_FALSE(main->isEnabled());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(start->text(), QStringLiteral("Add & start"));

    pressReturn(editor->findChild<QLineEdit*>(QStringLiteral("workName")));
    auto* failure = editor->findChild<QLabel*>(QStringLiteral("editorFailure"));
    EXPECT_TRUE(failure->isVisible());
    EXPECT_EQ(failure->text(), QStringLiteral("Enter a work name with 1 to 80 characters."));
    EXPECT_TRUE(savedGroups_.empty());
    EXPECT_TRUE(tracker().data().items.empty());
}

TEST_F(WorkItemEditorWidget, ADuplicateIsRefusedThenTypingAFreshNameSaves)
{
    addItem(QStringLiteral("Report"), WorkGroup::quarnel);
    WorkEditorDraft draft;
    draft.draftGroup = WorkGroup::quarnel;
    draft.draft = QStringLiteral("report");
    WorkItemEditor* editor = openEditor(draft);
    auto* main = editor->findChild<QPushButton*>(QStringLiteral("editorMain"));
    main->click();
    EXPECT_EQ(editor->findChild<QLabel*>(QStringLiteral("editorFailure"))->text(),
              QStringLiteral("A work item already has that name."));

    auto* name = editor->findChild<QLineEdit*>(QStringLiteral("workName"));
    name->selectAll();
    typeText(name, QStringLiteral("Review"));
    EXPECT_EQ(editor->draft().draft, QStringLiteral("Review"));
    main->click();
    ASSERT_EQ(tracker().data().items.size(), 2u);
    EXPECT_EQ(tracker().data().items.back().name, QStringLiteral("Review"));
    EXPECT_FALSE(tracker().failure().has_value());
    EXPECT_FALSE(editor->findChild<QLabel*>(QStringLiteral("editorFailure"))->isVisibleTo(editor));
}

TEST_F(WorkItemEditorWidget, ARefusedSaveShowsTheSaveMessageAndStoresNothing)
{
    tracker();
    fileSystem.failAt = test::FailingFileSystem::Step::replace;
    WorkEditorDraft draft;
    draft.draft = QStringLiteral("Anything");
    WorkItemEditor* editor = openEditor(draft);
    editor->findChild<QPushButton*>(QStringLiteral("editorStart"))->click();
    EXPECT_TRUE(savedGroups_.empty());
    EXPECT_TRUE(editor->findChild<QLabel*>(QStringLiteral("editorFailure"))
                    ->text()
                    .startsWith(QString::fromUtf8(kSaveFailurePrefix)));
    EXPECT_FALSE(tracker().data().active.has_value());
}

TEST_F(WorkItemEditorWidget, ThePageListsTheChosenGroupAndStartsAnItem)
{
    const WorkItem loose = addItem(QStringLiteral("Loose"), std::nullopt);
    addItem(QStringLiteral("Job"), WorkGroup::quarnel);
    WorkItemsPage page(tracker());
    std::vector<WorkItem> edits;
    QObject::connect(&page, &WorkItemsPage::editRequested, [&](const WorkItem& item) { edits.push_back(item); });
    page.resize(800, 600);
    page.show();
    QApplication::processEvents();

    const auto tabNamed = [&](const QString& text) -> QPushButton* {
        for (auto* button : page.findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    };
    // A click on a control the list paints in a row.
    const auto clickRow = [&](int row, WorkItemControl control) {
        QWidget* viewport = page.list()->viewport();
        const QPoint at = page.list()->controlRect(row, control).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
        QApplication::processEvents();
    };
    ASSERT_EQ(page.model()->rowCount(), 1); // only the work group's item
    EXPECT_EQ(page.model()->row(0).actionText, QStringLiteral("Start"));
    tabNamed(QStringLiteral("Personal"))->click();
    QApplication::processEvents();
    EXPECT_EQ(page.workspace(), WorkGroup::personal);
    clickRow(0, WorkItemControl::edit);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].id, loose.id);

    clickRow(0, WorkItemControl::action);
    ASSERT_TRUE(tracker().activeItem().has_value());
    EXPECT_EQ(tracker().activeItem()->id, loose.id);
    EXPECT_EQ(page.model()->row(0).action, WorkItemAction::current);
    EXPECT_EQ(page.model()->row(0).actionText, QStringLiteral("Current"));
}

TEST_F(WorkItemEditorWidget, InTheDashboardASaveClosesTheSheetAndShowsTheSavedGroup)
{
    DashboardWindow window(tracker());
    installRecordPages(window);
    window.setReduceMotion(true);
    window.show();
    tracker().setNewWorkGroup(WorkGroup::school);
    tracker().setCreateWork(true);
    QApplication::processEvents();
    ASSERT_NE(window.editorSheet(), nullptr);
    auto* editor = window.editorSheet()->findChild<WorkItemEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->draft().draftGroup, WorkGroup::school);

    auto* name = editor->findChild<QLineEdit*>(QStringLiteral("workName"));
    typeText(name, QStringLiteral("Biology"));
    pressReturn(name);
    QApplication::processEvents();
    ASSERT_EQ(tracker().data().items.size(), 1u);
    EXPECT_EQ(tracker().data().items[0].group, WorkGroup::school);
    EXPECT_FALSE(window.state().showEditor);
    EXPECT_EQ(window.state().workspace, WorkGroup::school);
    EXPECT_EQ(window.page(), Dashboard::Page::work);
}

} // namespace
} // namespace plomvex

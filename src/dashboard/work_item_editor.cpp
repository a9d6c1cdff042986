#include "dashboard/work_item_editor.h"

#include "ui/dashboard_widgets.h"
#include "dashboard/dashboard_window.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/work_items_content.h"
#include "engine/tracker.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr int kFormSpacing = 15;

QColor systemOrange()
{
    return rgbColor(1.0, 0.584, 0.0);
}

} // namespace

WorkItemEditor::WorkItemEditor(Tracker& tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kFormSpacing);

    title_ = makeTextLabel(QString(), 20, QFont::DemiBold, Palette::text(), this);
    layout->addWidget(title_);

    // The fields are labelled in a form: a placeholder is gone once the user types, and
    // screen readers take a field's name from its label.
    auto* form = new QFormLayout;
    const auto fieldLabel = [this](const char* text, QWidget* field) {
        QLabel* label = makeTextLabel(QString::fromUtf8(text), 13, QFont::Normal, Palette::text(), this);
        label->setBuddy(field);
        return label;
    };
    category_ = new QComboBox(this);
    for (WorkGroup group : workItemsGroupOrder())
        category_->addItem(workGroupLabel(group), int(group));
    category_->setAccessibleName(QStringLiteral("Category"));
    form->addRow(fieldLabel("Category", category_), category_);
    layout->addLayout(form);
    connect(category_, &QComboBox::activated, this, [this](int index) {
        draft_.draftGroup = WorkGroup(category_->itemData(index).toInt());
        emit draftChanged();
        render();
    });

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("workName"));
    form->addRow(fieldLabel("Name", name_), name_);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.draft = text;
        emit draftChanged();
        render();
    });
    // Return in the name field saves even with an empty name, which then shows the name rule.
    connect(name_, &QLineEdit::returnPressed, this, [this] { save(false); });

    phrases_ = new QLineEdit(this);
    phrases_->setObjectName(QStringLiteral("recognitionPhrases"));
    phrases_->setPlaceholderText(QString::fromUtf8(kPhrasesPlaceholder));
    form->addRow(fieldLabel("Recognition phrases", phrases_), phrases_);
    connect(phrases_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.contextTerms = text;
        emit draftChanged();
    });
    // Elsewhere Return is the main button's key, so it acts only while that is enabled.
    connect(phrases_, &QLineEdit::returnPressed, this, [this] {
        if (main_->isEnabled())
            save(false);
    });

    QLabel* hint = makeCaption(QString::fromUtf8(kPhrasesHint), this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    failure_ = makeEditorFailureLine(systemOrange(), this);
    layout->addWidget(failure_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new ActionButton(QStringLiteral("Cancel"), false, this);
    neverDefault(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] {
        tracker_.clearFailure();
        emit cancelled();
    });
    buttons->addWidget(cancel);
    main_ = new ActionButton(QStringLiteral("Add"), true, this);
    main_->setObjectName(QStringLiteral("editorMain"));
    neverDefault(main_);
    connect(main_, &QPushButton::clicked, this, [this] { save(false); });
    buttons->addWidget(main_);
    start_ = new ActionButton(QStringLiteral("Add & start"), false, this);
    start_->setObjectName(QStringLiteral("editorStart"));
    neverDefault(start_);
    connect(start_, &QPushButton::clicked, this, [this] { save(true); });
    buttons->addWidget(start_);
    layout->addLayout(buttons);

    connect(&tracker_, &Tracker::failureChanged, this, &WorkItemEditor::render);
    connect(&tracker_, &Tracker::dataChanged, this, &WorkItemEditor::render);
    render();
    name_->setFocus();
}

void WorkItemEditor::setDraft(const WorkEditorDraft& draft)
{
    draft_ = draft;
    name_->setText(draft_.draft);
    phrases_->setText(draft_.contextTerms);
    render();
    name_->setFocus();
}

void WorkItemEditor::save(bool start)
{
    if (saveWorkItem(tracker_, draft_, start, recordManualSwitch_))
        emit saved(draft_.draftGroup);
}

void WorkItemEditor::render()
{
    const WorkEditorContent content = workEditorContent(draft_, tracker_.activeItem().has_value(), tracker_.failure());
    title_->setText(content.title);
    category_->setCurrentIndex(category_->findData(int(draft_.draftGroup)));
    name_->setPlaceholderText(content.namePlaceholder);
    failure_->setText(content.failure.value_or(QString()));
    const bool failureChanged = failure_->isVisibleTo(this) != content.failure.has_value();
    failure_->setVisible(content.failure.has_value());
    main_->setText(content.mainButton);
    main_->setEnabled(content.buttonsEnabled);
    start_->setVisible(content.startButton.has_value());
    start_->setText(content.startButton.value_or(QString()));
    start_->setEnabled(content.buttonsEnabled);
    main_->updateGeometry();
    start_->updateGeometry();
    // The sheet grows with the failure line instead of squeezing the wrapped hint above it.
    if (failureChanged && window() != this && layout()) {
        layout()->activate();
        window()->adjustSize();
    }
}

QWidget* makeWorkItemEditor(const Dashboard::EditorContext& context)
{
    auto* editor = new WorkItemEditor(context.tracker, context.parent);
    Dashboard::State* state = &context.state;
    editor->setDraft({state->editing, state->draft, state->draftGroup, state->contextTerms});
    QObject::connect(editor, &WorkItemEditor::draftChanged, editor, [editor, state] {
        state->draft = editor->draft().draft;
        state->draftGroup = editor->draft().draftGroup;
        state->contextTerms = editor->draft().contextTerms;
    });
    QObject::connect(editor, &WorkItemEditor::cancelled, editor, [cancel = context.cancel] {
        if (cancel)
            cancel();
    });
    QObject::connect(editor, &WorkItemEditor::saved, editor, [state, close = context.close](WorkGroup group) {
        state->workspace = group;
        if (close)
            close();
    });
    return editor;
}

} // namespace plomvex

#pragma once

#include "ui/copied_feedback.h"
#include "ui/render_coalescer.h"
#include "ui/style_panel.h"
#include "pages/goal_fields.h"
#include "pages/goals_content.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace plomvex {

class GoalCard;
class GoalFieldsView;
class Sheet;
class PreviewBody;
class SegmentedControl;
class Tracker;
namespace Dashboard {
struct PageContext;
}

// The goal editor sheet's form: the goal rows, the e-mail rule and Cancel / Save goal.
class GoalEditor : public QWidget {
    Q_OBJECT

public:
    GoalEditor(Tracker& tracker, std::optional<WeeklyGoal> existing, QWidget* parent = nullptr);

    // Saves through the Tracker; true when stored (then `saved` is emitted).
    bool save();
    const GoalEditorDraft& draft() const { return draft_; }
    GoalFieldsView* fields() const { return fields_; }

signals:
    void saved();
    void cancelled();

private:
    Tracker& tracker_;
    std::optional<WeeklyGoal> existing_;
    GoalEditorDraft draft_;
    GoalFieldsView* fields_;
    QCheckBox* emailEnabled_;
    QWidget* ruleRows_;
    QLineEdit* recipient_;
    QLineEdit* threshold_;
};

// The accountability e-mail preview sheet's content. Recomposed on every Tracker change,
// so the test period follows the running clock; it only ever copies to the clipboard.
class EmailPreviewView : public QWidget {
    Q_OBJECT

public:
    EmailPreviewView(Tracker& tracker, WeeklyGoal goal, EmailRule rule, QWidget* parent = nullptr);

    void setTest(bool test);
    bool test() const { return test_; }
    bool copied() const { return copied_->showsCopied(); }
    void copyPreview();
    const EmailPreview& preview() const { return preview_; }

signals:
    void closeRequested();

private:
    void render();

    Tracker& tracker_;
    WeeklyGoal goal_;
    EmailRule rule_;
    bool test_ = false;
    EmailPreview preview_;
    SegmentedControl* period_;
    QLabel* verdict_;
    QLabel* recipient_;
    QLabel* subject_;
    PreviewBody* body_;
    QPushButton* copy_;
    CopiedFeedback* copied_ = nullptr; // the copy button's word
    RenderCoalescer rendering_{this, [this] { render(); }};
};

// The "Goals" page: the week picker, one card per weekly goal with its figures and
// rule verdict, and the check-in settings below. Built once; a Tracker change updates
// the cards in place (a card is made or removed only when a goal is added or removed).
class GoalsPage : public QWidget {
    Q_OBJECT

public:
    explicit GoalsPage(Tracker& tracker, QWidget* parent = nullptr);

    // The check-in and verification settings shown below the cards.
    void setSettingsSection(QWidget* section);

    int weekOffset() const { return weekOffset_; }
    void setWeekOffset(int offset);
    // The actions of the header and the cards.
    void openEditor(const std::optional<WeeklyGoal>& goal);
    void openPreview(const WeeklyGoal& goal);
    void askRemoval(const WeeklyGoal& goal);

    QWidget* editorSheet() const { return editorSheet_; }
    QWidget* previewSheet() const { return previewSheet_; }
    QWidget* removalDialog() const { return removalDialog_; }
    const std::map<QUuid, GoalCard*>& cards() const { return cards_; }
    QLabel* weekRange() const { return range_; }
    QWidget* emptyCard() const { return empty_; }

protected:
    // Leaving the page forgets its view state: it comes back on this week.
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    std::optional<WeeklyGoal> storedGoal(const QUuid& id) const;

    Tracker& tracker_;
    int weekOffset_ = 0;
    SegmentedControl* week_;
    QLabel* range_;
    QWidget* empty_;
    QVBoxLayout* cardsLayout_;
    QWidget* settingsSlot_;
    std::map<QUuid, GoalCard*> cards_;
    std::vector<QUuid> order_;
    QPointer<QWidget> editorSheet_;
    QPointer<QWidget> previewSheet_;
    QPointer<QWidget> removalDialog_;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

// One goal's card; `apply` changes only the texts and values.
class GoalCard : public PanelCard {
    Q_OBJECT

public:
    explicit GoalCard(QWidget* parent = nullptr);
    void apply(const GoalCardContent& content);
    const GoalCardContent& content() const { return content_; }

signals:
    void editRequested();
    void removeRequested();
    void previewRequested();

private:
    GoalCardContent content_;
    bool applied_ = false;
    QLabel* title_;
    QLabel* basis_;
    QLabel* credited_;
    QLabel* target_;
    QLabel* percent_;
    class ProgressLine* bar_;
    QLabel* remaining_;
    std::array<QLabel*, 3> tileValues_ {};
    std::array<QLabel*, 3> tileLabels_ {};
    QWidget* ruleSection_;
    QLabel* rule_;
};

QWidget* makeGoalsPage(const Dashboard::PageContext& context);

} // namespace plomvex

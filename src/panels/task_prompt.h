#pragma once

#include "panels/task_prompt_content.h"

#include <QObject>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;

namespace plomvex {

struct DesktopLayout;
class PanelWindow;
class PanelWindows;
class PetQuickSwitch;
class Tracker;
class WorkChoiceList;
class WorkTimerActions;

// "Is this the right task?": the offered item with Yes and No, then the pet's switch
// circle, then the whole work list with Pause and Clock out. Every answer goes through
// `Tracker::answerContextQuestion`; Return answers "Yes" while the question is asked.
class TaskPromptView : public QWidget {
public:
    struct Actions {
        std::function<void(PromptStage, const ContextQuestion&)> changeStage;
        std::function<void()> didFinish;
    };
    TaskPromptView(Tracker& tracker, Actions actions, QWidget* parent = nullptr);

    void setStage(PromptStage stage);
    PromptStage stage() const { return stage_; }
    void refresh();
    // Answers the open question with the item; false when the Tracker refused.
    bool answer(const WorkItem& item);
    std::optional<WorkItem> offered() const;
    // The offered item's line as shown: cut with an ellipsis where the panel is too narrow.
    QLabel* offeredLine() const { return offeredLine_; }
    PetQuickSwitch* quickSwitch() const { return switch_; }
    WorkTimerActions* timerActions() const { return timerActions_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void changeStage(PromptStage stage);
    void showOfferedLine();

    Tracker& tracker_;
    Actions actions_;
    PromptStage stage_ = PromptStage::confirm;
    QStackedLayout* stages_;
    QLabel* offeredLine_;
    QString offeredText_;
    std::optional<WorkItem> offeredItem_; // the item `offeredText_` names
    PetQuickSwitch* switch_;
    WorkChoiceList* list_;
    WorkTimerActions* timerActions_;
};

// The owner of the task prompt: shows it centred while the open context question yields
// an item, sized by its stage.
class TaskPrompt final : public QObject {
public:
    TaskPrompt(Tracker& tracker, PanelWindows* windows, QObject* parent = nullptr);
    ~TaskPrompt() override;

    void update(std::optional<bool> inactive);
    void setStage(PromptStage stage, const ContextQuestion& question);

    PanelWindow* panel() const { return panel_; }
    TaskPromptView* view() const { return view_; }
    const PromptState& state() const { return state_; }
    // Where the screens are read from (the real desktop unless a test gives its own).
    void setDesktopLayout(std::function<DesktopLayout()> layout) { layout_ = std::move(layout); }

private:
    Tracker& tracker_;
    PanelWindow* panel_;
    TaskPromptView* view_;
    PromptState state_;
    std::function<DesktopLayout()> layout_;
};

} // namespace plomvex

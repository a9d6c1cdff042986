#include "panels/task_prompt.h"

#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "engine/tracker.h"
#include "panels/panel_window.h"
#include "panels/pet_controls.h"
#include "panels/work_choice_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

namespace {

constexpr double kConfirmRadius = 19;
constexpr double kAllWorkRadius = 18;
constexpr int kAnswerWidth = 74;
constexpr int kConfirmPadding = 16;

// Glass under text is at least this strong: blended without the blur a glass material has,
// a page's lines behind would read between the prompt's own.
constexpr double kTextGlassOpacity = 0.97;

// A page of text drawn on the popup glass.
class GlassPage : public QWidget {
public:
    GlassPage(double radius, double opacity, QWidget* parent)
        : QWidget(parent), radius_(radius), opacity_(std::max(opacity, kTextGlassOpacity))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPopupGlass(painter, this, QRectF(rect()), radius_, opacity_);
    }

private:
    double radius_;
    double opacity_;
};

} // namespace

TaskPromptView::TaskPromptView(Tracker& tracker, Actions actions, QWidget* parent)
    : QWidget(parent), tracker_(tracker), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("taskPromptView"));
    stages_ = new QStackedLayout(this);

    // confirm
    auto* confirm = new GlassPage(kConfirmRadius, 0.96, this);
    auto* column = new QVBoxLayout(confirm);
    column->setContentsMargins(kConfirmPadding, 0, kConfirmPadding, 0);
    column->setSpacing(9);
    column->addStretch(1);
    QLabel* title = makeTextLabel(QStringLiteral("Is this the right task?"), 19, QFont::DemiBold, Palette::text(), confirm);
    title->setAccessibleDescription(QStringLiteral("header"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    offeredLine_ = makeTextLabel(QString(), 13, QFont::Medium, Palette::muted(), confirm);
    column->addWidget(offeredLine_, 0, Qt::AlignHCenter);
    column->addSpacing(3);
    auto* answers = new QHBoxLayout();
    answers->setSpacing(9);
    auto* yes = new ActionButton(QStringLiteral("Yes"), true, confirm);
    auto* no = new ActionButton(QStringLiteral("No"), false, confirm);
    yes->setObjectName(QStringLiteral("promptYes"));
    no->setObjectName(QStringLiteral("promptNo"));
    for (ActionButton* button : {yes, no})
        button->setFixedWidth(kAnswerWidth);
    const auto answerOffered = [this] {
        if (const std::optional<WorkItem> item = offered())
            answer(*item);
    };
    connect(yes, &QPushButton::clicked, this, answerOffered);
    // "Yes" is the default button: Return answers it while the prompt has the keyboard and
    // nothing in it takes the key (a focused "No" goes to the circle), and only while the
    // question itself is shown; on the circle or the list it would answer for an item the
    // user no longer looks at, and there Return presses the focused choice.
    yes->setDefault(true);
    connect(no, &QPushButton::clicked, this, [this] { changeStage(PromptStage::circle); });
    answers->addStretch(1);
    answers->addWidget(yes);
    answers->addWidget(no);
    answers->addStretch(1);
    column->addLayout(answers);
    column->addStretch(1);
    stages_->addWidget(confirm);

    // circle: the pet's switch circle, answering the question with the chosen item
    switch_ = new PetQuickSwitch(tracker_,
                                 {[this] { changeStage(PromptStage::allWork); },
                                  [this] {
                                      if (actions_.didFinish)
                                          actions_.didFinish();
                                  },
                                  [this](const WorkItem& item) { answer(item); }},
                                 this);
    stages_->addWidget(switch_);

    // all work
    auto* all = new GlassPage(kAllWorkRadius, 0.9, this);
    auto* allColumn = new QVBoxLayout(all);
    allColumn->setContentsMargins(12, 12, 12, 12);
    allColumn->setSpacing(10);
    list_ = new WorkChoiceList(tracker_, true,
                               {[this](const WorkItem& item) { answer(item); },
                                [this] { changeStage(PromptStage::circle); },
                                {}},
                               all);
    allColumn->addWidget(list_, 1);
    timerActions_ = new WorkTimerActions(tracker_, [this] {
        if (actions_.didFinish)
            actions_.didFinish();
    }, all);
    allColumn->addWidget(timerActions_);
    stages_->addWidget(all);

    connect(&tracker_, &Tracker::dataChanged, this, &TaskPromptView::refresh);
    connect(&tracker_, &Tracker::contextQuestionChanged, this, &TaskPromptView::refresh);
    refresh();
}

std::optional<WorkItem> TaskPromptView::offered() const
{
    const std::optional<ContextQuestion>& question = tracker_.contextQuestion();
    return question ? tracker_.itemForOpenQuestion(*question) : std::nullopt;
}

bool TaskPromptView::answer(const WorkItem& item)
{
    const std::optional<ContextQuestion> question = tracker_.contextQuestion();
    if (!question || !tracker_.answerContextQuestion(item.id, *question))
        return false; // refused: the prompt stays in its stage
    if (actions_.didFinish)
        actions_.didFinish();
    return true;
}

void TaskPromptView::changeStage(PromptStage stage)
{
    if (tracker_.contextQuestion() && actions_.changeStage)
        actions_.changeStage(stage, *tracker_.contextQuestion());
}

void TaskPromptView::setStage(PromptStage stage)
{
    stage_ = stage;
    stages_->setCurrentIndex(int(stage));
    refresh();
    // Holds may have run out since the circle was last shown.
    if (stage_ == PromptStage::circle)
        switch_->refresh();
}

void TaskPromptView::refresh()
{
    const std::optional<WorkItem> item = offered();
    // Without an offered item (answered, or a check-in came) the content empties at once.
    stages_->currentWidget()->setVisible(item.has_value());
    offeredItem_ = item;
    offeredText_ = item ? offeredItemLine(*item) : QString();
    showOfferedLine();
}

void TaskPromptView::showOfferedLine()
{
    // One line: a long name ends in an ellipsis inside the panel's padding, never cut
    // mid-letter at its edge, and the group still follows it. The whole line stays the
    // label's accessible name.
    const int room = std::max(0, width() - 2 * kConfirmPadding);
    const QString shown = offeredItem_ ? fittedOfferedItemLine(*offeredItem_, offeredLine_->font(), room) : QString();
    setTextIfChanged(offeredLine_, shown);
    offeredLine_->setAccessibleName(offeredText_);
}

void TaskPromptView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    showOfferedLine();
}

TaskPrompt::TaskPrompt(Tracker& tracker, PanelWindows* windows, QObject* parent) : QObject(parent), tracker_(tracker)
{
    PanelLook look {QStringLiteral("PLOMVEX task confirmation"), promptStageSize(PromptStage::confirm), kConfirmRadius,
                    true};
    look.takesKeyboard = true; // Return answers it
    panel_ = new PanelWindow(look, windows);
    QPointer<TaskPrompt> self(this);
    view_ = new TaskPromptView(tracker_,
                               {[self](PromptStage stage, const ContextQuestion& question) {
                                    if (self)
                                        self->setStage(stage, question);
                                },
                                [self] {
                                    if (self)
                                        self->update(std::nullopt);
                                }},
                               panel_);
    panel_->setContent(view_);
}

TaskPrompt::~TaskPrompt()
{
    delete panel_;
}

void TaskPrompt::setStage(PromptStage stage, const ContextQuestion& question)
{
    if (!tracker_.itemForOpenQuestion(question))
        return; // answered or dropped between the click and the change
    state_.stage = stage;
    update(std::nullopt);
}

void TaskPrompt::update(std::optional<bool> inactive)
{
    const std::optional<ContextQuestion>& question = tracker_.contextQuestion();
    const bool hasItem = question && tracker_.itemForOpenQuestion(*question);
    if (!updatePromptState(state_, inactive, question, hasItem)) {
        panel_->orderOut();
        return;
    }
    if (view_->stage() != state_.stage) {
        view_->setStage(state_.stage);
        // Two stages clamped to one frame on a small screen change shape without a resize.
        panel_->reshape();
    }
    const DesktopLayout layout = layout_ ? layout_() : currentDesktopLayout();
    const std::optional<size_t> own = panel_->isVisible() ? layout.indexOf(panel_->screen()) : std::nullopt;
    const std::optional<size_t> screen = centredPanelScreen(layout.screens, own, layout.pointer);
    if (!screen)
        return;
    const QRectF target = taskPromptFrame(promptStageSize(state_.stage), layout.screens[*screen].visibleFrame);
    // On a small screen two stages may clamp to one frame; the shadow follows the stage.
    panel_->setHasShadow(promptStageHasShadow(state_.stage));
    if (panel_->geometry() != layout.space.toWindow(target))
        panel_->setDesktopFrame(target, layout.space);
    panel_->orderFront();
}

} // namespace plomvex

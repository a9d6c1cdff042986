#include "panels/task_prompt.h"

#include "dashboard/dashboard_widgets.h"
#include "dashboard/palette.h"
#include "dashboard/style_action_button.h"
#include "dashboard/style_panel.h"
#include "engine/switch_holds.h"
#include "engine/tracker.h"
#include "panels/check_in_content.h"
#include "panels/panel_window.h"
#include "panels/work_choice_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr double kConfirmRadius = 19;
constexpr double kAllWorkRadius = 18;
constexpr double kRingRadius = 26;
constexpr int kAnswerWidth = 74;
constexpr int kCentreSide = 116;

// A page drawn on the popup glass.
class GlassPage : public QWidget {
public:
    GlassPage(double radius, double opacity, QWidget* parent) : QWidget(parent), radius_(radius), opacity_(opacity) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintPopupGlass(painter, QRectF(rect()), radius_, opacity_, false);
    }

private:
    double radius_;
    double opacity_;
};

// The ring's centre: a round button that opens all work items.
class CentreButton : public QPushButton {
public:
    explicit CentreButton(QWidget* parent) : QPushButton(QStringLiteral("All work"), parent)
    {
        setAccessibleDescription(QStringLiteral("Opens all work items"));
        setFixedSize(kCentreSide, kCentreSide);
        setCursor(Qt::PointingHandCursor);
        QFont font;
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        setFont(font);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.7 : 1.0);
        painter.setPen(QPen(workAccent(this), 2));
        painter.setBrush(Palette::card());
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        painter.setPen(Palette::text());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

} // namespace

QuickSwitchRing::QuickSwitchRing(Tracker& tracker, Actions actions, QWidget* parent)
    : QWidget(parent), tracker_(tracker), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("quickSwitchRing"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(22);
    workColumn_ = new QWidget(this);
    schoolColumn_ = new QWidget(this);
    for (QWidget* column : {workColumn_, schoolColumn_}) {
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
    }
    auto* centre = new CentreButton(this);
    connect(centre, &QPushButton::clicked, this, [this] {
        if (actions_.openAll)
            actions_.openAll();
    });
    row->addWidget(workColumn_, 1);
    row->addWidget(centre, 0, Qt::AlignCenter);
    row->addWidget(schoolColumn_, 1);
    refresh();
}

void QuickSwitchRing::refresh()
{
    const HomeMetrics metrics = tracker_.homeMetrics();
    const std::vector<SwitchHold> holds = activeSwitchHolds(tracker_.data(), tracker_.now());
    const std::optional<WorkItem> active = tracker_.activeItem();
    std::vector<WorkItem> work =
        quickSwitchChoices(WorkGroup::quarnel, metrics.workChoices, holds, tracker_.data(), active, true);
    std::vector<WorkItem> school =
        quickSwitchChoices(WorkGroup::school, metrics.schoolChoices, holds, tracker_.data(), active, true);
    if (work == work_ && school == school_ && !workColumn_->layout()->isEmpty())
        return;
    work_ = std::move(work);
    school_ = std::move(school);
    const auto fill = [this](QWidget* column, const QString& title, const std::vector<WorkItem>& items) {
        clearLayout(column->layout());
        auto* layout = static_cast<QVBoxLayout*>(column->layout());
        layout->addStretch(1);
        layout->addWidget(makeCaption(title, column));
        for (const WorkItem& item : items) {
            auto* button = new ActionButton(item.name, false, column);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setMinimumWidth(0);
            connect(button, &QPushButton::clicked, this, [this, item] {
                if (actions_.choose)
                    actions_.choose(item);
            });
            layout->addWidget(button);
        }
        layout->addStretch(1);
    };
    fill(workColumn_, QStringLiteral("Work"), work_);
    fill(schoolColumn_, QStringLiteral("School"), school_);
}

void QuickSwitchRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPopupGlass(painter, QRectF(rect()), kRingRadius, 0.96, false);
}

TaskPromptView::TaskPromptView(Tracker& tracker, Actions actions, QWidget* parent)
    : QWidget(parent), tracker_(tracker), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("taskPromptView"));
    stages_ = new QStackedLayout(this);

    // confirm
    auto* confirm = new GlassPage(kConfirmRadius, 0.96, this);
    auto* column = new QVBoxLayout(confirm);
    column->setContentsMargins(16, 0, 16, 0);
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
    // "Yes" is the default action: Return answers it while the prompt has the keyboard.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), confirm);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, answerOffered] {
            if (stage_ == PromptStage::confirm)
                answerOffered();
        });
    }
    connect(no, &QPushButton::clicked, this, [this] {
        if (tracker_.contextQuestion() && actions_.changeStage)
            actions_.changeStage(PromptStage::circle, *tracker_.contextQuestion());
    });
    answers->addStretch(1);
    answers->addWidget(yes);
    answers->addWidget(no);
    answers->addStretch(1);
    column->addLayout(answers);
    column->addStretch(1);
    stages_->addWidget(confirm);

    // circle
    ring_ = new QuickSwitchRing(tracker_,
                                {[this](const WorkItem& item) { answer(item); },
                                 [this] {
                                     if (tracker_.contextQuestion() && actions_.changeStage)
                                         actions_.changeStage(PromptStage::allWork, *tracker_.contextQuestion());
                                 }},
                                this);
    stages_->addWidget(ring_);

    // all work
    auto* all = new GlassPage(kAllWorkRadius, 0.9, this);
    auto* allColumn = new QVBoxLayout(all);
    allColumn->setContentsMargins(12, 12, 12, 12);
    allColumn->setSpacing(10);
    list_ = new WorkChoiceList(tracker_, true,
                               {[this](const WorkItem& item) { answer(item); },
                                [this] {
                                    if (tracker_.contextQuestion() && actions_.changeStage)
                                        actions_.changeStage(PromptStage::circle, *tracker_.contextQuestion());
                                },
                                {}},
                               all);
    allColumn->addWidget(list_, 1);
    auto* timerActions = new QHBoxLayout();
    auto* pause = new ActionButton(QStringLiteral("Pause"), false, all);
    auto* clockOut = new ActionButton(QStringLiteral("Clock out"), false, all);
    connect(pause, &QPushButton::clicked, this, [this] {
        pauseNow(tracker_);
        if (!tracker_.activeItem() && actions_.didFinish)
            actions_.didFinish();
    });
    connect(clockOut, &QPushButton::clicked, this, [this] {
        tracker_.clockOut();
        if (!tracker_.activeItem() && !tracker_.pausedItem() && actions_.didFinish)
            actions_.didFinish();
    });
    timerActions->addWidget(pause);
    timerActions->addWidget(clockOut);
    timerActions->addStretch(1);
    allColumn->addLayout(timerActions);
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

void TaskPromptView::setStage(PromptStage stage)
{
    stage_ = stage;
    stages_->setCurrentIndex(int(stage));
    refresh();
}

void TaskPromptView::refresh()
{
    const std::optional<WorkItem> item = offered();
    // Without an offered item (answered, or a check-in came) the content empties at once.
    stages_->currentWidget()->setVisible(item.has_value());
    offeredLine_->setText(item ? offeredItemLine(*item) : QString());
    if (item && stage_ == PromptStage::circle)
        ring_->refresh();
}

void TaskPromptView::paintEvent(QPaintEvent*) {}

TaskPrompt::TaskPrompt(Tracker& tracker, PanelWindows* windows, QObject* parent) : QObject(parent), tracker_(tracker)
{
    panel_ = new PanelWindow({QStringLiteral("PLOMVEX task confirmation"), promptStageSize(PromptStage::confirm),
                              kConfirmRadius, true},
                             windows);
    setWorkAccent(panel_, accentColor(accentChoice(tracker_.data())));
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
    connect(&tracker_, &Tracker::dataChanged, this,
            [this] { setWorkAccent(panel_, accentColor(accentChoice(tracker_.data()))); });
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
    if (view_->stage() != state_.stage)
        view_->setStage(state_.stage);
    const DesktopLayout layout = currentDesktopLayout();
    const std::optional<size_t> own = panel_->isVisible() ? layout.indexOf(panel_->screen()) : std::nullopt;
    const std::optional<size_t> screen = centredPanelScreen(layout.screens, own, layout.pointer);
    if (!screen)
        return;
    const QRectF target = taskPromptFrame(promptStageSize(state_.stage), layout.screens[*screen].visibleFrame);
    if (panel_->geometry() != layout.space.toWindow(target)) {
        panel_->setHasShadow(promptStageHasShadow(state_.stage));
        panel_->setDesktopFrame(target, layout.space);
    }
    panel_->orderFront();
}

} // namespace plomvex

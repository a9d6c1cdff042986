#include "home/home_clock_controls.h"

#include "ui/name_label.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "engine/tracker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace plomvex {

std::optional<QString> homeClockControlsButton(bool enabled, bool showingWork, bool preview)
{
    if (enabled)
        return showingWork ? std::optional<QString>(QStringLiteral("Show clock")) : std::nullopt;
    return preview ? QStringLiteral("End preview") : QStringLiteral("Preview clock");
}

QString homeClockPercentText(double value)
{
    return QString::number(std::isfinite(value) ? qint64(std::trunc(value)) : 0) + QStringLiteral("%");
}

namespace {

QLabel* mutedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::muted());
    label->setPalette(palette);
    return label;
}

void setChecked(QCheckBox* box, bool checked)
{
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

void setSliderValue(const HomeClockControls::Slider& slider, double value)
{
    const QSignalBlocker block(slider.slider);
    slider.slider->setValue(int(std::lround(value)));
    slider.value->setText(homeClockPercentText(value));
}

void setIndex(QComboBox* box, int index)
{
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

} // namespace

HomeClockControls::HomeClockControls(Tracker& tracker, Dashboard::State& state, std::function<void()> refresh,
                                     QWidget* parent)
    : QWidget(parent), tracker_(tracker), state_(state), refresh_(std::move(refresh)), rendering_(this, [this] { render(); })
{
    setFixedWidth(307);
    setAutoFillBackground(false);
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    setFont(font);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(17, 17, 17, 17);
    column->setSpacing(14);

    displayTime_ = new QCheckBox(QStringLiteral("Display time"), this);
    column->addWidget(displayTime_);
    connect(displayTime_, &QCheckBox::toggled, this, [this](bool on) {
        change([on](HomeClockPreferences& p) { p.enabled = on; });
        state_.clockPreview = false;
        state_.showingWork = false;
        if (refresh_)
            refresh_();
        rendering_.schedule();
    });

    const auto sliderBlock = [this, column](const QString& label, int low, int high,
                                            std::function<void(HomeClockPreferences&, double)> set) {
        auto* block = new QWidget(this);
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(2);
        auto* row = new QHBoxLayout();
        row->addWidget(new QLabel(label, block));
        row->addStretch(1);
        Slider slider;
        slider.value = mutedLabel(QString(), block);
        row->addWidget(slider.value);
        blockColumn->addLayout(row);
        slider.slider = new QSlider(Qt::Horizontal, block);
        slider.slider->setRange(low, high);
        slider.slider->setSingleStep(1);
        slider.slider->setAccessibleName(label);
        blockColumn->addWidget(slider.slider);
        column->addWidget(block);
        connect(slider.slider, &QSlider::valueChanged, this, [this, set, slider](int value) {
            slider.value->setText(homeClockPercentText(value));
            change([set, value](HomeClockPreferences& p) { set(p, value); });
        });
        return slider;
    };
    shade_ = sliderBlock(QStringLiteral("Background shade"), 28, 72, [](HomeClockPreferences& p, double v) { p.shade = v; });
    clockSize_ = sliderBlock(QStringLiteral("Clock size"), 60, 125, [](HomeClockPreferences& p, double v) { p.clockSize = v; });
    quoteSize_ = sliderBlock(QStringLiteral("Quote size"), 70, 150, [](HomeClockPreferences& p, double v) { p.quoteSize = v; });

    const auto picker = [this, column](const QString& label) {
        auto* row = new QHBoxLayout();
        row->addWidget(new QLabel(label, this));
        row->addStretch(1);
        auto* box = new QComboBox(this);
        box->setAccessibleName(label);
        row->addWidget(box);
        column->addLayout(row);
        return box;
    };
    mood_ = picker(QStringLiteral("Quote mood"));
    for (QuoteMood mood : allQuoteMoods())
        mood_->addItem(storedText(mood));
    connect(mood_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            change([index](HomeClockPreferences& p) { p.mood = allQuoteMoods()[size_t(index)]; });
    });
    method_ = picker(QStringLiteral("Timer method"));
    for (FocusMethod method : allFocusMethods())
        method_->addItem(storedText(method));
    connect(method_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            change([index](HomeClockPreferences& p) { p.method = allFocusMethods()[size_t(index)]; });
    });
    focusNote_ = mutedLabel(QStringLiteral("Clock in to start a focus block. Work pauses and saves when the break begins."), this);
    focusNote_->setWordWrap(true);
    QFont caption = focusNote_->font();
    caption.setPixelSize(11);
    focusNote_->setFont(caption);
    column->addWidget(focusNote_);

    showGoal_ = new QCheckBox(QStringLiteral("Display goal progress"), this);
    column->addWidget(showGoal_);
    connect(showGoal_, &QCheckBox::toggled, this, [this](bool on) { change([on](HomeClockPreferences& p) { p.showGoal = on; }); });
    goalPickers_ = new QWidget(this);
    auto* goalColumn = new QVBoxLayout(goalPickers_);
    goalColumn->setContentsMargins(0, 0, 0, 0);
    goalColumn->setSpacing(14);
    column->addWidget(goalPickers_);
    const auto goalPicker = [this, goalColumn](const QString& label) {
        auto* row = new QHBoxLayout();
        row->addWidget(new QLabel(label, goalPickers_));
        row->addStretch(1);
        auto* box = new NamePicker(goalPickers_);
        box->setAccessibleName(label);
        row->addWidget(box);
        goalColumn->addLayout(row);
        return box;
    };
    goal_ = goalPicker(QStringLiteral("Home goal"));
    connect(goal_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        const QVariant id = goal_->itemData(index);
        change([id](HomeClockPreferences& p) {
            p.goalID = id.isValid() ? std::optional<QUuid>(id.toUuid()) : std::nullopt;
        });
    });
    goalStyle_ = goalPicker(QStringLiteral("Goal display"));
    for (HomeGoalStyle style : allHomeGoalStyles())
        goalStyle_->addItem(storedText(style));
    connect(goalStyle_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            change([index](HomeClockPreferences& p) { p.goalStyle = allHomeGoalStyles()[size_t(index)]; });
    });

    music_ = new QCheckBox(QStringLiteral("Spotify on Home"), this);
    column->addWidget(music_);
    connect(music_, &QCheckBox::toggled, this, [this](bool on) {
        // Switching off while nothing is stored writes nothing.
        if (on != tracker_.data().homeMusicEnabled.value_or(false))
            tracker_.updateHomeMusicEnabled(on);
        rendering_.schedule();
    });

    button_ = new ActionButton(QString(), false, this);
    column->addWidget(button_, 0, Qt::AlignLeft);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (tracker_.homeClockPreferences().enabled)
            state_.showingWork = false;
        else
            state_.clockPreview = !state_.clockPreview;
        if (refresh_)
            refresh_();
        rendering_.schedule();
    });

    connect(&tracker_, &Tracker::dataChanged, this, [this] { rendering_.schedule(); });
    render();
}

QWidget* HomeClockControls::make(const Dashboard::PageContext& context)
{
    auto* controls = new HomeClockControls(context.tracker, context.state, context.refresh, context.parent);
    if (context.window)
        connect(context.window, &DashboardWindow::viewStateChanged, controls, [controls] { controls->rendering_.schedule(); });
    return controls;
}

void HomeClockControls::change(const std::function<void(HomeClockPreferences&)>& edit)
{
    HomeClockPreferences preferences = tracker_.homeClockPreferences();
    edit(preferences);
    tracker_.changeHomeClock(preferences, tracker_.currentDate());
}

void HomeClockControls::render()
{
    const HomeClockPreferences p = tracker_.homeClockPreferences();
    setChecked(displayTime_, p.enabled);
    setSliderValue(shade_, p.shade);
    setSliderValue(clockSize_, p.clockSize.value_or(100));
    setSliderValue(quoteSize_, p.quoteSize.value_or(100));
    setIndex(mood_, int(p.mood));
    setIndex(method_, int(p.method));
    focusNote_->setVisible(p.method != FocusMethod::off);
    const bool showGoal = p.showGoal.value_or(true);
    setChecked(showGoal_, showGoal);
    const std::vector<WeeklyGoal> goals = tracker_.data().weeklyGoals.value_or(std::vector<WeeklyGoal> {});
    goalPickers_->setVisible(showGoal && !goals.empty());
    {
        const QSignalBlocker block(goal_);
        goal_->clear();
        goal_->addItem(QStringLiteral("First weekly goal"));
        for (const WeeklyGoal& goal : goals)
            goal_->addItem(goal.scope.title(tracker_.data().items), goal.id);
        // A stored id naming a deleted goal matches no option.
        goal_->setCurrentIndex(p.goalID ? goal_->findData(*p.goalID) : 0);
    }
    setIndex(goalStyle_, int(p.goalStyle.value_or(HomeGoalStyle::bar)));
    setChecked(music_, tracker_.data().homeMusicEnabled.value_or(false));
    const std::optional<QString> button = homeClockControlsButton(p.enabled, state_.showingWork, state_.clockPreview);
    button_->setVisible(button.has_value());
    if (button && button_->text() != *button) {
        button_->setText(*button);
        button_->updateGeometry();
    }
    adjustSize();
}

void HomeClockControls::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), rgbColor(0.071, 0.068, 0.063));
}

} // namespace plomvex

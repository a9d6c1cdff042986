#include "panels/floating_settings_view.h"

#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "engine/tracker.h"
#include "ui/companion_face.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace plomvex {

namespace {

void setChecked(QCheckBox* box, bool checked)
{
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

template <typename Value>
void selectValue(QComboBox* picker, Value value)
{
    const QSignalBlocker block(picker);
    picker->setCurrentIndex(picker->findData(int(value)));
}

// A pull-down picker as wide as its longest choice: a squeezed picker ends its title with an
// ellipsis ("Floating compa…"), so the layout gives it its full width and moves the row instead.
QComboBox* makeWholePicker(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

} // namespace

FloatingSettingsView::FloatingSettingsView(Tracker& tracker, bool insidePet, QWidget* parent)
    : QWidget(parent), tracker_(tracker), insidePet_(insidePet)
{
    setObjectName(QStringLiteral("floatingSettings"));
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kFloatingSettingsSaveDelayMs);
    connect(&saveTimer_, &QTimer::timeout, this, &FloatingSettingsView::save);

    auto* column = new QVBoxLayout(this);
    const int padding = insidePet_ ? 10 : kPanelPadding;
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(13);

    auto* header = new QHBoxLayout();
    header->setSpacing(9);
    header->addWidget(new CompanionFace(23, this));
    auto* title = new QLabel(QStringLiteral("Floating companion"), this);
    title->setFont(pixelFont(17, QFont::DemiBold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Palette::text());
    title->setPalette(titlePalette);
    header->addWidget(title);
    header->addStretch(1);
    column->addLayout(header);

    showWhileSession_ = new QCheckBox(QStringLiteral("Show while a session is running or paused"), this);
    connect(showWhileSession_, &QCheckBox::toggled, this, [this](bool on) { tracker_.updateOverlayEnabled(on); });
    column->addWidget(showWhileSession_);

    timeDisplay_ = new QCheckBox(this);
    connect(timeDisplay_, &QCheckBox::toggled, this, [this](bool on) {
        if (on != tracker_.data().desktopClockEnabled.value_or(false))
            tracker_.updateDesktopClockEnabled(on);
    });
    column->addWidget(timeDisplay_);

    quotesRow_ = new QWidget(this);
    auto* quotesLayout = new QHBoxLayout(quotesRow_);
    quotesLayout->setContentsMargins(18, 0, 0, 0);
    quotes_ = new QCheckBox(QStringLiteral("Show occasional quotes"), quotesRow_);
    connect(quotes_, &QCheckBox::toggled, this, [this](bool on) {
        if (on != tracker_.data().desktopClockQuotes.value_or(true))
            tracker_.updateDesktopClockQuotes(on);
    });
    quotesLayout->addWidget(quotes_);
    column->addWidget(quotesRow_);

    // On the dashboard both pickers share a row; the pet's panel is too narrow for both whole,
    // so there each picker takes a row of its own.
    auto* pickers = new QHBoxLayout();
    pickers->setSpacing(19);
    const auto picker = [this, pickers, column](const QString& title) {
        auto* label = new QLabel(title, this);
        auto* box = makeWholePicker(this);
        box->setAccessibleName(title);
        label->setBuddy(box);
        if (insidePet_) {
            auto* row = new QHBoxLayout();
            row->setSpacing(9);
            row->addWidget(label);
            row->addWidget(box);
            row->addStretch(1);
            column->addLayout(row);
        } else {
            pickers->addWidget(label);
            pickers->addWidget(box);
        }
        return box;
    };
    style_ = picker(QStringLiteral("Style"));
    for (FloatingStyle style : allFloatingStyles())
        style_->addItem(floatingStyleTitle(style), int(style));
    connect(style_, &QComboBox::activated, this, [this](int index) {
        const auto style = FloatingStyle(style_->itemData(index).toInt());
        edit([style](FloatingPreferences& p) { p.style = style; });
    });
    corner_ = picker(QStringLiteral("Corner"));
    for (FloatingAnchor anchor : allFloatingAnchors())
        corner_->addItem(floatingAnchorTitle(anchor), int(anchor));
    connect(corner_, &QComboBox::activated, this, [this](int index) {
        const auto anchor = FloatingAnchor(corner_->itemData(index).toInt());
        // Choosing a corner brings a dragged panel back to it.
        edit([anchor](FloatingPreferences& p) {
            p.anchor = anchor;
            p.customX.reset();
            p.customY.reset();
        });
    });
    pickers->addStretch(1);
    if (insidePet_)
        delete pickers;
    else
        column->addLayout(pickers);

    showWhileIdle_ = new QCheckBox(QStringLiteral("Show while clocked out"), this);
    connect(showWhileIdle_, &QCheckBox::toggled, this, [this](bool on) {
        edit([on](FloatingPreferences& p) {
            if (p.style == FloatingStyle::companion)
                p.petWhileIdle = on;
            else
                p.showWhileIdle = on;
        });
    });
    column->addWidget(showWhileIdle_);

    roam_ = new QCheckBox(QStringLiteral("Glide around the desktop"), this);
    connect(roam_, &QCheckBox::toggled, this, [this](bool on) { edit([on](FloatingPreferences& p) { p.roam = on; }); });
    column->addWidget(roam_);

    petDesignRow_ = new QWidget(this);
    auto* designLayout = new QHBoxLayout(petDesignRow_);
    designLayout->setContentsMargins(0, 0, 0, 0);
    designLayout->addWidget(new QLabel(QStringLiteral("Pet design"), petDesignRow_));
    petDesign_ = new QComboBox(petDesignRow_);
    petDesign_->setAccessibleName(QStringLiteral("Pet design"));
    for (PetDesign design : allPetDesigns())
        petDesign_->addItem(petDesignTitle(design), int(design));
    connect(petDesign_, &QComboBox::activated, this, [this](int index) {
        const auto design = PetDesign(petDesign_->itemData(index).toInt());
        edit([design](FloatingPreferences& p) { p.petDesign = design; });
    });
    designLayout->addWidget(petDesign_);
    designLayout->addStretch(1);
    column->addWidget(petDesignRow_);

    size_ = addSlider(QStringLiteral("Size"), 82, 120, [](FloatingPreferences& p, double v) { p.size = v; });
    opacity_ = addSlider(QStringLiteral("Glass opacity"), 35, 100,
                         [](FloatingPreferences& p, double v) { p.opacity = v; });

    reset_ = new ActionButton(QStringLiteral("Reset dragged position"), false, this);
    connect(reset_, &QPushButton::clicked, this, [this] {
        edit([](FloatingPreferences& p) {
            p.customX.reset();
            p.customY.reset();
        });
        save();
    });
    column->addWidget(reset_, 0, Qt::AlignLeft);
    column->addStretch(1);

    connect(&tracker_, &Tracker::dataChanged, this, &FloatingSettingsView::trackerChanged);
    render();
}

FloatingSettingsView::ValueSlider FloatingSettingsView::addSlider(const QString& title, int minimum, int maximum,
                                                                  std::function<void(FloatingPreferences&, double)> set)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(9);
    auto* label = new QLabel(title, this);
    label->setFont(pixelFont(12));
    label->setFixedWidth(95);
    ValueSlider slider;
    slider.slider = new QSlider(Qt::Horizontal, this);
    slider.slider->setRange(minimum, maximum);
    slider.slider->setSingleStep(1);
    slider.slider->setAccessibleName(title);
    slider.value = new QLabel(this);
    slider.value->setFont(pixelFont(12));
    slider.value->setFixedWidth(43);
    slider.value->setAlignment(Qt::AlignCenter);
    QPalette muted = slider.value->palette();
    muted.setColor(QPalette::WindowText, Palette::muted());
    slider.value->setPalette(muted);
    connect(slider.slider, &QSlider::valueChanged, this,
            [this, set](int value) { edit([set, value](FloatingPreferences& p) { set(p, value); }); });
    row->addWidget(label);
    row->addWidget(slider.slider, 1);
    row->addWidget(slider.value);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    return slider;
}

void FloatingSettingsView::edit(const std::function<void(FloatingPreferences&)>& change)
{
    FloatingPreferences next = draft_.preferences();
    change(next);
    draft_.edit(next);
    render();
    // A burst of changes is written once, after the last.
    if (draft_.loaded() && draft_.edited())
        saveTimer_.start();
}

void FloatingSettingsView::save()
{
    saveTimer_.stop();
    if (const std::optional<FloatingPreferences> changed = draft_.takeSave(tracker_.floatingPreferences()))
        tracker_.updateFloatingPreferences(*changed);
}

void FloatingSettingsView::trackerChanged()
{
    // A drag elsewhere moved the panel: the copy takes the new centre, so a later save
    // does not move it back. Other fields changed elsewhere stay as this copy has them.
    if (draft_.loaded())
        draft_.followDraggedCentre(tracker_.floatingPreferences());
    render();
}

void FloatingSettingsView::render()
{
    const TrackingData& data = tracker_.data();
    const FloatingPreferences& p = draft_.preferences();
    const bool companion = p.style == FloatingStyle::companion;
    const bool timeShown = data.desktopClockEnabled.value_or(false);

    setChecked(showWhileSession_, data.overlayEnabled.value_or(true));
    timeDisplay_->setText(timeDisplayTitle(p.style));
    setChecked(timeDisplay_, timeShown);
    quotesRow_->setVisible(timeShown && !companion);
    setChecked(quotes_, data.desktopClockQuotes.value_or(true));
    selectValue(style_, p.style);
    selectValue(corner_, p.anchor);
    setChecked(showWhileIdle_, p.visibleWhileIdle());
    setChecked(roam_, p.roam);
    roam_->setEnabled(companion);
    petDesignRow_->setVisible(companion);
    selectValue(petDesign_, p.effectivePetDesign());
    const auto setSlider = [](const ValueSlider& s, double value) {
        const QSignalBlocker block(s.slider);
        if (std::isfinite(value))
            s.slider->setValue(int(std::clamp(std::trunc(value), double(s.slider->minimum()), double(s.slider->maximum()))));
        s.value->setText(floatingSliderValueText(value, s.slider->minimum(), s.slider->maximum()));
    };
    setSlider(size_, p.size);
    setSlider(opacity_, p.opacity);
    reset_->setEnabled(tracker_.floatingPreferences().customX.has_value());
}

void FloatingSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    draft_.load(tracker_.floatingPreferences());
    render();
}

void FloatingSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    save();
}

void FloatingSettingsView::paintEvent(QPaintEvent*)
{
    if (insidePet_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintRoundedCard(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, Palette::card(),
                     Palette::line());
}

} // namespace plomvex

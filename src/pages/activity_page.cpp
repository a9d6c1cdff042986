#include "pages/activity_page.h"
#include "model/linux_wording.h"

#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "engine/tracker.h"
#include "pages/blocker_settings_view.h"
#include "ui/verification_views.h"
#include "ui/check_in_content.h"
#include "ui/work_menus.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

namespace {
constexpr int kPageSpacing = 17;
constexpr int kCardSpacing = 12;
constexpr int kRowSpacing = 10;

void setCheckedIfChanged(QCheckBox* box, bool on)
{
    if (box->isChecked() != on)
        box->setChecked(on);
}

QHBoxLayout* addRow(QVBoxLayout* column, QWidget* parent, QWidget** row = nullptr)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kRowSpacing);
    column->addWidget(widget);
    if (row)
        *row = widget;
    return layout;
}
} // namespace

ActivityView::ActivityView(Tracker& tracker, FileManager& fileManager, NativeHostLocations locations, QWidget* parent)
    : QWidget(parent), tracker_(tracker)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(kPageSpacing);

    // The activity card.
    auto* activity = new PanelCard(this);
    auto* activityLayout = static_cast<QVBoxLayout*>(activity->layout());
    activityLayout->setSpacing(kCardSpacing);
    details_ = new ActivityDetails(tracker_, true, activity);
    activityLayout->addWidget(details_);
    QHBoxLayout* confirm = addRow(activityLayout, activity, &confirmRow_);
    auto* confirmButton = new ActionButton(QStringLiteral("Confirm I’m working"), false, confirmRow_);
    neverDefault(confirmButton);
    connect(confirmButton, &QPushButton::clicked, this, [this] { confirmPresenceNow(tracker_); });
    confirm->addWidget(confirmButton);
    confirm->addWidget(new QuietWorkMenu(tracker_, confirmRow_));
    confirm->addStretch(1);
    activityLayout->addWidget(makeHairline(activity));
    activityToggle_ = new QCheckBox(QStringLiteral("Track activity signals"), activity);
    connect(activityToggle_, &QCheckBox::clicked, this, [this](bool on) {
        tracker_.setActivityEnabled(on);
        rendering_.schedule(); // a refused change shows the stored value again
    });
    activityLayout->addWidget(activityToggle_);
    QLabel* privacy = makeCaption(shown(wording::kActivityPrivacy),
                                  activity);
    privacy->setWordWrap(true);
    activityLayout->addWidget(privacy);
    page->addWidget(activity);

    // The hosted settings.
    auto* blocker = new PanelCard(this);
    auto* blockerView = new FocusBlockerView(tracker_, fileManager, std::move(locations), blocker);
    blockerView->layout()->setContentsMargins(0, 0, 0, 0); // the card pads it
    blocker->layout()->addWidget(blockerView);
    page->addWidget(blocker);
    auto* settings = new PanelCard(this);
    settings->layout()->addWidget(new AccountabilitySettings(tracker_, settings));
    page->addWidget(settings);

    // The location card.
    auto* location = new PanelCard(this);
    auto* locationLayout = static_cast<QVBoxLayout*>(location->layout());
    locationLayout->setSpacing(kCardSpacing);
    QHBoxLayout* header = addRow(locationLayout, location);
    header->addWidget(makeTextLabel(QStringLiteral("School location"), 15, QFont::DemiBold, Palette::text(), location));
    header->addStretch(1);
    presence_ = makeCaption(QString(), location);
    header->addWidget(presence_);
    locationToggle_ = new QCheckBox(shown(wording::kUseLocation), location);
    connect(locationToggle_, &QCheckBox::clicked, this, [this](bool on) {
        if (tracker_.updateLocationEnabled(on))
            tracker_.refreshPresence();
        rendering_.schedule();
    });
    locationLayout->addWidget(locationToggle_);
    locationCaption_ = makeCaption(QString(), location);
    locationCaption_->setWordWrap(true);
    locationLayout->addWidget(locationCaption_);
    locationHelp_ = makeCaption(QString(), location);
    locationHelp_->setWordWrap(true);
    locationHelp_->hide();
    locationLayout->addWidget(locationHelp_);
    QHBoxLayout* siteButtons = addRow(locationLayout, location);
    setHere_ = new ActionButton(QStringLiteral("Set school here"), false, location);
    neverDefault(setHere_);
    connect(setHere_, &QPushButton::clicked, this, [this] { tracker_.setSchoolHere(); });
    clear_ = new ActionButton(QStringLiteral("Clear school location"), false, location);
    neverDefault(clear_);
    connect(clear_, &QPushButton::clicked, this, [this] {
        if (tracker_.updateClearingSchoolSite())
            tracker_.refreshPresence();
    });
    siteButtons->addWidget(setHere_);
    siteButtons->addWidget(clear_);
    siteButtons->addStretch(1);
    QHBoxLayout* coordinates = addRow(locationLayout, location);
    latitude_ = new QLineEdit(location);
    latitude_->setPlaceholderText(QStringLiteral("Latitude"));
    latitude_->setAccessibleName(QStringLiteral("Latitude"));
    longitude_ = new QLineEdit(location);
    longitude_->setPlaceholderText(QStringLiteral("Longitude"));
    longitude_->setAccessibleName(QStringLiteral("Longitude"));
    save_ = new ActionButton(QStringLiteral("Save coordinates"), false, location);
    neverDefault(save_);
    connect(latitude_, &QLineEdit::textChanged, this, &ActivityView::syncSaveEnabled);
    connect(longitude_, &QLineEdit::textChanged, this, &ActivityView::syncSaveEnabled);
    connect(save_, &QPushButton::clicked, this, &ActivityView::saveCoordinates);
    coordinates->addWidget(latitude_, 1);
    coordinates->addWidget(longitude_, 1);
    coordinates->addWidget(save_);
    page->addWidget(location);
    page->addStretch(1);

    for (auto signal : {&Tracker::dataChanged, &Tracker::presenceChanged})
        connect(&tracker_, signal, this, [this] { rendering_.schedule(); });
    syncSaveEnabled();
    render();
}

ActionButton* ActivityView::button(const QString& text) const
{
    for (ActionButton* candidate : findChildren<ActionButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

QCheckBox* ActivityView::toggle(const QString& text) const
{
    for (QCheckBox* candidate : findChildren<QCheckBox*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

void ActivityView::saveCoordinates()
{
    if (!canSaveCoordinates(latitude_->text(), longitude_->text()))
        return;
    tracker_.setSchoolSite(parseCoordinate(latitude_->text()), parseCoordinate(longitude_->text()));
    if (tracker_.failure())
        return; // the dashboard shows why; the fields keep what was typed
    latitude_->clear();
    longitude_->clear();
}

void ActivityView::syncSaveEnabled()
{
    save_->setEnabled(canSaveCoordinates(latitude_->text(), longitude_->text()));
}

void ActivityView::render()
{
    content_ = activityPageContent(tracker_.data(), tracker_.activeItem().has_value(), tracker_.presence());
    confirmRow_->setVisible(content_.offersConfirm);
    setCheckedIfChanged(activityToggle_, content_.activityOn);
    setCheckedIfChanged(locationToggle_, content_.locationOn);
    setTextIfChanged(presence_, content_.presence);
    setTextIfChanged(locationCaption_, content_.locationCaption);
    setHere_->setEnabled(content_.setHereEnabled);
    clear_->setVisible(content_.offersClear);
    setTextIfChanged(locationHelp_, content_.locationHelp.value_or(QString()));
    locationHelp_->setVisible(content_.locationHelp.has_value());
}

} // namespace plomvex

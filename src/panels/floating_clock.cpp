#include "panels/floating_clock.h"

#include "engine/tracker.h"
#include "panels/floating_clock_content.h"
#include "panels/desktop_pet_view.h"
#include "panels/floating_clock_view.h"
#include "panels/pet_controls.h"
#include "panels/pet_work_picker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace plomvex {

FloatingClock::FloatingClock(Tracker& tracker, std::function<void()> openDashboard, PanelWindows* windows,
                             QObject* parent)
    : QObject(parent), tracker_(tracker), openDashboard_(std::move(openDashboard))
{
    panel_ = new PanelWindow({QStringLiteral("PLOMVEX companion"), {248, 62}, 23, true}, windows);
    petWindow_ = new PanelWindow({QStringLiteral("PLOMVEX desktop pet"), kDesktopPetSize, 0, false}, windows);
    toolbarWindow_ = new PanelWindow({QStringLiteral("PLOMVEX pet toolbar"), kPetToolbarSize, 18, false}, windows);
    quickWindow_ = new PanelWindow({QStringLiteral("PLOMVEX pet quick controls"), {540, 286}, 13, false}, windows);

    QPointer<FloatingClock> owner(this);
    FloatingClockView::Actions actions;
    actions.onExpand = [owner](bool expanded) {
        if (owner)
            owner->setExpanded(expanded);
    };
    actions.onPointer = [owner](const CompanionPointer& event) {
        if (owner)
            owner->handlePointer(event);
    };
    actions.openDashboard = [owner] {
        if (owner && owner->openDashboard_)
            owner->openDashboard_();
    };
    actions.remindMe = [owner] {
        if (owner && owner->remindMe_)
            owner->remindMe_();
    };
    view_ = new FloatingClockView(tracker_, presentation_, std::move(actions), panel_);
    panel_->setContent(view_);

    // The pet, its toolbar, its quick controls and the companion's work and time sections.
    const auto remindMe = [owner] {
        if (owner && owner->remindMe_)
            owner->remindMe_();
    };
    petView_ = new DesktopPetView(tracker_, remindMe, petWindow_);
    auto* target = new CompanionPointerTarget(false);
    target->setTitle(QStringLiteral("PLOMVEX pet"));
    target->setOnPointer([owner](const CompanionPointer& event) {
        if (owner)
            owner->handlePointer(event);
    });
    target->setOnClick([owner] {
        if (owner)
            owner->petClicked();
    });
    petView_->setPointerTarget(target);
    petView_->setOnEnter([owner] {
        if (!owner || !owner->petWindow_->isVisible())
            return;
        // The pet's bell and its work picker read the window the user came from.
        owner->tracker_.noteOutsideFront();
        owner->watchHover();
        owner->hoverTick(owner->pointer_(), owner->uptime());
    });
    petWindow_->setContent(petView_);
    toolbarWindow_->setContent(new PetToolbar(
        [owner](PetSection section) {
            if (owner)
                owner->showQuickSection(section);
        },
        toolbarWindow_));
    const auto openAll = [owner] {
        if (!owner)
            return;
        owner->closeQuick();
        owner->showPetSection(PetSection::work);
    };
    const auto dismiss = [owner] {
        if (owner)
            owner->closeQuick();
    };
    quickView_ = new QuickPetView(tracker_, openAll, dismiss, quickWindow_);
    quickWindow_->setContent(quickView_);
    picker_ = new PetWorkPicker(tracker_,
                                {[owner] {
                                     if (owner)
                                         owner->setExpanded(false);
                                 },
                                 [owner] {
                                     if (owner && owner->openDashboard_)
                                         owner->openDashboard_();
                                 },
                                 remindMe},
                                view_);
    view_->setCompanionSection(PetSection::work, picker_);
    view_->setCompanionSection(PetSection::time, new PetTimeActions(tracker_, view_));
}

FloatingClock::~FloatingClock()
{
    if (hearingKeys_)
        qApp->removeEventFilter(this);
    delete petMotion_;
    delete hoverTimer_;
    for (PanelWindow* window : {panel_, petWindow_, toolbarWindow_, quickWindow_})
        delete window;
}

double FloatingClock::uptime() const
{
    return tracker_.clock().uptime();
}

void FloatingClock::orderOut(PanelWindow* window)
{
    if (window->isVisible())
        window->orderOut();
}

std::optional<size_t> FloatingClock::screenOf(const PanelWindow* window, const DesktopLayout& layout) const
{
    return layout.indexOf(window->screen());
}

QRectF FloatingClock::toolbarFrame(const QRectF& pet, const QRectF& visibleFrame)
{
    return petToolbarFrame(pet, visibleFrame);
}

void FloatingClock::refresh()
{
    const FloatingPreferences preferences = tracker_.floatingPreferences();
    const TrackingData& data = tracker_.data();
    const bool attention = data.checkIn.has_value();
    const bool itemOnClock = tracker_.activeItem() || tracker_.pausedItem();

    if (lastStyle_ != preferences.style) {
        orderOut(panel_);
        orderOut(petWindow_);
        hideToolbar();
        presentation_.expanded = false;
        petPlacement_.reset();
        stopMotion();
        lastStyle_ = preferences.style;
        lastAttention_ = false;
    }
    // A newly pending check-in opens the large clock (or the companion's work section) once.
    if (attention && !lastAttention_) {
        closeQuick();
        presentation_.petSection = PetSection::work;
        presentation_.expanded = true;
    }
    lastAttention_ = attention;

    if (!floatingLayerShown(preferences, data, itemOnClock, tracker_.preparingReminder())) {
        orderOut(panel_);
        orderOut(petWindow_);
        hideToolbar();
        presentation_.expanded = false;
        dragStart_.reset();
        stopMotion();
        view_->refresh();
        followKeys();
        return;
    }
    // The panels stay where the pointer holds them until the drag ends.
    if (dragStart_)
        return;
    view_->refresh();
    if (preferences.style == FloatingStyle::companion)
        placePet(preferences, attention);
    else
        placeClockPanel(preferences, layout_());
    followKeys();
}

void FloatingClock::placeClockPanel(const FloatingPreferences& preferences, const DesktopLayout& layout)
{
    const QSizeF size = floatingClockSize(preferences.style, presentation_.expanded, preferences.size);
    const std::optional<size_t> screen =
        floatingScreen(preferences, layout.screens, panel_->isVisible(), screenOf(panel_, layout), layout.pointer);
    if (!screen)
        return;
    const QRectF visible = layout.screens[*screen].visibleFrame;
    QPointF origin;
    if (const std::optional<QPointF> centre = floatingCustomCentre(preferences, layout.screens))
        origin = *centre - QPointF(size.width() / 2, size.height() / 2);
    else
        origin = cornerOrigin(preferences.anchor, visible, size.width(), size.height());
    panel_->applyFrame(clampToVisibleFrame(QRectF(origin, size), visible), layout.space);
}

void FloatingClock::placePet(const FloatingPreferences& preferences, bool attention)
{
    const DesktopLayout layout = layout_();
    const std::optional<size_t> screen = floatingScreen(preferences, layout.screens, petWindow_->isVisible(),
                                                        screenOf(petWindow_, layout), layout.pointer);
    if (!screen)
        return;
    const QRectF visible = layout.screens[*screen].visibleFrame;
    const QRectF bounds = petBounds(visible);
    const QSizeF size = petPanelSize(preferences.size, tracker_.data().desktopClockEnabled.value_or(false));
    const PetPlacement placement {preferences.anchor, floatingCustomCentre(preferences, layout.screens)};

    if (!petPlacement_ || !(*petPlacement_ == placement) || !petWindow_->isVisible()) {
        petPlacement_ = placement;
        glide_.reset();
        routeStep_ = -1;
        nextGlide_ = uptime() + 0.9;
        const QPointF origin = placement.point
            ? *placement.point - QPointF(size.width() / 2, size.height() / 2)
            : cornerOrigin(preferences.anchor, bounds, size.width(), size.height());
        petWindow_->applyFrame(clampToVisibleFrame(QRectF(origin, size), bounds), layout.space);
    } else {
        const QRectF current = petWindow_->desktopFrame(layout.space);
        if (std::abs(current.width() - size.width()) > 1 || std::abs(current.height() - size.height()) > 1) {
            // Resized in place: the same horizontal centre and bottom edge.
            glide_.reset();
            const QRectF resized(current.center().x() - size.width() / 2, current.top(), size.width(), size.height());
            petWindow_->applyFrame(clampToVisibleFrame(resized, bounds), layout.space);
        }
    }

    if (toolbarVisible_)
        toolbarWindow_->applyFrame(toolbarFrame(petWindow_->desktopFrame(layout.space), visible), layout.space);
    if (toolbarVisible_)
        watchHover();
    if (presentation_.expanded)
        placeExpandedPanel(*screen);
    else
        orderOut(panel_);
    placeQuickPanel(*screen);

    petView_->setReduceMotion(tracker_.reduceMotion());
    const bool undisturbed = preferences.roam && !toolbarVisible_ && !presentation_.expanded && !quick_.section
        && !attention && !tracker_.preparingReminder() && !tracker_.reduceMotion();
    if (undisturbed)
        startMotion();
    else
        stopMotion();
}

QRectF FloatingClock::sideAnchor(size_t screen, const DesktopLayout& layout) const
{
    const QRectF pet = petWindow_->desktopFrame(layout.space);
    return pet.united(toolbarFrame(pet, layout.screens[screen].visibleFrame));
}

void FloatingClock::placeExpandedPanel(size_t screen)
{
    const DesktopLayout layout = layout_();
    if (screen >= layout.screens.size())
        return;
    const QRectF visible = layout.screens[screen].visibleFrame;
    const double n = floatingScale(tracker_.floatingPreferences().size);
    QSizeF size;
    switch (presentation_.petSection) {
    case PetSection::work:
        size = {std::min(visible.width() - 16, 510 * n), std::min(visible.height() - 16, 444 * n)};
        break;
    case PetSection::settings:
        size = {std::min(visible.width() - 16, 392.0), std::min(visible.height() - 16, 446.0)};
        break;
    case PetSection::time:
        size = {190, 116};
        break;
    }
    const QRectF anchor = sideAnchor(screen, layout);
    std::optional<QRectF> frame = placeBeside(size, visible, anchor, {}, std::nullopt);
    if (!frame) {
        const QSizeF smaller(std::min(size.width(), 350.0), std::min(0.51 * visible.height(), size.height()));
        frame = placeBeside(smaller, visible, anchor, {}, std::nullopt);
    }
    if (!frame) {
        orderOut(panel_);
        return;
    }
    panel_->applyFrame(*frame, layout.space);
}

void FloatingClock::placeQuickPanel(size_t screen)
{
    quickView_->showSection(quick_.section);
    if (!quick_.section)
        return;
    const DesktopLayout layout = layout_();
    if (screen >= layout.screens.size())
        return;
    const QRectF visible = layout.screens[screen].visibleFrame;
    QSizeF size;
    if (*quick_.section == PetSection::time)
        size = {201, tracker_.data().groupClock ? 131.0 : 101.0};
    else
        size = {std::min(visible.width() - 16, 550.0), std::min(visible.height() - 16, 281.0)};
    std::vector<QRectF> obstacles;
    if (panel_->isVisible())
        obstacles.push_back(panel_->desktopFrame(layout.space));
    const QRectF pet = petWindow_->desktopFrame(layout.space);
    const QRectF toolbar = toolbarFrame(pet, visible);
    const std::optional<double> sideCentre =
        *quick_.section == PetSection::time ? std::optional<double>(toolbar.center().y()) : std::nullopt;
    const std::optional<QRectF> frame = placeBeside(size, visible, pet.united(toolbar), obstacles, sideCentre);
    if (!frame) {
        closeQuick();
        return;
    }
    quickWindow_->applyFrame(*frame, layout.space);
}

void FloatingClock::setExpanded(bool expanded)
{
    if (presentation_.expanded == expanded)
        return;
    presentation_.expanded = expanded;
    refresh();
}

void FloatingClock::showPetSection(PetSection section)
{
    if (!petWindow_->isVisible())
        return;
    if (section == PetSection::work && !(presentation_.expanded && presentation_.petSection == PetSection::work))
        picker_->reset();
    presentation_.petSection = section;
    presentation_.expanded = true;
    refresh();
}

void FloatingClock::closeQuick()
{
    quickLeftAt_.reset();
    if (quick_.section)
        quick_.section.reset();
    orderOut(quickWindow_);
    followKeys();
}

void FloatingClock::closePopup()
{
    if (quick_.section)
        closeQuick();
    else
        setExpanded(false);
}

void FloatingClock::openQuick(PetSection section)
{
    // The companion panel gives way, so the settings or the picker never stand beside the
    // quick controls.
    if (tracker_.floatingPreferences().style == FloatingStyle::companion)
        presentation_.expanded = false;
    quick_.section = section;
    hoverLeftAt_.reset();
    quickLeftAt_.reset();
    refresh();
}

void FloatingClock::followKeys()
{
    const bool popupOpen = petWindow_->isVisible() && (quick_.section || presentation_.expanded);
    if (popupOpen == hearingKeys_)
        return;
    hearingKeys_ = popupOpen;
    if (popupOpen)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool FloatingClock::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // An open menu takes Escape first and closes; the popup under it stays.
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || QApplication::activePopupWidget())
        return false;
    // The toolbar keeps the keyboard after a click on its shortcut: the key is the pet's
    // from any of its windows, and from no other.
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    if (window != petWindow_ && window != toolbarWindow_ && window != quickWindow_ && window != panel_)
        return false;
    if (!quick_.section && !presentation_.expanded)
        return false;
    closePopup();
    return true;
}

void FloatingClock::watchHover()
{
    // Polled only while the toolbar shows; until then the pet's own enter event starts it,
    // so a pet left alone asks the display for the pointer not at all.
    if (hoverTimer_)
        return;
    hoverTimer_ = new QTimer(this);
    hoverTimer_->setInterval(kHoverIntervalMs);
    connect(hoverTimer_, &QTimer::timeout, this, [this] { hoverTick(pointer_(), uptime()); });
    hoverTimer_->start();
}

void FloatingClock::hideToolbar()
{
    // The hover step may be what hides the toolbar: its timer goes once the step is over.
    if (hoverTimer_) {
        hoverTimer_->stop();
        hoverTimer_->deleteLater();
        hoverTimer_ = nullptr;
    }
    hoverLeftAt_.reset();
    hoveredShortcut_.reset();
    toolbarVisible_ = false;
    orderOut(toolbarWindow_);
    closeQuick();
}

void FloatingClock::showQuickSection(PetSection section)
{
    if (section == PetSection::settings) {
        closeQuick();
        showPetSection(PetSection::settings);
        return;
    }
    if (!petWindow_->isVisible())
        return;
    openQuick(section);
}

void FloatingClock::petClicked()
{
    closeQuick();
    if (presentation_.expanded && presentation_.petSection == PetSection::work)
        setExpanded(false);
    else
        showPetSection(PetSection::work);
}

void FloatingClock::handlePointer(const CompanionPointer& event)
{
    const bool companion = tracker_.floatingPreferences().style == FloatingStyle::companion;
    switch (event.phase) {
    case CompanionPointer::Phase::began: {
        stopMotion();
        PanelWindow* target = companion ? petWindow_ : panel_;
        dragStart_ = DragStart {event.point, target->desktopFrame(layout_().space).topLeft(), target};
        return;
    }
    case CompanionPointer::Phase::moved: {
        if (!dragStart_)
            return;
        const DesktopLayout layout = layout_();
        PanelWindow* target = dragStart_->target;
        // Follows the pointer rigidly, unclamped, keeping the offset of the press.
        const QRectF frame = target->desktopFrame(layout.space);
        const PanelDrag drag {dragStart_->pointer, dragStart_->origin, target == petWindow_};
        target->setDesktopFrame(QRectF(draggedOrigin(drag, event.point), frame.size()), layout.space);
        if (target == petWindow_) {
            if (const std::optional<size_t> screen = screenOf(petWindow_, layout)) {
                if (presentation_.expanded)
                    placeExpandedPanel(*screen);
                if (toolbarVisible_) {
                    toolbarWindow_->applyFrame(
                        toolbarFrame(petWindow_->desktopFrame(layout.space), layout.screens[*screen].visibleFrame),
                        layout.space);
                    placeQuickPanel(*screen);
                }
            }
        }
        return;
    }
    case CompanionPointer::Phase::ended:
        break;
    }

    if (!dragStart_)
        return;
    PanelWindow* target = dragStart_->target;
    const PanelDrag drag {dragStart_->pointer, dragStart_->origin, target == petWindow_};
    dragStart_.reset();
    nextGlide_ = nextGlideAfterRelease(uptime(), event.dragged);
    if (event.dragged) {
        const DesktopLayout layout = layout_();
        const QRectF frame = droppedFrame(drag, target->desktopFrame(layout.space), layout.screens, layout.pointer,
                                          screenOf(target, layout));
        target->setDesktopFrame(frame, layout.space);
        const FloatingPreferences preferences = tracker_.floatingPreferences();
        const FloatingPreferences moved = withDroppedCentre(preferences, frame.center());
        if (target == petWindow_)
            petPlacement_ = PetPlacement {preferences.anchor, floatingCustomCentre(moved, layout.screens)};
        if (!(moved == preferences))
            tracker_.updateFloatingPreferences(moved);
    }
    refresh();
}

void FloatingClock::startMotion()
{
    if (petMotion_)
        return;
    petMotion_ = new QTimer(this);
    petMotion_->setInterval(kGlideIntervalMs);
    petMotion_->setTimerType(Qt::PreciseTimer);
    connect(petMotion_, &QTimer::timeout, this, &FloatingClock::glideStep);
    petMotion_->start();
}

void FloatingClock::stopMotion()
{
    if (petMotion_) {
        petMotion_->stop();
        petMotion_->deleteLater();
        petMotion_ = nullptr;
    }
    glide_.reset();
    glideLayout_.reset();
    petWindow_->settleMoves();
    petView_->setGliding(false);
}

void FloatingClock::hoverTick(const QPointF& pointer, double now)
{
    if (!petWindow_->isVisible() || dragStart_)
        return;
    const DesktopLayout layout = layout_();
    const HoverScene scene {petWindow_->desktopFrame(layout.space), toolbarWindow_->desktopFrame(layout.space),
                            quickWindow_->isVisible() ? std::optional<QRectF>(quickWindow_->desktopFrame(layout.space))
                                                      : std::nullopt,
                            quick_.section};
    PetHover hover {toolbarVisible_, hoverLeftAt_, quickLeftAt_, hoveredShortcut_};
    const HoverEffects effects = plomvex::hoverTick(hover, scene, pointer, now);
    toolbarVisible_ = hover.toolbarVisible;
    hoverLeftAt_ = hover.hoverLeftAt;
    quickLeftAt_ = hover.quickLeftAt;
    hoveredShortcut_ = hover.hoveredShortcut;
    if (effects.showToolbar)
        refresh();
    // Passing over a shortcut never replaces the companion panel the user opened (on the
    // way into it, say); a click on the shortcut does.
    if (effects.openQuick && petWindow_->isVisible() && !presentation_.expanded) {
        quick_.section = effects.openQuick;
        refresh();
    }
    if (effects.closeQuick)
        closeQuick();
    if (effects.hideToolbar) {
        hideToolbar();
        refresh();
    }
}

void FloatingClock::glideStep()
{
    if (!petWindow_->isVisible() || dragStart_ || presentation_.expanded)
        return;
    // Listing the screens at each of 24 steps a second cost the roaming pet a twentieth of
    // its time: the steps of one glide share the list its first step read, and read only the
    // pointer, which the pet shies from.
    if (glide_ && glideLayout_)
        glideLayout_->pointer = pointer_();
    else
        glideLayout_ = layout_();
    const DesktopLayout& layout = *glideLayout_;
    std::optional<size_t> screen = screenOf(petWindow_, layout);
    if (!screen && !layout.screens.empty())
        screen = 0;
    if (!screen)
        return;
    const QRectF frame = petWindow_->desktopFrame(layout.space);
    PetRoute route {glide_, routeStep_, nextGlide_};
    const std::optional<QPointF> origin =
        plomvex::glideStep(route, frame, layout.screens[*screen].visibleFrame, layout.pointer, uptime());
    glide_ = route.glide;
    routeStep_ = route.routeStep;
    nextGlide_ = route.nextGlide;
    // Only the origin moves: no resize, no reordering. The figure sways with the same step.
    // The toolkit is told where the pet went once the glide is over, not at every step.
    if (origin)
        petWindow_->moveDesktopOrigin(*origin, layout.space);
    if (!glide_) {
        petWindow_->settleMoves();
        glideLayout_.reset();
    }
    petView_->setGliding(glide_.has_value());
    if (glide_)
        petView_->advanceFigure();
    // Between glides the timer wakes only when the next one is due.
    const int interval = glide_ ? kGlideIntervalMs
                                : int(std::clamp((nextGlide_ - uptime()) * 1000, double(kGlideIntervalMs), 10000.0));
    if (petMotion_ && petMotion_->interval() != interval)
        petMotion_->setInterval(interval);
}

} // namespace plomvex

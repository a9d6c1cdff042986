#pragma once

#include "engine/tracker.h"
#include "engine/tracker_fixture.h"
#include "home/home_clock_controls.h"
#include "panels/check_in_panel.h"
#include "ui/clock_ring.h"
#include "panels/floating_clock.h"
#include "panels/desktop_pet_view.h"
#include "panels/floating_clock_view.h"
#include "panels/paper_guide_window.h"
#include "panels/pet_controls.h"
#include "panels/pet_motion.h"
#include "panels/pet_work_picker.h"
#include "panels/status_clock.h"
#include "panels/task_prompt.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plomvex::test {

// One screen as the user meets it: its name, what brings it up (the state it shows, then
// the widget shown at the size it has on screen), answering the widget drawn for it, and
// the title of the program's panel it is drawn in (none: a popover in the dashboard).
struct Screen {
    std::string name;
    std::function<QWidget*()> show;
    std::string panel;
};

// The titles of the panels the program makes, as the walk knows them.
inline const std::string kClockPanel = "PLOMVEX Clock";
inline const std::string kCompanionPanel = "PLOMVEX companion";
inline const std::string kPetToolbarPanel = "PLOMVEX pet toolbar";
inline const std::string kPetQuickPanel = "PLOMVEX pet quick controls";
inline const std::string kTaskPromptPanel = "PLOMVEX task confirmation";
inline const std::string kCheckInPanel = "PLOMVEX inactivity check";
inline const std::string kPaperGuidePanel = "PLOMVEX Paper Work camera guide";
inline const std::string kDesktopPetPanel = "PLOMVEX desktop pet";
// Panels with no control of their own (the desktop clock takes no input): no walk of
// controls has anything to walk in them, which the walk's test of the program's panels
// checks.
inline const std::vector<std::string> kPanelsWithoutControls = {"PLOMVEX desktop clock"};

// Every panel the program shows outside the dashboard, each as a window of its own. The
// Tracker has at least two items. The task prompt's stages ask the screen checks' question
// about an item other than the one clocked in when none is open; the companion
// settings turn the floating style to the companion; the check-in panel makes a check-in
// pending, which closes the question: walked in order, each finds what it needs.
// A panel is made when it is first shown and kept for the walk's length.
class EveryPanel {
public:
    explicit EveryPanel(Tracker& tracker) : tracker_(tracker) {}

    std::vector<Screen> screens()
    {
        std::vector<Screen> all;
        all.push_back({"clock popover", [this] {
                           return shown(popover_, QSize(), [this] {
                               return std::make_unique<HomeClockControls>(tracker_, state_, [] {});
                           });
                       },
                       ""});
        all.push_back({"status clock", [this] {
                           return shown(status_, QSize(352, 430),
                                        [this] { return std::make_unique<StatusClockView>(tracker_, StatusClockView::Actions {}); });
                       },
                       kClockPanel});
        all.push_back({"floating clock", [this] {
                           return shown(floating_, QSize(332, 382), [this] {
                               expanded_.expanded = true;
                               return std::make_unique<FloatingClockView>(tracker_, expanded_, FloatingClockView::Actions {});
                           });
                       },
                       kCompanionPanel});
        all.push_back({"pet work picker", [this] {
                           return shown(picker_, QSize(300, 520),
                                        [this] { return std::make_unique<PetWorkPicker>(tracker_, PetWorkPicker::Actions {}); });
                       },
                       kCompanionPanel});
        all.push_back({"pet work picker, options", [this] {
                           return shown(pickerOptions_, QSize(300, 520), [this] {
                               auto made = std::make_unique<PetWorkPicker>(tracker_, PetWorkPicker::Actions {});
                               made->setTab(PetWorkPicker::Tab::options);
                               return made;
                           });
                       },
                       kCompanionPanel});
        const std::pair<const char*, PromptStage> stages[] = {
            {"task prompt", PromptStage::confirm},
            {"task prompt, circle", PromptStage::circle},
            {"task prompt, all work", PromptStage::allWork},
        };
        for (const auto& [name, stage] : stages) {
            all.push_back({name, [this, stage] {
                               askQuestion();
                               TaskPromptView* view = prompt(stage);
                               view->show();
                               settleRings(view);
                               return static_cast<QWidget*>(view);
                           },
                           kTaskPromptPanel});
        }
        all.push_back({"pet toolbar", [this] {
                           return shown(toolbar_, kPetToolbarSize.toSize(),
                                        [] { return std::make_unique<PetToolbar>([](PetSection) {}); });
                       },
                       kPetToolbarPanel});
        const std::pair<const char*, PetSection> sections[] = {
            {"pet quick switch", PetSection::work},
            {"pet time actions", PetSection::time},
        };
        for (const auto& [name, section] : sections) {
            all.push_back({name, [this, section] {
                               auto& view = section == PetSection::work ? quickSwitch_ : quickTime_;
                               return shown(view, QSize(540, 286), [this, section] {
                                   auto made = std::make_unique<QuickPetView>(tracker_, [] {}, [] {});
                                   made->showSection(section);
                                   return made;
                               });
                           },
                           kPetQuickPanel});
        }
        all.push_back({"companion settings", [this] {
                           return shown(companionSettings_, QSize(332, 382), [this] {
                               FloatingPreferences companion = tracker_.floatingPreferences();
                               companion.style = FloatingStyle::companion;
                               EXPECT_TRUE(tracker_.updateFloatingPreferences(companion));
                               return std::make_unique<FloatingClockView>(tracker_, settings_, FloatingClockView::Actions {});
                           });
                       },
                       kCompanionPanel});
        all.push_back({"check-in panel", [this] {
                           if (!tracker_.data().checkIn) {
                               const Date now = tracker_.now();
                               EXPECT_TRUE(tracker_.update([&](TrackingData& d) { d.checkIn = checkIn(now, now + 30); }));
                           }
                           return shown(checkIn_, QSize(428, 174), [this] { return std::make_unique<CenteredCheckIn>(tracker_); });
                       },
                       kCheckInPanel});
        // Its bell shows while the pointer is over the pet.
        all.push_back({"desktop pet", [this] {
                           QWidget* pet = shown(pet_, kDesktopPetSize.toSize(), [this] {
                               return std::make_unique<DesktopPetView>(tracker_, [] {});
                           });
                           const QPointF centre = QRectF(pet->rect()).center();
                           QEnterEvent enter(centre, centre, pet->mapToGlobal(centre));
                           QApplication::sendEvent(pet, &enter);
                           return pet;
                       },
                       kDesktopPetPanel});
        all.push_back({"paper guide", [this] {
                           return shown(paperGuide_, kPaperGuideSize.toSize(),
                                        [this] { return std::make_unique<PaperGuideView>(paperFraming_, [] {}); });
                       },
                       kPaperGuidePanel});
        return all;
    }

    // The task prompt's view first shown in `stage`, its stage changes done in place as
    // the panel does them.
    TaskPromptView* prompt(PromptStage stage)
    {
        const size_t index = size_t(stage);
        if (!prompts_[index]) {
            prompts_[index] = std::make_unique<TaskPromptView>(
                tracker_, TaskPromptView::Actions {[this, index](PromptStage next, const ContextQuestion&) {
                                                       showStage(*prompts_[index], next);
                                                   },
                                                   [] {}});
            showStage(*prompts_[index], stage);
        }
        return prompts_[index].get();
    }

    // Asks about the first item that is not the one clocked in, unless a question is open;
    // clocks in for the first item first when nothing is (a walk may have clocked out).
    void askQuestion()
    {
        if (tracker_.contextQuestion())
            return;
        if (!tracker_.activeItem() && !tracker_.data().items.empty())
            tracker_.startWorkNow(tracker_.data().items.front().id);
        const std::optional<WorkItem> active = tracker_.activeItem();
        ASSERT_TRUE(active && tracker_.data().active);
        for (const WorkItem& item : tracker_.data().items) {
            if (item.id == active->id)
                continue;
            // An answered app cools down before it is asked about again: each time another.
            tracker_.askAboutScreenContent(item.id, tracker_.data().active->id,
                                           QStringLiteral("org.example.browser%1").arg(++asked_),
                                           QStringLiteral("Browser"));
            break;
        }
        ASSERT_TRUE(tracker_.contextQuestion()) << "the screen checks asked";
    }

private:
    static void showStage(TaskPromptView& view, PromptStage stage)
    {
        view.setStage(stage);
        view.resize(promptStageSize(stage).toSize());
    }

    template <typename View, typename Make>
    QWidget* shown(std::unique_ptr<View>& view, QSize size, Make make)
    {
        if (!view) {
            view = make();
            if (size.isValid())
                view->resize(size);
        }
        view->show();
        settleRings(view.get());
        return view.get();
    }

    // The switch ring's choices fly in each time it comes on screen: shown once they stand.
    static void settleRings(QWidget* root)
    {
        for (ScaledRing* ring : root->findChildren<ScaledRing*>())
            EXPECT_TRUE(waitUntil([&] { return !ring->isVisible() || !ring->ring()->revealing(); }));
    }

    Tracker& tracker_;
    int asked_ = 0;
    Dashboard::State state_;
    CompanionPresentation expanded_;
    CompanionPresentation settings_ {true, PetSection::settings};
    std::unique_ptr<HomeClockControls> popover_;
    std::unique_ptr<StatusClockView> status_;
    std::unique_ptr<FloatingClockView> floating_;
    std::unique_ptr<PetWorkPicker> picker_;
    std::unique_ptr<PetWorkPicker> pickerOptions_;
    std::array<std::unique_ptr<TaskPromptView>, 3> prompts_;
    std::unique_ptr<PetToolbar> toolbar_;
    std::unique_ptr<QuickPetView> quickSwitch_;
    std::unique_ptr<QuickPetView> quickTime_;
    std::unique_ptr<FloatingClockView> companionSettings_;
    std::unique_ptr<CenteredCheckIn> checkIn_;
    std::unique_ptr<DesktopPetView> pet_;
    PaperFramingState paperFraming_;
    std::unique_ptr<PaperGuideView> paperGuide_;
};

} // namespace plomvex::test

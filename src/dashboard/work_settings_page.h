#pragma once

#include "ui/render_coalescer.h"
#include "dashboard/work_settings_content.h"

#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace plomvex {

class ActionButton;
class Tracker;
namespace Dashboard {
struct PageContext;
}

// The "Settings" page: appearance (greeting name, accent), the floating and Home
// settings sections, and the session rules. Its controls show the stored settings and
// write through the Tracker, so a refused write shows the stored value again.
class WorkSettingsPage : public QWidget {
    Q_OBJECT

public:
    // `fullUserName` gives the account's full name (the greeting's fallback); by default
    // the running account's.
    explicit WorkSettingsPage(Tracker& tracker, QWidget* parent = nullptr,
                              std::function<QString()> fullUserName = {});

    // The sections other parts of the program own, placed between appearance and rules.
    void setFloatingSettings(QWidget* section);
    void setHomeSettings(QWidget* section);
    // Closes an open "Is this the right task?" question (turning suggestions off does);
    // by default the Tracker's clearContextQuestion.
    void setContextQuestionCloser(std::function<void()> close) { closeContextQuestion_ = std::move(close); }

    const QString& nameDraft() const { return nameDraft_; }
    void saveGreetingName();

private:
    void scheduleRender() { rendering_.schedule(); }
    void render();
    QString greetingName() const;

    Tracker& tracker_;
    std::function<QString()> fullUserName_;
    std::function<void()> closeContextQuestion_;
    QString nameDraft_;

    QVBoxLayout* layout_;
    QLineEdit* name_;
    QPushButton* saveName_;
    QWidget* accentRow_ = nullptr;
    std::vector<ActionButton*> accentOptions_;
    QWidget* floatingSlot_;
    QWidget* homeSlot_;
    QWidget* rulesCard_;
    QVBoxLayout* rulesLayout_;
    QWidget* rules_ = nullptr;
    std::vector<SessionRule> ruleOrder_;
    std::vector<QCheckBox*> ruleBoxes_;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

QWidget* makeWorkSettingsPage(const Dashboard::PageContext& context);

} // namespace plomvex

#include "dashboard/work_settings_page.h"

#include "ui/dashboard_widgets.h"
#include "dashboard/dashboard_window.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "dashboard/work_settings_content.h"
#include "engine/tracker.h"
#include "model/home_preferences.h"
#include "model/text.h"
#include "platform/linux/system/passwd_account_info.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr int kPageSpacing = 16;
constexpr int kCardSpacing = 12;

QWidget* makeSlot(QWidget* parent)
{
    auto* slot = new QWidget(parent);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    slot->hide();
    return slot;
}

void fillSlot(QWidget* slot, QWidget* section)
{
    while (QLayoutItem* item = slot->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (section) {
        section->setParent(slot);
        slot->layout()->addWidget(section);
    }
    slot->setVisible(section != nullptr);
}

} // namespace

WorkSettingsPage::WorkSettingsPage(Tracker& tracker, QWidget* parent, std::function<QString()> fullUserName)
    : QWidget(parent), tracker_(tracker), fullUserName_(std::move(fullUserName))
{
    if (!fullUserName_)
        fullUserName_ = [] { return PasswdAccountInfo().fullUserName(); };
    closeContextQuestion_ = [this] {
        // Turning suggestions off is no answer to the question: it leaves the cool-down alone.
        tracker_.clearContextQuestion();
    };

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(kPageSpacing);

    auto* appearance = new PanelCard(this);
    auto* appearanceLayout = static_cast<QVBoxLayout*>(appearance->layout());
    appearanceLayout->setSpacing(kCardSpacing);
    appearanceLayout->addWidget(makeTextLabel(QStringLiteral("Appearance"), 17, QFont::DemiBold, Palette::text(), appearance));
    auto* greeting = new QHBoxLayout;
    name_ = new QLineEdit(appearance);
    name_->setObjectName(QStringLiteral("greetingName"));
    name_->setPlaceholderText(QStringLiteral("Greeting name"));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        nameDraft_ = text;
        render();
    });
    connect(name_, &QLineEdit::returnPressed, this, &WorkSettingsPage::saveGreetingName);
    greeting->addWidget(name_, 1);
    saveName_ = new ActionButton(QStringLiteral("Save name"), false, appearance);
    saveName_->setAutoDefault(false);
    connect(saveName_, &QPushButton::clicked, this, &WorkSettingsPage::saveGreetingName);
    greeting->addWidget(saveName_);
    appearanceLayout->addLayout(greeting);
    accentRow_ = new QWidget(appearance);
    auto* accentLayout = new QHBoxLayout(accentRow_);
    accentLayout->setContentsMargins(0, 0, 0, 0);
    appearanceLayout->addWidget(accentRow_);
    layout_->addWidget(appearance);

    floatingSlot_ = makeSlot(this);
    layout_->addWidget(floatingSlot_);
    homeSlot_ = makeSlot(this);
    layout_->addWidget(homeSlot_);

    auto* rules = new PanelCard(this);
    rulesCard_ = rules;
    rulesLayout_ = static_cast<QVBoxLayout*>(rules->layout());
    rulesLayout_->setSpacing(kCardSpacing);
    rulesLayout_->addWidget(makeTextLabel(QStringLiteral("Session rules"), 17, QFont::DemiBold, Palette::text(), rules));
    QLabel* caption = makeCaption(QString::fromUtf8(kSessionRulesCaption), rules);
    caption->setWordWrap(true);
    caption->setObjectName(QStringLiteral("rulesCaption"));
    rulesLayout_->addWidget(caption);
    layout_->addWidget(rules);

    // The field starts with the greeting name in use when the row is shown.
    nameDraft_ = greetingName();
    name_->setText(nameDraft_);

    connect(&tracker_, &Tracker::dataChanged, this, &WorkSettingsPage::scheduleRender);
    render();
}

void WorkSettingsPage::setFloatingSettings(QWidget* section)
{
    fillSlot(floatingSlot_, section);
}

void WorkSettingsPage::setHomeSettings(QWidget* section)
{
    fillSlot(homeSlot_, section);
}

QString WorkSettingsPage::greetingName() const
{
    // What the field can hold of a name of any size: a save stores only its start anyway.
    return laidOutText(homeDisplayName(tracker_.data().homeDisplayName, fullUserName_()));
}

void WorkSettingsPage::saveGreetingName()
{
    if (const std::optional<QString> shown = plomvex::saveGreetingName(tracker_, nameDraft_, fullUserName_())) {
        nameDraft_ = *shown;
        name_->setText(nameDraft_);
    }
    render();
}

void WorkSettingsPage::render()
{
    const WorkSettingsContent content = workSettingsContent(tracker_.data(), nameDraft_, greetingName());
    saveName_->setEnabled(content.saveNameEnabled);

    // The accent picker, made once: the chosen option is drawn prominent. Kept in place
    // so that the focus stays on the option the keyboard is on when the record changes.
    QLayout* accentLayout = accentRow_->layout();
    if (accentOptions_.empty()) {
        accentLayout->addWidget(makeTextLabel(QStringLiteral("Accent"), 13, QFont::Normal, Palette::text(), accentRow_));
        for (AccentChoice choice : allAccentChoices()) {
            auto* option = new ActionButton(storedText(choice), false, accentRow_);
            option->setObjectName(QStringLiteral("accentOption"));
            option->setAutoDefault(false);
            option->setCheckable(true);
            connect(option, &QPushButton::clicked, this, [this, choice] {
                tracker_.updateAccentName(choice);
                scheduleRender(); // a refused change shows the stored choice again
            });
            accentLayout->addWidget(option);
            accentOptions_.push_back(option);
        }
        static_cast<QHBoxLayout*>(accentLayout)->addStretch(1);
    }
    const auto choices = allAccentChoices();
    for (size_t at = 0; at < accentOptions_.size() && at < choices.size(); ++at) {
        accentOptions_[at]->setProminent(choices[at] == content.accent);
        accentOptions_[at]->setChecked(choices[at] == content.accent);
    }

    // The session rules: the boxes are made again only when the list of rules changes.
    std::vector<SessionRule> listed;
    for (const SessionRuleToggle& toggle : content.rules)
        listed.push_back(toggle.rule);
    if (!rules_ || listed != ruleOrder_) {
        // Never called from inside a click of these controls (they schedule it), so they can go now.
        delete rules_;
        ruleBoxes_.clear();
        ruleOrder_ = listed;
        rules_ = new QWidget(rulesCard_);
        auto* rulesLayout = new QVBoxLayout(rules_);
        rulesLayout->setContentsMargins(0, 0, 0, 0);
        rulesLayout->setSpacing(kCardSpacing);
        for (const SessionRuleToggle& toggle : content.rules) {
            auto* box = new QCheckBox(rules_);
            const SessionRule rule = toggle.rule;
            connect(box, &QCheckBox::clicked, this, [this, rule](bool on) {
                setSessionRule(tracker_, rule, on, closeContextQuestion_);
                scheduleRender(); // a refused change shows the stored value again
            });
            rulesLayout->addWidget(box);
            ruleBoxes_.push_back(box);
        }
        rulesLayout_->insertWidget(1, rules_);
    }
    for (size_t at = 0; at < ruleBoxes_.size() && at < content.rules.size(); ++at) {
        if (ruleBoxes_[at]->text() != content.rules[at].text)
            ruleBoxes_[at]->setText(content.rules[at].text);
        ruleBoxes_[at]->setChecked(content.rules[at].on);
    }
}

QWidget* makeWorkSettingsPage(const Dashboard::PageContext& context)
{
    return new WorkSettingsPage(context.tracker, context.parent);
}

} // namespace plomvex

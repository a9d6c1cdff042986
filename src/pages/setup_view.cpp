#include "pages/setup_view.h"

#include "ui/dashboard_widgets.h"
#include "dashboard/dashboard_window.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "engine/tracker.h"
#include "pages/goal_fields_view.h"
#include "pages/planning_widgets.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr int kWidth = 550;
constexpr int kMargin = 25;

// Watches the sheet for the Escape that closes it (the dialog itself rejects on it).
class EscapePostpones : public QObject {
public:
    EscapePostpones(Tracker& tracker, QObject* parent) : QObject(parent), tracker_(tracker) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
                postponeSetup(tracker_);
        }
        return false;
    }

private:
    Tracker& tracker_;
};

} // namespace

SetupView::SetupView(Tracker& tracker, QWidget* parent)
    : QWidget(parent), tracker_(tracker), draft_(setupDraft(tracker.data(), tracker.calendar().locale()))
{
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, Palette::canvas());
    setPalette(look);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(17);
    layout->addWidget(makeTextLabel(QStringLiteral("Set up PLOMVEX"), 26, QFont::Bold, Palette::text(), this));

    auto* form = new QVBoxLayout;
    form->setSpacing(12);
    createGoal_ = new QCheckBox(QStringLiteral("Set a weekly goal"), this);
    createGoal_->setObjectName(QStringLiteral("createGoal"));
    createGoal_->setChecked(draft_.createGoal);
    form->addWidget(createGoal_);
    fields_ = new GoalFieldsView(tracker_.data().items, draft_.fields, this);
    connect(fields_, &GoalFieldsView::changed, this, [this] { draft_.fields = fields_->draft(); });
    form->addWidget(fields_);
    connect(createGoal_, &QCheckBox::toggled, this, [this](bool on) {
        draft_.createGoal = on;
        fields_->setVisible(on);
    });
    form->addWidget(makeHairline(this));

    checkIns_ = new QCheckBox(QStringLiteral("Pause after an unanswered inactivity check-in"), this);
    checkIns_->setObjectName(QStringLiteral("setupCheckIns"));
    checkIns_->setChecked(draft_.checkIns);
    connect(checkIns_, &QCheckBox::toggled, this, [this](bool on) { draft_.checkIns = on; });
    form->addWidget(checkIns_);
    QLabel* checkInCaption = makeCaption(QStringLiteral("Adjust check-in timing in Activity and email rules in Goals. "
                                                        "Screen and camera checks start off."),
                                         this);
    checkInCaption->setWordWrap(true);
    form->addWidget(checkInCaption);
    form->addWidget(makeHairline(this));

    QFormLayout* coordinates = makeSheetForm();
    latitude_ = new QLineEdit(this);
    latitude_->setObjectName(QStringLiteral("schoolLatitude"));
    latitude_->setPlaceholderText(QStringLiteral("Optional"));
    latitude_->setAccessibleName(QStringLiteral("School latitude"));
    connect(latitude_, &QLineEdit::textEdited, this, [this](const QString& text) { draft_.latitude = text; });
    coordinates->addRow(makeFormLabel(QStringLiteral("School latitude"), this), latitude_);
    longitude_ = new QLineEdit(this);
    longitude_->setObjectName(QStringLiteral("schoolLongitude"));
    longitude_->setPlaceholderText(QStringLiteral("Optional"));
    longitude_->setAccessibleName(QStringLiteral("School longitude"));
    connect(longitude_, &QLineEdit::textEdited, this, [this](const QString& text) { draft_.longitude = text; });
    coordinates->addRow(makeFormLabel(QStringLiteral("School longitude"), this), longitude_);
    form->addLayout(coordinates);
    form->addWidget(makeCaption(QStringLiteral("Turn on campus proximity or use Set school here from Activity."), this));
    layout->addLayout(form);

    layout->addWidget(makeTrackerFailureLine(tracker_, this));

    auto* buttons = new QHBoxLayout;
    auto* later = new ActionButton(QStringLiteral("Not now"), false, this);
    later->setObjectName(QStringLiteral("postponeSetup"));
    neverDefault(later);
    connect(later, &QPushButton::clicked, this, &SetupView::postpone);
    buttons->addWidget(later);
    buttons->addStretch(1);
    auto* finish = new ActionButton(QStringLiteral("Finish setup"), true, this);
    finish->setObjectName(QStringLiteral("finishSetup"));
    makeDefaultAction(finish);
    connect(finish, &QPushButton::clicked, this, &SetupView::finish);
    buttons->addWidget(finish);
    layout->addLayout(buttons);

    // The target is what a new user types first.
    fields_->hours()->setFocus();
}

void SetupView::finish()
{
    if (finishSetup(tracker_, draft_))
        emit dismissRequested();
}

void SetupView::postpone()
{
    postponeSetup(tracker_);
    emit dismissRequested();
}

QWidget* makeSetupView(const Dashboard::PageContext& context)
{
    auto* view = new SetupView(context.tracker, context.parent);
    context.parent->window()->setWindowTitle(QStringLiteral("Set up PLOMVEX"));
    // The set-up sheet is the view's parent; closing it ends the set-up request.
    QObject::connect(view, &SetupView::dismissRequested, view, [view] {
        if (auto* sheet = qobject_cast<QDialog*>(view->window()))
            sheet->accept();
    });
    // Escape is the other way out, and postpones as the button does. The sheet closing
    // any other way (the program quitting, the session ending) settles nothing, so the
    // set-up is asked again at the next launch.
    if (auto* sheet = qobject_cast<QDialog*>(context.parent->window()))
        sheet->installEventFilter(new EscapePostpones(context.tracker, view));
    return view;
}

} // namespace plomvex

#include "ui/verification_views.h"
#include "model/linux_wording.h"

#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "ui/symbols.h"
#include "engine/tracker.h"
#include "platform/pictures/picture_handover.h"
#include "ui/file_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr int kSettingsSpacing = 13;
constexpr int kStatusSpacing = 7;
constexpr int kControlsSpacing = 9;
constexpr int kRowSpacing = 8;
constexpr int kPickerRowSpacing = 18;
constexpr int kCaptionSize = 12;
constexpr int kSymbolSize = 14;

// Where the system would open a privacy pane, the desktop has none: this says what to do instead.
constexpr const char* kCameraAccessNote =
    "This desktop has no Camera privacy setting: PLOMVEX may use the camera when it can open the device. "
    "Add yourself to the video group (sudo usermod -aG video $USER), sign out and in again, then press "
    "Set up Camera permission.";

QWidget* makeRow(QWidget* parent, int spacing, QHBoxLayout** layout)
{
    auto* row = new QWidget(parent);
    *layout = new QHBoxLayout(row);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return row;
}

QVBoxLayout* makeColumn(QWidget* widget, int spacing)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel* wrappedCaption(const QString& text, QWidget* parent)
{
    QLabel* caption = makeCaption(text, parent);
    caption->setWordWrap(true);
    return caption;
}

void setColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    if (palette.color(QPalette::WindowText) == colour)
        return;
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void setOptionalText(QLabel* label, const std::optional<QString>& text)
{
    if (text)
        setTextIfChanged(label, *text);
    label->setVisible(text.has_value());
}

void fillPicker(QComboBox* box, const PickerContent& content)
{
    if (box->count() != int(content.entries.size())) {
        box->clear();
        for (const PickerEntry& entry : content.entries)
            box->addItem(entry.label, QVariant::fromValue<qlonglong>(entry.value));
    }
    const int index = content.selected ? int(*content.selected) : -1;
    if (box->currentIndex() != index)
        box->setCurrentIndex(index);
}

void setChecked(QCheckBox* box, bool on)
{
    if (box->isChecked() != on)
        box->setChecked(on);
}

// The open panel of "Check image file": answers once, with the chosen file or nothing.
ImageFilePanel imageFilePanel(QWidget* owner)
{
    return [owner](const QString& message, std::function<void(std::optional<QString>)> done) {
        QFileDialog* dialog = makeFileDialog(owner, message, FileDialogKind::images);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(imageFileNameFilter());
        auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
            if (auto done = std::exchange(*answer, nullptr))
                done(path);
        });
        QObject::connect(dialog, &QDialog::finished, dialog, [answer](int) {
            if (auto done = std::exchange(*answer, nullptr))
                done(std::nullopt);
        });
        dialog->open();
    };
}

} // namespace

SymbolLine::SymbolLine(const QString& symbol, double pointSize, QFont::Weight weight, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    symbol_ = new SymbolLabel(symbol, kSymbolSize, Palette::muted(), this);
    label_ = makeTextLabel(QString(), pointSize, weight, Palette::muted(), this);
    label_->setWordWrap(true);
    layout->addWidget(symbol_, 0, Qt::AlignVCenter);
    layout->addWidget(label_, 1);
}

void SymbolLine::set(const QString& symbol, const QString& text, const QColor& colour)
{
    if (symbol_->symbol() != symbol)
        symbol_->setSymbol(symbol);
    symbol_->setColour(colour);
    setColour(label_, colour);
    setTextIfChanged(label_, text);
}

// --- ScreenReadingStatus ---

ScreenReadingStatus::ScreenReadingStatus(Tracker& tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    QVBoxLayout* layout = makeColumn(this, kStatusSpacing);
    layout->addWidget(makeTextLabel(QStringLiteral("Screen check results"), 14, QFont::DemiBold, Palette::text(), this));
    verdict_ = new SymbolLine(QStringLiteral("text.viewfinder"), 13, QFont::Medium, this);
    layout->addWidget(verdict_);
    check_ = wrappedCaption(QString(), this);
    layout->addWidget(check_);
    hint_ = wrappedCaption(QStringLiteral("Add project or course names as recognition phrases under Work items."), this);
    layout->addWidget(hint_);
    latestFrame_ = wrappedCaption(QString(), this);
    layout->addWidget(latestFrame_);
    testStatus_ = new SymbolLine(QStringLiteral("checkmark.magnifyingglass"), kCaptionSize, QFont::Normal, this);
    layout->addWidget(testStatus_);
    screenStatus_ = wrappedCaption(QString(), this);
    layout->addWidget(screenStatus_);

    for (auto signal : {&Tracker::lastScreenCheckChanged, &Tracker::screenMeterChanged,
                        &Tracker::screenTestStatusChanged, &Tracker::screenStatusChanged})
        connect(&tracker_, signal, this, [this] { rendering_.schedule(); });
    render();
}

void ScreenReadingStatus::render()
{
    content_ = screenReadingStatusContent(verificationState(tracker_), tracker_.calendar());
    if (content_.verdict)
        verdict_->set(QStringLiteral("text.viewfinder"), *content_.verdict, Palette::text());
    verdict_->setVisible(content_.verdict.has_value());
    setTextIfChanged(check_, content_.checkCaption);
    hint_->setVisible(content_.phraseHint);
    setOptionalText(latestFrame_, content_.latestFrame);
    if (content_.testStatus)
        testStatus_->set(QStringLiteral("checkmark.magnifyingglass"), *content_.testStatus, Palette::muted());
    testStatus_->setVisible(content_.testStatus.has_value());
    setOptionalText(screenStatus_, content_.screenStatus);
}

// --- VerificationControls ---

VerificationControls::VerificationControls(Tracker& tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    QVBoxLayout* layout = makeColumn(this, kControlsSpacing);

    paper_ = new QWidget(this);
    QVBoxLayout* paperLayout = makeColumn(paper_, kControlsSpacing);
    QHBoxLayout* toggleRow = nullptr;
    paperLayout->addWidget(makeRow(paper_, kRowSpacing, &toggleRow));
    paperToggle_ = addButton(toggleRow, QStringLiteral("Start paper work"), [this] { togglePaperWork(tracker_); });
    toggleRow->addStretch(1);
    paperExtras_ = new QWidget(paper_);
    QVBoxLayout* extras = makeColumn(paperExtras_, kControlsSpacing);
    QHBoxLayout* guideRow = nullptr;
    extras->addWidget(makeRow(paperExtras_, kRowSpacing, &guideRow));
    addButton(guideRow, QStringLiteral("Adjust camera angle"), [this] { openPaperGuide(tracker_); });
    paperCamera_ = addButton(guideRow, QStringLiteral("Set up Camera permission"),
                             [this] { tracker_.verification().requestCameraAccess(); });
    guideRow->addStretch(1);
    extras->addWidget(wrappedCaption(
        QStringLiteral("Keep the page in view. Paper Work allows extra time for reading or thinking before asking."),
        paperExtras_));
    paperLayout->addWidget(paperExtras_);
    layout->addWidget(paper_);

    QHBoxLayout* actions = nullptr;
    actions_ = makeRow(this, kRowSpacing, &actions);
    screenButtons_ = new QWidget(actions_);
    auto* screenLayout = new QHBoxLayout(screenButtons_);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->setSpacing(kRowSpacing);
    checkWindow_ = addButton(screenLayout, QStringLiteral("Check window"),
                             [this] { tracker_.verification().chooseWatchedWindow(false); });
    watchWindow_ = addButton(screenLayout, QStringLiteral("Watch selected window"),
                             [this] { tracker_.verification().chooseWatchedWindow(true); });
    addButton(screenLayout, QStringLiteral("Check image file"),
              [this] { tracker_.verification().checkImageFile(imageFilePanel(this)); });
    actions->addWidget(screenButtons_);
    checkCamera_ = addButton(actions, QStringLiteral("Check camera"), [this] { checkCameraNow(tracker_); });
    actions->addStretch(1);
    layout->addWidget(actions_);

    screenAccess_ = wrappedCaption(QString(), this);
    layout->addWidget(screenAccess_);
    cameraAccess_ = wrappedCaption(QString(), this);
    layout->addWidget(cameraAccess_);

    QHBoxLayout* automatic = nullptr;
    automaticRow_ = makeRow(this, kRowSpacing, &automatic);
    automaticScope_ = new SymbolLine(QStringLiteral("eye"), kCaptionSize, QFont::Normal, automaticRow_);
    automatic->addWidget(automaticScope_, 1);
    addButton(automatic, QStringLiteral("Stop screen checks"),
              [this] { tracker_.verification().setAutomaticScreenScope(AutomaticScreenScope::off); });
    layout->addWidget(automaticRow_);

    QHBoxLayout* watching = nullptr;
    watchingRow_ = makeRow(this, kRowSpacing, &watching);
    auto* watchingLine = new SymbolLine(QStringLiteral("eye"), kCaptionSize, QFont::Normal, watchingRow_);
    watchingLine->set(QStringLiteral("eye"), QStringLiteral("Watching the selected window"), Palette::ember());
    watching->addWidget(watchingLine, 1);
    addButton(watching, QStringLiteral("Stop watching"), [this] { tracker_.verification().endWindowWatch(); });
    layout->addWidget(watchingRow_);

    scheduledCamera_ = new SymbolLine(QStringLiteral("camera"), kCaptionSize, QFont::Normal, this);
    scheduledCamera_->set(QStringLiteral("camera"), QStringLiteral("Scheduled camera checks on"), Palette::ember());
    layout->addWidget(scheduledCamera_);
    screenMeter_ = wrappedCaption(QString(), this);
    layout->addWidget(screenMeter_);
    cameraMeter_ = wrappedCaption(QString(), this);
    layout->addWidget(cameraMeter_);
    screenStatus_ = new SymbolLine(QStringLiteral("display"), kCaptionSize, QFont::Normal, this);
    layout->addWidget(screenStatus_);
    captureStatus_ = new SymbolLine(QStringLiteral("info.circle"), kCaptionSize, QFont::Normal, this);
    layout->addWidget(captureStatus_);
    clockInHint_ = wrappedCaption(QStringLiteral("Clock in to start automatic checks."), this);
    layout->addWidget(clockInHint_);

    for (auto signal : {&Tracker::dataChanged, &Tracker::screenMeterChanged, &Tracker::screenStatusChanged,
                        &Tracker::captureStatusChanged, &Tracker::captureBusyChanged,
                        &Tracker::screenAccessAvailableChanged, &Tracker::paperModeActiveChanged,
                        &Tracker::watchingWindowChanged})
        connect(&tracker_, signal, this, [this] { rendering_.schedule(); });
    render();
}

ActionButton* VerificationControls::addButton(QLayout* layout, const QString& text, std::function<void()> action)
{
    auto* button = new ActionButton(text, false, layout->parentWidget());
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        action();
        rendering_.schedule();
    });
    layout->addWidget(button);
    buttons_.push_back(button);
    return button;
}

ActionButton* VerificationControls::button(const QString& text) const
{
    for (ActionButton* b : buttons_)
        if (b->text() == text)
            return b;
    return nullptr;
}

void VerificationControls::render()
{
    content_ = verificationControlsContent(verificationState(tracker_), tracker_.calendar());
    const VerificationControlsContent& c = content_;
    paper_->setVisible(c.paperRow);
    if (paperToggle_->text() != c.paperButton) {
        paperToggle_->setText(c.paperButton);
        paperToggle_->updateGeometry();
    }
    paperExtras_->setVisible(c.paperExtras);
    paperCamera_->setVisible(c.paperCameraButton);

    actions_->setVisible(c.screenButtons || c.checkCamera);
    actions_->setEnabled(c.actionsEnabled);
    screenButtons_->setVisible(c.screenButtons);
    screenButtons_->setEnabled(c.screenButtonsEnabled);
    checkWindow_->setVisible(c.checkWindow);
    watchWindow_->setVisible(c.watchWindow);
    checkCamera_->setVisible(c.checkCamera);

    const auto note = [](QLabel* label, const std::optional<ControlNote>& note) {
        if (note) {
            setTextIfChanged(label, note->text);
            setColour(label, note->warm ? Palette::ember() : Palette::muted());
        }
        label->setVisible(note.has_value());
    };
    note(screenAccess_, c.screenAccess);
    note(cameraAccess_, c.cameraAccess);

    if (c.automaticScope)
        automaticScope_->set(QStringLiteral("eye"), *c.automaticScope, Palette::ember());
    automaticRow_->setVisible(c.automaticScope.has_value());
    watchingRow_->setVisible(c.watching);
    scheduledCamera_->setVisible(c.scheduledCamera);
    setOptionalText(screenMeter_, c.screenMeter);
    setOptionalText(cameraMeter_, c.cameraMeter);
    if (c.screenStatus)
        screenStatus_->set(QStringLiteral("display"), *c.screenStatus, Palette::muted());
    screenStatus_->setVisible(c.screenStatus.has_value());
    if (c.captureStatus) {
        captureStatus_->set(c.captureStatus->warm ? QStringLiteral("record.circle") : QStringLiteral("info.circle"),
                            c.captureStatus->text, c.captureStatus->warm ? Palette::ember() : Palette::muted());
    }
    captureStatus_->setVisible(c.captureStatus.has_value());
    clockInHint_->setVisible(c.clockInHint);
}

// --- AccountabilitySettings ---

AccountabilitySettings::AccountabilitySettings(Tracker& tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    using P = AccountabilityPreferences;
    QVBoxLayout* layout = makeColumn(this, kSettingsSpacing);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    layout->addWidget(
        makeTextLabel(QStringLiteral("Check-ins and verification"), 18, QFont::DemiBold, Palette::text(), this));

    checkIns_ = addSwitch(layout, QStringLiteral("Ask if I’m still working after inactivity"),
                          [this](bool on) { setPreference(tracker_, &P::checkIns, on); });
    checkInItems_ = new QWidget(this);
    QVBoxLayout* items = makeColumn(checkInItems_, kSettingsSpacing);
    QHBoxLayout* pickers = nullptr;
    QWidget* pickerRow = makeRow(checkInItems_, kPickerRowSpacing, &pickers);
    askAfter_ = addPicker(pickers, QStringLiteral("Ask after"),
                          [this](std::int64_t v) { setPreference(tracker_, &P::idleMinutes, v); });
    timeToReply_ = addPicker(pickers, QStringLiteral("Time to reply"),
                             [this](std::int64_t v) { setPreference(tracker_, &P::checkInGraceSeconds, v); });
    pickers->addStretch(1);
    items->addWidget(pickerRow);
    quietCheckIns_ = addSwitch(items, QStringLiteral("Use the floating timer for check-ins"),
                               [this](bool on) { setPreference(tracker_, &P::quietCheckIns, on); });
    addCaption(items, QStringLiteral("A missed check-in saves the session and pauses at the start of the hold. "
                                     "Return to the keyboard or confirm to keep tracking."));
    inactivityCamera_ = addSwitch(items, QStringLiteral("Take one camera frame during an unanswered check-in"),
                                  [this](bool on) { setInactivityCamera(tracker_, on); });
    addCaption(items, QStringLiteral("The check takes one camera sample locally when there’s time left to reply."));
    layout->addWidget(checkInItems_);

    layout->addWidget(makeHairline(this));

    screenChecks_ = addSwitch(layout, QStringLiteral("Allow screen and image checks"),
                              [this](bool on) { setPreference(tracker_, &P::screenChecks, on); });
    QHBoxLayout* enableRow = nullptr;
    QWidget* enable = makeRow(this, kRowSpacing, &enableRow);
    enableForeground_ = new ActionButton(QStringLiteral("Enable foreground screen checks"), true, enable);
    enableForeground_->setAutoDefault(false);
    connect(enableForeground_, &QPushButton::clicked, this, [this] {
        enableForegroundScreenChecks(tracker_);
        rendering_.schedule();
    });
    buttons_.push_back(enableForeground_);
    enableRow->addWidget(enableForeground_);
    enableRow->addStretch(1);
    layout->addWidget(enable);

    QHBoxLayout* scopeLayout = nullptr;
    scopeRow_ = makeRow(this, kPickerRowSpacing, &scopeLayout);
    scope_ = addPicker(scopeLayout, QStringLiteral("Automatic screen checks"), [this](std::int64_t index) {
        tracker_.verification().setAutomaticScreenScope(allAutomaticScreenScopes().at(std::size_t(index)));
    });
    for (AutomaticScreenScope scope : allAutomaticScreenScopes())
        scope_->addItem(scopeLabel(scope), QVariant::fromValue<qlonglong>(qlonglong(scope)));
    scopeLayout->addStretch(1);
    layout->addWidget(scopeRow_);

    screenPermission_ = new QWidget(this);
    QVBoxLayout* permission = makeColumn(screenPermission_, kSettingsSpacing);
    QHBoxLayout* permissionButtons = nullptr;
    permission->addWidget(makeRow(screenPermission_, kRowSpacing, &permissionButtons));
    auto* request = new ActionButton(shown(wording::kSetUpScreenAccess, tracker_.serviceSources().session), false,
                                     screenPermission_);
    connect(request, &QPushButton::clicked, this, [this] {
        tracker_.verification().requestScreenRecordingAccess();
        rendering_.schedule();
    });
    test_ = new ActionButton(QStringLiteral("Test capture and text"), false, screenPermission_);
    connect(test_, &QPushButton::clicked, this, [this] { tracker_.verification().testScreenCapture(); });
    for (ActionButton* b : {request, test_}) {
        b->setAutoDefault(false);
        buttons_.push_back(b);
        permissionButtons->addWidget(b);
    }
    permissionButtons->addStretch(1);
    permission->addWidget(wrappedCaption(QStringLiteral("PLOMVEX checks the front work window for context. "
                                                        "All-display mode also saves display snapshots when "
                                                        "thumbnail storage is on."),
                                         screenPermission_));
    screenAccessNote_ = wrappedCaption(screenAccessNoteText(tracker_.serviceSources()), screenPermission_);
    permission->addWidget(screenAccessNote_);
    layout->addWidget(screenPermission_);

    QHBoxLayout* screenIntervalLayout = nullptr;
    screenIntervalRow_ = makeRow(this, kPickerRowSpacing, &screenIntervalLayout);
    screenInterval_ = addPicker(screenIntervalLayout, QStringLiteral("Screen check interval"),
                                [this](std::int64_t v) { setPreference(tracker_, &P::screenSeconds, v); });
    screenIntervalLayout->addStretch(1);
    layout->addWidget(screenIntervalRow_);

    readingStatus_ = new ScreenReadingStatus(tracker_, this);
    layout->addWidget(readingStatus_);

    cameraChecks_ = addSwitch(layout, QStringLiteral("Allow one-frame camera checks"),
                              [this](bool on) { setPreference(tracker_, &P::cameraChecks, on); });
    QHBoxLayout* cameraRow = nullptr;
    QWidget* cameraButtons = makeRow(this, kRowSpacing, &cameraRow);
    cameraPermission_ = new ActionButton(QStringLiteral("Set up Camera permission"), false, cameraButtons);
    cameraPermission_->setAutoDefault(false);
    connect(cameraPermission_, &QPushButton::clicked, this, [this] {
        tracker_.verification().requestCameraAccess();
        rendering_.schedule();
    });
    buttons_.push_back(cameraPermission_);
    cameraRow->addWidget(cameraPermission_);
    cameraRow->addStretch(1);
    layout->addWidget(cameraButtons);
    cameraAccessNote_ = addCaption(layout, QString::fromUtf8(kCameraAccessNote));
    periodicCamera_ = addSwitch(layout, QStringLiteral("Check camera periodically while clocked in"),
                                [this](bool on) { setPeriodicCamera(tracker_, on); });
    QHBoxLayout* cameraIntervalLayout = nullptr;
    cameraIntervalRow_ = makeRow(this, kPickerRowSpacing, &cameraIntervalLayout);
    cameraInterval_ = addPicker(cameraIntervalLayout, QStringLiteral("Camera check interval"),
                                [this](std::int64_t v) { setPreference(tracker_, &P::cameraSeconds, v); });
    cameraIntervalLayout->addStretch(1);
    layout->addWidget(cameraIntervalRow_);
    addCaption(layout, shown(wording::kChecksPrivacy));

    controls_ = new VerificationControls(tracker_, this);
    layout->addWidget(controls_);

    for (auto signal : {&Tracker::dataChanged, &Tracker::failureChanged, &Tracker::captureBusyChanged,
                        &Tracker::screenAccessAvailableChanged})
        connect(&tracker_, signal, this, [this] { rendering_.schedule(); });
    render();
}

QCheckBox* AccountabilitySettings::addSwitch(QVBoxLayout* layout, const QString& text, std::function<void(bool)> changed)
{
    auto* box = new QCheckBox(text, layout->parentWidget());
    connect(box, &QCheckBox::clicked, this, [this, changed = std::move(changed)](bool on) {
        changed(on);
        rendering_.schedule(); // a refused or withheld change shows the stored value again
    });
    layout->addWidget(box);
    switches_.push_back(box);
    return box;
}

QComboBox* AccountabilitySettings::addPicker(QLayout* layout, const QString& title,
                                              std::function<void(std::int64_t)> chosen)
{
    auto* label = makeTextLabel(title, 13, QFont::Normal, Palette::text(), layout->parentWidget());
    auto* box = new QComboBox(layout->parentWidget());
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(box);
    connect(box, &QComboBox::activated, this, [this, box, chosen = std::move(chosen)](int index) {
        if (index >= 0)
            chosen(box->itemData(index).toLongLong());
        rendering_.schedule();
    });
    auto* pair = new QHBoxLayout;
    pair->setSpacing(kRowSpacing);
    pair->addWidget(label);
    pair->addWidget(box);
    static_cast<QBoxLayout*>(layout)->addLayout(pair);
    pickers_.emplace_back(title, box);
    return box;
}

QLabel* AccountabilitySettings::addCaption(QVBoxLayout* layout, const QString& text)
{
    QLabel* caption = wrappedCaption(text, layout->parentWidget());
    layout->addWidget(caption);
    return caption;
}

QCheckBox* AccountabilitySettings::toggle(const QString& text) const
{
    for (QCheckBox* box : switches_)
        if (box->text() == text)
            return box;
    return nullptr;
}

QComboBox* AccountabilitySettings::picker(const QString& title) const
{
    for (const auto& [name, box] : pickers_)
        if (name == title)
            return box;
    return nullptr;
}

ActionButton* AccountabilitySettings::button(const QString& text) const
{
    for (ActionButton* b : buttons_)
        if (b->text() == text)
            return b;
    return nullptr;
}

void AccountabilitySettings::render()
{
    content_ = accountabilitySettingsContent(verificationState(tracker_));
    const AccountabilitySettingsContent& c = content_;
    setChecked(checkIns_, c.checkIns);
    checkInItems_->setVisible(c.checkInItems);
    fillPicker(askAfter_, c.askAfter);
    fillPicker(timeToReply_, c.timeToReply);
    setChecked(quietCheckIns_, c.quietCheckIns);
    setChecked(inactivityCamera_, c.inactivityCamera);

    setChecked(screenChecks_, c.screenChecks);
    enableForeground_->parentWidget()->setVisible(c.enableForegroundButton);
    scopeRow_->setVisible(c.scopePicker);
    if (scope_->currentIndex() != int(c.scope))
        scope_->setCurrentIndex(int(c.scope));
    screenPermission_->setVisible(c.screenPermissionRow);
    test_->setEnabled(c.testEnabled);
    screenAccessNote_->setVisible(c.screenAccessNote);
    screenIntervalRow_->setVisible(c.screenInterval);
    fillPicker(screenInterval_, c.screenSeconds);
    readingStatus_->setVisible(c.screenReadingStatus);

    setChecked(cameraChecks_, c.cameraChecks);
    cameraPermission_->parentWidget()->setVisible(c.cameraPermissionButton);
    cameraAccessNote_->setVisible(c.cameraAccessNote);
    setChecked(periodicCamera_, c.periodicCamera);
    cameraIntervalRow_->setVisible(c.cameraInterval);
    fillPicker(cameraInterval_, c.cameraSeconds);
    controls_->setVisible(c.verificationControls);
}

} // namespace plomvex

#pragma once

#include "ui/render_coalescer.h"
#include "ui/verification_content.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace plomvex {

class ActionButton;
class SymbolLabel;
class Tracker;

// A symbol and a line of text beside it, recoloured together.
class SymbolLine : public QWidget {
public:
    SymbolLine(const QString& symbol, double pointSize, QFont::Weight weight, QWidget* parent = nullptr);
    void set(const QString& symbol, const QString& text, const QColor& colour);
    QLabel* label() const { return label_; }

private:
    SymbolLabel* symbol_;
    QLabel* label_;
};

// The latest screen check, the latest frame and the screen status texts. Built once;
// it follows the Tracker's check signals in place.
class ScreenReadingStatus : public QWidget {
    Q_OBJECT

public:
    explicit ScreenReadingStatus(Tracker& tracker, QWidget* parent = nullptr);
    const ScreenReadingStatusContent& content() const { return content_; }

private:
    void render();

    Tracker& tracker_;
    ScreenReadingStatusContent content_;
    SymbolLine* verdict_;
    QLabel* check_;
    QLabel* hint_;
    QLabel* latestFrame_;
    SymbolLine* testStatus_;
    QLabel* screenStatus_;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

// The manual check controls: paper work, one-off window, image and camera checks, the
// stop buttons of running checks, permission notes, meters and the capture status.
class VerificationControls : public QWidget {
    Q_OBJECT

public:
    explicit VerificationControls(Tracker& tracker, QWidget* parent = nullptr);
    const VerificationControlsContent& content() const { return content_; }
    ActionButton* button(const QString& text) const;

private:
    void render();
    ActionButton* addButton(QLayout* layout, const QString& text, std::function<void()> action);

    Tracker& tracker_;
    VerificationControlsContent content_;
    QWidget* paper_;
    ActionButton* paperToggle_;
    QWidget* paperExtras_;
    ActionButton* paperCamera_;
    QWidget* actions_;
    QWidget* screenButtons_;
    ActionButton* checkWindow_;
    ActionButton* watchWindow_;
    ActionButton* checkCamera_;
    QLabel* screenAccess_;
    QLabel* cameraAccess_;
    QWidget* automaticRow_;
    SymbolLine* automaticScope_;
    QWidget* watchingRow_;
    SymbolLine* scheduledCamera_;
    QLabel* screenMeter_;
    QLabel* cameraMeter_;
    SymbolLine* screenStatus_;
    SymbolLine* captureStatus_;
    QLabel* clockInHint_;
    std::vector<ActionButton*> buttons_;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

// The check-in and verification settings section: every value read from the effective
// preferences and every change written whole through the Tracker. Built once; items
// are shown or hidden as the stored settings change.
class AccountabilitySettings : public QWidget {
    Q_OBJECT

public:
    explicit AccountabilitySettings(Tracker& tracker, QWidget* parent = nullptr);
    const AccountabilitySettingsContent& content() const { return content_; }
    QCheckBox* toggle(const QString& text) const;
    QComboBox* picker(const QString& title) const;
    ActionButton* button(const QString& text) const;

private:
    void render();
    QCheckBox* addSwitch(QVBoxLayout* layout, const QString& text, std::function<void(bool)> changed);
    QComboBox* addPicker(QLayout* layout, const QString& title, std::function<void(std::int64_t)> chosen);
    QLabel* addCaption(QVBoxLayout* layout, const QString& text);

    Tracker& tracker_;
    AccountabilitySettingsContent content_;
    QCheckBox* checkIns_;
    QWidget* checkInItems_;
    QComboBox* askAfter_;
    QComboBox* timeToReply_;
    QCheckBox* quietCheckIns_;
    QCheckBox* inactivityCamera_;
    QCheckBox* screenChecks_;
    ActionButton* enableForeground_;
    QWidget* scopeRow_;
    QComboBox* scope_;
    QWidget* screenPermission_;
    ActionButton* test_;
    QLabel* screenAccessNote_;
    QWidget* screenIntervalRow_;
    QComboBox* screenInterval_;
    ScreenReadingStatus* readingStatus_;
    QCheckBox* cameraChecks_;
    ActionButton* cameraPermission_;
    QLabel* cameraAccessNote_;
    QCheckBox* periodicCamera_;
    QWidget* cameraIntervalRow_;
    QComboBox* cameraInterval_;
    VerificationControls* controls_;
    std::vector<QCheckBox*> switches_;
    std::vector<std::pair<QString, QComboBox*>> pickers_;
    std::vector<ActionButton*> buttons_;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

} // namespace plomvex

#pragma once

#include "blocker/focus_blocker_view_model.h"
#include "blocker/native_host_installer.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace plomvex {

class FileManager;
class Tracker;

// The browser blocker's settings: the master switch, categories, additional domains
// and the browser set-up. Everything it stores goes through the Tracker.
class FocusBlockerView : public QWidget {
    Q_OBJECT

public:
    FocusBlockerView(Tracker& tracker, FileManager& fileManager,
                     NativeHostLocations locations = defaultNativeHostLocations(),
                     QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void saveDomains();
    void setUpBrowserExtension();
    StoreFocusBlocker store();

    Tracker& tracker_;
    FileManager& fileManager_;
    NativeHostLocations locations_;
    FocusBlockerViewState state_;

    QLabel* title_;
    QCheckBox* master_;
    QWidget* details_;
    std::array<QCheckBox*, 4> categories_ {};
    QLabel* domainsTitle_;
    QLineEdit* domains_;
    QPushButton* saveDomains_;
    QLabel* sessionCaption_;
    QLabel* requirement_;
    QPushButton* setUp_;
    QLabel* setupStatus_;
    QLabel* leaseError_;
};

} // namespace plomvex

#pragma once

#include "ui/render_coalescer.h"
#include "pages/companion_content.h"
#include "platform/threads/owned_pool.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace plomvex {

class ActionButton;
class DesktopLink;
class SecretClipboard;
class Tracker;

// Asks the user for a file and calls back with its path; a cancelled choice never calls back.
using FileChoice = std::function<void(QWidget* parent, std::function<void(const QString& path)> chosen)>;

// The save panel for the work summary and the open panel for a wellness log: JSON files
// only, shown without blocking the program.
struct CompanionFileChoices {
    FileChoice exportFile;
    FileChoice importFile;
};
CompanionFileChoices desktopFileChoices();

// The phone page: the pairing panel, the file exchange with its last result, and the
// wellness entries that reached this computer. Built once; the list's rows are reused.
class DesktopCompanionView : public QWidget {
    Q_OBJECT

public:
    // Without a bridge (no phone link in this program) the pairing panel is left out.
    DesktopCompanionView(Tracker& tracker, DesktopLink* bridge, SecretClipboard& clipboard,
                         CompanionFileChoices choices, QWidget* parent = nullptr);

    void chooseExportFile();
    void chooseImportFile();
    const QString& status() const { return status_; }
    const std::vector<WellnessRow>& rows() const { return rows_; }

signals:
    // A chosen wellness log was read (off the main thread) and its outcome is the status.
    void importFinished();

private:
    class Row;
    void importFile(const QString& path);
    void setStatus(const QString& status);
    void render();

    Tracker& tracker_;
    CompanionFileChoices choices_;
    QString status_;
    std::vector<WellnessRow> rows_;
    bool rendered_ = false;
    QLabel* statusLine_;
    QLabel* empty_;
    QVBoxLayout* list_;
    std::vector<Row*> rowWidgets_;
    RenderCoalescer rendering_{this, [this] { render(); }};
    // The import's read: owned, so the quit stops it (the file may be slow to read).
    std::unique_ptr<OwnedPool> reads_ = std::make_unique<OwnedPool>(1);
};

} // namespace plomvex

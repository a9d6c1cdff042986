#include "pages/companion_page.h"
#include "model/linux_wording.h"

#include "ui/dashboard_widgets.h"
#include "ui/palette.h"
#include "ui/style_action_button.h"
#include "engine/tracker.h"
#include "link/companion_packet.h"
#include "pages/desktop_link_view.h"
#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace plomvex {

namespace {
constexpr int kPageSpacing = 15;
constexpr int kSectionSpacing = 9;
constexpr int kTitlePixels = 18;

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    return makeTextLabel(text, kTitlePixels, QFont::DemiBold, Palette::text(), parent);
}

QVBoxLayout* addSection(QVBoxLayout* page, QWidget* parent)
{
    auto* section = new QWidget(parent);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionSpacing);
    page->addWidget(section);
    return layout;
}

void showJsonDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& proposed,
                    std::function<void(const QString&)> chosen)
{
    // The export is a file written for the user: it goes among their documents.
    QFileDialog* dialog = makeFileDialog(parent, QString(),
                                         mode == QFileDialog::AcceptSave ? FileDialogKind::documents
                                                                         : FileDialogKind::other);
    dialog->setAcceptMode(mode);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    if (mode == QFileDialog::AcceptSave) {
        dialog->setDefaultSuffix(QStringLiteral("json"));
        dialog->selectFile(proposed);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}
} // namespace

CompanionFileChoices desktopFileChoices()
{
    return {
        [](QWidget* parent, std::function<void(const QString&)> chosen) {
            showJsonDialog(parent, QFileDialog::AcceptSave, QString::fromUtf8(kWorkSummaryFileName), std::move(chosen));
        },
        [](QWidget* parent, std::function<void(const QString&)> chosen) {
            showJsonDialog(parent, QFileDialog::AcceptOpen, QString(), std::move(chosen));
        },
    };
}

// One wellness entry: title and caption on the left, minutes and calories at the right end.
class DesktopCompanionView::Row : public QWidget {
public:
    explicit Row(QWidget* parent) : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto* text = new QVBoxLayout;
        text->setSpacing(4);
        title_ = makeTextLabel(QString(), 13, QFont::DemiBold, Palette::text(), this);
        caption_ = makeCaption(QString(), this);
        text->addWidget(title_);
        text->addWidget(caption_);
        row->addLayout(text);
        row->addStretch(1);
        minutes_ = makeTextLabel(QString(), 13, QFont::Normal, Palette::text(), this);
        calories_ = makeTextLabel(QString(), 13, QFont::Normal, Palette::text(), this);
        row->addWidget(minutes_, 0, Qt::AlignVCenter);
        row->addWidget(calories_, 0, Qt::AlignVCenter);
    }

    void set(const WellnessRow& content)
    {
        setTextIfChanged(title_, content.title);
        setTextIfChanged(caption_, content.caption);
        setTextIfChanged(minutes_, content.minutes.value_or(QString()));
        minutes_->setVisible(content.minutes.has_value());
        setTextIfChanged(calories_, content.calories.value_or(QString()));
        calories_->setVisible(content.calories.has_value());
    }

private:
    QLabel* title_;
    QLabel* caption_;
    QLabel* minutes_;
    QLabel* calories_;
};

DesktopCompanionView::DesktopCompanionView(Tracker& tracker, DesktopLink* bridge, SecretClipboard& clipboard,
                                           CompanionFileChoices choices, QWidget* parent)
    : QWidget(parent), tracker_(tracker), choices_(std::move(choices))
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(kPageSpacing);
    if (bridge)
        page->addWidget(new DesktopLinkView(*bridge, clipboard, this));

    QVBoxLayout* files = addSection(page, this);
    files->addWidget(sectionTitle(QStringLiteral("Share with your iPhone"), this));
    QLabel* explanation = makeCaption(shown(wording::kShareExplanation),
                                      this);
    explanation->setWordWrap(true);
    files->addWidget(explanation);
    auto* buttons = new QHBoxLayout;
    auto* exportButton = new ActionButton(QStringLiteral("Export work summary"), true, this);
    auto* importButton = new ActionButton(QStringLiteral("Import wellness log"), false, this);
    neverDefault(exportButton);
    neverDefault(importButton);
    connect(exportButton, &QPushButton::clicked, this, &DesktopCompanionView::chooseExportFile);
    connect(importButton, &QPushButton::clicked, this, &DesktopCompanionView::chooseImportFile);
    buttons->addWidget(exportButton, 0, Qt::AlignVCenter);
    buttons->addWidget(importButton, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    files->addLayout(buttons);
    statusLine_ = makeCaption(QString(), this);
    statusLine_->setWordWrap(true);
    statusLine_->hide();
    files->addWidget(statusLine_);

    QVBoxLayout* wellness = addSection(page, this);
    wellness->addWidget(sectionTitle(QStringLiteral("From your phone"), this));
    empty_ = makeCaption(QStringLiteral("No wellness entries imported yet."), this);
    wellness->addWidget(empty_);
    list_ = wellness;
    page->addStretch(1);

    connect(&tracker_, &Tracker::dataChanged, this, [this] { rendering_.schedule(); });
    render();
}

void DesktopCompanionView::chooseExportFile()
{
    if (!choices_.exportFile)
        return;
    QPointer<DesktopCompanionView> self(this);
    choices_.exportFile(this, [self](const QString& path) {
        if (self)
            self->setStatus(exportWorkSummary(self->tracker_, path));
    });
}

void DesktopCompanionView::chooseImportFile()
{
    if (!choices_.importFile)
        return;
    QPointer<DesktopCompanionView> self(this);
    choices_.importFile(this, [self](const QString& path) {
        if (self)
            self->importFile(path);
    });
}

void DesktopCompanionView::importFile(const QString& path)
{
    // Read and checked on a pool thread: the file may be slow, or not a file at all.
    auto* watcher = new QFutureWatcher<Outcome<std::vector<WellnessEntry>>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher->isCanceled())
            return;
        const Outcome<std::vector<WellnessEntry>> entries = watcher->result();
        setStatus(entries ? mergeWellnessLog(tracker_, entries.value()) : entries.error());
        emit importFinished();
    });
    watcher->setFuture(reads_->run([path] { return readWellnessLog(path); }));
}

void DesktopCompanionView::setStatus(const QString& status)
{
    status_ = status;
    setTextIfChanged(statusLine_, status_);
    statusLine_->setVisible(!status_.isEmpty());
}

void DesktopCompanionView::render()
{
    std::vector<WellnessRow> rows = wellnessRows(tracker_.data(), tracker_.calendar());
    if (rendered_ && rows == rows_)
        return;
    rendered_ = true;
    rows_ = std::move(rows);
    empty_->setVisible(rows_.empty());
    while (rowWidgets_.size() < rows_.size()) {
        auto* row = new Row(this);
        list_->addWidget(row);
        rowWidgets_.push_back(row);
    }
    for (std::size_t index = 0; index < rowWidgets_.size(); ++index) {
        const bool shown = index < rows_.size();
        if (shown)
            rowWidgets_[index]->set(rows_[index]);
        rowWidgets_[index]->setVisible(shown);
    }
}

} // namespace plomvex

#include "dashboard/meeting_notes_page.h"

#include "dashboard/dashboard_widgets.h"
#include "dashboard/dashboard_window.h"
#include "dashboard/meeting_notes_content.h"
#include "dashboard/palette.h"
#include "dashboard/style_action_button.h"
#include "dashboard/style_panel.h"
#include "dashboard/symbols.h"
#include "engine/tracker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace plomvex {

namespace {

constexpr int kPageSpacing = 14;
constexpr int kCardSpacing = 9;
constexpr int kEditorWidth = 570;
constexpr int kEditorPadding = 21;
constexpr int kEditorSpacing = 13;
constexpr int kBodyMinimumHeight = 210;
constexpr int kBodyPreviewLines = 3;
constexpr int kEllipsisSize = 22;

class EllipsisButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintSymbol(painter, QRectF(rect()), QStringLiteral("ellipsis"), Palette::muted(), 0.7);
    }
};

// Up to three lines of the body; the rest is cut with an ellipsis.
QString bodyPreview(const QString& body, const QFontMetrics& metrics, int width)
{
    QStringList lines = body.split(QLatin1Char('\n'));
    const bool more = lines.size() > kBodyPreviewLines;
    lines = lines.mid(0, kBodyPreviewLines);
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width);
    if (more)
        lines.last() += QStringLiteral("…");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QToolButton* makeEllipsisMenuButton(const QString& accessibleName, QWidget* parent)
{
    auto* button = new EllipsisButton(parent);
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setFixedSize(kEllipsisSize, kEllipsisSize);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

MeetingEditor::MeetingEditor(Tracker& tracker, const MeetingNote& note, QWidget* parent)
    : QDialog(parent), tracker_(tracker), note_(note)
{
    setWindowTitle(QStringLiteral("Meeting note"));
    setFixedWidth(kEditorWidth);
    setAutoFillBackground(true);
    // A sheet is a window of its own and does not inherit the dashboard's dark palette.
    QPalette palette = parent ? parent->window()->palette() : this->palette();
    palette.setColor(QPalette::Window, Palette::canvas());
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kEditorPadding, kEditorPadding, kEditorPadding, kEditorPadding);
    layout->setSpacing(kEditorSpacing);
    layout->addWidget(makeTextLabel(QStringLiteral("Meeting note"), 22, QFont::DemiBold, Palette::text(), this));

    title_ = new QLineEdit(note_.title, this);
    title_->setObjectName(QStringLiteral("noteTitle"));
    title_->setPlaceholderText(QStringLiteral("Title"));
    layout->addWidget(title_);
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
        note_.title = text;
        render();
    });
    // Return is the default action: it saves only while "Save note" is enabled.
    connect(title_, &QLineEdit::returnPressed, this, [this] {
        if (save_->isEnabled())
            saveAndClose();
    });

    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(makeTextLabel(QStringLiteral("Work item"), 13, QFont::Normal, Palette::text(), this));
    workItem_ = new QComboBox(this);
    workItem_->setAccessibleName(QStringLiteral("Work item"));
    for (const WorkItemPickerOption& option : workItemPickerOptions(tracker_.data(), workItemOptionLabel))
        workItem_->addItem(option.label, option.id ? QVariant(*option.id) : QVariant());
    // An id naming no stored item shows as no selection, as a picker with no matching tag does.
    workItem_->setCurrentIndex(note_.workItemID ? workItem_->findData(QVariant(*note_.workItemID)) : 0);
    connect(workItem_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = workItem_->itemData(index);
        note_.workItemID = data.isValid() ? std::optional<QUuid>(data.toUuid()) : std::nullopt;
    });
    pickerRow->addWidget(workItem_, 1);
    layout->addLayout(pickerRow);

    body_ = new QPlainTextEdit(note_.body, this);
    body_->setObjectName(QStringLiteral("noteBody"));
    body_->setAccessibleName(QStringLiteral("Meeting notes"));
    QFont bodyFont = body_->font();
    bodyFont.setPixelSize(14); // pixels, as every other text of the dashboard
    body_->setFont(bodyFont);
    body_->document()->setDocumentMargin(7);
    body_->setMinimumHeight(kBodyMinimumHeight);
    connect(body_, &QPlainTextEdit::textChanged, this, [this] { note_.body = body_->toPlainText(); });
    layout->addWidget(body_);

    failure_ = makeEditorFailureLine(Palette::ember(), this);
    layout->addWidget(failure_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new ActionButton(QStringLiteral("Cancel"), false, this);
    neverDefault(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    save_ = new ActionButton(QStringLiteral("Save note"), true, this);
    save_->setObjectName(QStringLiteral("saveNote"));
    neverDefault(save_);
    connect(save_, &QPushButton::clicked, this, &MeetingEditor::saveAndClose);
    buttons->addWidget(save_);
    layout->addLayout(buttons);

    connect(&tracker_, &Tracker::failureChanged, this, &MeetingEditor::render);
    render();
    title_->setFocus();
}

void MeetingEditor::saveAndClose()
{
    if (saveMeetingNote(tracker_, note_))
        accept();
}

void MeetingEditor::render()
{
    failure_->setText(tracker_.failure().value_or(QString()));
    failure_->setVisible(tracker_.failure().has_value());
    save_->setEnabled(!note_.title.trimmed().isEmpty());
}

MeetingNotesPage::MeetingNotesPage(Tracker& tracker, QWidget* parent) : QWidget(parent), tracker_(tracker)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&tracker_, &Tracker::dataChanged, this, &MeetingNotesPage::scheduleRender);
    render();
}

void MeetingNotesPage::newNote()
{
    openNote(newMeetingNote(tracker_.clock().now(), tracker_.activeItem()));
}

void MeetingNotesPage::openNote(const MeetingNote& note)
{
    if (editor_)
        return;
    editor_ = new MeetingEditor(tracker_, note, this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    editor_->setWindowModality(Qt::WindowModal);
    editor_->open();
}

void MeetingNotesPage::askToDelete(const MeetingNote& note)
{
    if (confirmation_)
        return;
    auto* box = new QMessageBox(this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Delete this meeting note?"));
    box->setText(QStringLiteral("Delete this meeting note?"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(note.title);
    // The shared button style; Return and Escape cancel, so a stray key deletes nothing.
    auto* remove = new ActionButton(QStringLiteral("Delete note"), true, box);
    neverDefault(remove);
    box->addButton(remove, QMessageBox::DestructiveRole);
    auto* cancel = new ActionButton(QStringLiteral("Cancel"), false, box);
    box->addButton(cancel, QMessageBox::RejectRole);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    const QUuid id = note.id;
    connect(remove, &QPushButton::clicked, this, [this, id] {
        // A refused delete leaves its message for the dashboard's failure line.
        tracker_.update([id](TrackingData& data) { deleteMeetingNote(data, id); });
    });
    confirmation_ = box;
    box->open();
}

void MeetingNotesPage::render()
{
    const MeetingNotesContent content = meetingNotesContent(tracker_.data(), tracker_.calendar());
    if (body_ && content == shown_)
        return;
    shown_ = content;

    delete body_;
    body_ = new QWidget(this);
    auto* layout = new QVBoxLayout(body_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPageSpacing);

    auto* header = new QHBoxLayout;
    header->addStretch(1);
    auto* add = new ActionButton(QStringLiteral("plus"), QStringLiteral("New note"), true, body_);
    add->setObjectName(QStringLiteral("newNote"));
    connect(add, &QPushButton::clicked, this, &MeetingNotesPage::newNote);
    header->addWidget(add);
    layout->addLayout(header);

    if (content.showsEmpty) {
        auto* card = new PanelCard(body_);
        card->layout()->setSpacing(6);
        card->layout()->addWidget(
            makeTextLabel(QString::fromUtf8(kNoMeetingNotesTitle), 16, QFont::DemiBold, Palette::text(), card));
        card->layout()->addWidget(makeCaption(QString::fromUtf8(kNoMeetingNotesHint), card));
        layout->addWidget(card);
    }
    for (const MeetingNoteCard& note : content.cards) {
        auto* card = new PanelCard(body_);
        card->setObjectName(QStringLiteral("noteCard"));
        card->layout()->setSpacing(kCardSpacing);
        auto* top = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(makeTextLabel(note.title, 16, QFont::DemiBold, Palette::text(), card));
        texts->addWidget(makeCaption(note.detail, card));
        top->addLayout(texts, 1);
        auto* open = new ActionButton(QStringLiteral("Open"), false, card);
        const MeetingNote stored = note.note;
        connect(open, &QPushButton::clicked, this, [this, stored] { openNote(stored); });
        top->addWidget(open);
        QToolButton* actions = makeEllipsisMenuButton(QStringLiteral("Note actions"), card);
        auto* menu = new QMenu(actions);
        connect(menu->addAction(QStringLiteral("Delete note")), &QAction::triggered, this,
                [this, stored] { askToDelete(stored); });
        actions->setMenu(menu);
        top->addWidget(actions);
        static_cast<QVBoxLayout*>(card->layout())->addLayout(top);
        if (note.body) {
            QLabel* body = makeTextLabel(QString(), 13, QFont::Normal, Palette::muted(), card);
            body->setText(bodyPreview(*note.body, body->fontMetrics(), 860));
            body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            card->layout()->addWidget(body);
        }
        layout->addWidget(card);
    }
    this->layout()->addWidget(body_);
}

QWidget* makeMeetingNotesPage(const Dashboard::PageContext& context)
{
    return new MeetingNotesPage(context.tracker, context.parent);
}

} // namespace plomvex

#include "dashboard/meeting_notes_page.h"

#include "ui/dashboard_widgets.h"
#include "ui/made_windows.h"
#include "ui/name_label.h"
#include "dashboard/dashboard_window.h"
#include "ui/meeting_notes_content.h"
#include "ui/palette.h"
#include "ui/program_accent.h"
#include "ui/sheets.h"
#include "ui/style_action_button.h"
#include "ui/style_panel.h"
#include "ui/symbols.h"
#include "engine/tracker.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace plomvex {

namespace {

constexpr int kPageSpacing = 14; // also between two cards
constexpr int kCardSpacing = 9;
constexpr int kTextSpacing = 4;
constexpr int kTitlePixels = 16;
constexpr int kDetailPixels = 12;
constexpr int kBodyPixels = 13;
constexpr int kEditorWidth = 570;
constexpr int kEditorPadding = 21;
constexpr int kEditorSpacing = 13;
constexpr int kBodyMinimumHeight = 210;
constexpr int kEllipsisSize = 22;
constexpr double kEllipsisScale = 0.7;
constexpr double kPressedOpacity = 0.68;

class EllipsisButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintSymbol(painter, QRectF(rect()), QStringLiteral("ellipsis"), Palette::muted(), kEllipsisScale);
    }
};

} // namespace

QStringList wrappedPreview(const QString& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0)
        return lines;
    width = std::max(width, 1);
    const QFontMetricsF metrics(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    bool cut = false;
    for (qsizetype p = 0; p < paragraphs.size() && !cut; ++p) {
        const QString& paragraph = paragraphs[p];
        if (lines.size() == maxLines) {
            cut = true;
            break;
        }
        // A line that fits needs no layout: the common case, and what keeps a long list cheap.
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            if (lines.size() == maxLines) {
                cut = true;
                break;
            }
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    // Wrapping leaves the space it broke at on the end of a line.
    for (QString& line : lines)
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
    if (cut) {
        // One ellipsis ends the last line, in the room the line leaves or in place of its end.
        QString& last = lines.last();
        const QString ellipsis = QStringLiteral("…");
        while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width)
            last.chop(1);
        while (last.endsWith(QLatin1Char(' ')))
            last.chop(1);
        last += ellipsis;
    }
    return lines;
}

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
    tellWindowMade(this, MadeWindow::sheet);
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
    workItem_ = new NamePicker(this);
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

namespace {

QRect cardRect(const QRect& row)
{
    return row.adjusted(0, 0, 0, -kPageSpacing);
}

} // namespace

MeetingNoteDelegate::MeetingNoteDelegate(const MeetingNotesModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), title_(pixelFont(kTitlePixels, QFont::DemiBold)),
      detail_(pixelFont(kDetailPixels, QFont::Normal)), body_(pixelFont(kBodyPixels, QFont::Normal)),
      openSize_(actionStyleSize(QString(), QStringLiteral("Open")))
{
    // The body's lines as a label of plain text measures them.
    const QFontMetrics bodyMetrics(body_);
    bodyHeights_[0] = 0;
    for (int lines = 1; lines <= kMeetingBodyPreviewLines; ++lines) {
        const QString text = QStringList(lines, QStringLiteral("Xg")).join(QLatin1Char('\n'));
        bodyHeights_[std::size_t(lines)] =
            bodyMetrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::AlignTop, text)
                .height();
    }
    // The title over the detail, and beside them the button and the symbol.
    const int texts = QFontMetrics(title_).height() + kTextSpacing + QFontMetrics(detail_).height();
    topLineHeight_ = std::max({texts, openSize_.height(), kEllipsisSize});
}

QRect MeetingNoteDelegate::topLine(const QRect& row) const
{
    const QRect content = cardRect(row).adjusted(kPanelPadding, kPanelPadding, -kPanelPadding, -kPanelPadding);
    return {content.left(), content.top(), content.width(), topLineHeight_};
}

int MeetingNoteDelegate::rowHeight(int previewLines) const
{
    int height = kPanelPadding + topLineHeight_ + kPanelPadding + kPageSpacing;
    if (previewLines > 0)
        height += kCardSpacing + bodyHeights_[std::size_t(std::min(previewLines, kMeetingBodyPreviewLines))];
    return height;
}

QRect MeetingNoteDelegate::actionsRect(const QRect& row) const
{
    const QRect line = topLine(row);
    return {line.right() - kEllipsisSize + 1, line.top() + (line.height() - kEllipsisSize) / 2, kEllipsisSize,
            kEllipsisSize};
}

QRect MeetingNoteDelegate::openRect(const QRect& row) const
{
    const QRect line = topLine(row);
    return {actionsRect(row).left() - kCardSpacing - openSize_.width(),
            line.top() + (line.height() - openSize_.height()) / 2, openSize_.width(), openSize_.height()};
}

int MeetingNoteDelegate::bodyLines(int row, int rowWidth) const
{
    // Kept for the width last asked: the list asks for every row's height when it lays out.
    const MeetingNoteRow& shown = model_.row(row);
    const int width = rowWidth - 2 * kPanelPadding;
    if (shown.wrappedWidth != width) {
        shown.wrappedLines = int(wrappedPreview(shown.note.body, body_, width, kMeetingBodyPreviewLines).size());
        shown.wrappedWidth = width;
    }
    return shown.wrappedLines;
}

QSize MeetingNoteDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A card is as wide as the list; its body wraps at that width.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    return {width, rowHeight(bodyLines(index.row(), width))};
}

void MeetingNoteDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MeetingNoteCard& card = model_.card(index.row());
    const auto* list = qobject_cast<const MeetingNotesList*>(option.widget);
    const MeetingNotesList::Part pressed = list ? list->pressedPart(index) : MeetingNotesList::Part::none;
    const QColor accent = programAccent();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    const QRect box = cardRect(option.rect);
    paintRoundedCard(*painter, QRectF(box), kCardRadius, Palette::card(), Palette::line());

    const QRect line = topLine(option.rect);
    const QRect open = openRect(option.rect);
    const QRect actions = actionsRect(option.rect);
    paintActionStyle(*painter, QRectF(open), QString(), QStringLiteral("Open"),
                     actionStyleLook(false, true, pressed == MeetingNotesList::Part::open, accent));
    painter->save();
    if (pressed == MeetingNotesList::Part::actions)
        painter->setOpacity(kPressedOpacity);
    paintSymbol(*painter, QRectF(actions), QStringLiteral("ellipsis"), Palette::muted(), kEllipsisScale);
    painter->restore();
    // The keyboard's ring on the control Return presses.
    for (const auto part : {MeetingNotesList::Part::open, MeetingNotesList::Part::actions}) {
        if (!list || !list->ringsControl(option, index, int(part)))
            continue;
        paintRowFocusRing(*painter, part == MeetingNotesList::Part::open ? open : actions, accent);
    }

    const QFontMetrics titleMetrics(title_);
    const QFontMetrics detailMetrics(detail_);
    const int width = std::max(0, open.left() - kCardSpacing - line.left());
    const int stack = titleMetrics.height() + kTextSpacing + detailMetrics.height();
    const int top = line.top() + (line.height() - stack) / 2;
    painter->setFont(title_);
    painter->setPen(Palette::text());
    painter->drawText(QRect(line.left(), top, width, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      nameLine(card.title, title_, width));
    painter->setFont(detail_);
    painter->setPen(Palette::muted());
    painter->drawText(QRect(line.left(), top + titleMetrics.height() + kTextSpacing, width, detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      nameLine(card.detail, detail_, width));

    if (card.body) {
        const QStringList lines = wrappedPreview(*card.body, body_, line.width(), kMeetingBodyPreviewLines);
        const QRect body(line.left(), line.bottom() + 1 + kCardSpacing, line.width(),
                         bodyHeights_[std::size_t(lines.size())]);
        painter->setFont(body_);
        painter->drawText(body, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, lines.join(QLatin1Char('\n')));
    }
    painter->restore();
}

bool MeetingNoteDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    // The symbol says what it is, as the menu button of a card did.
    if (event && event->type() == QEvent::ToolTip && actionsRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Note actions"), view, actionsRect(option.rect));
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

MeetingNotesList::MeetingNotesList(QWidget* parent) : RowControlsList(parent)
{
    setControls([this](const QModelIndex&, const QRect& rect) {
        std::vector<RowControl> shown;
        if (const MeetingNoteDelegate* delegate = noteDelegate()) {
            shown.push_back({int(Part::open), delegate->openRect(rect), QStringLiteral("Open")});
            shown.push_back({int(Part::actions), delegate->actionsRect(rect), QStringLiteral("Note actions")});
        }
        return shown;
    });
    connect(this, &RowControlsList::controlPressed, this, [this](const QModelIndex& index, int control) {
        if (Part(control) == Part::open)
            emit openRequested(index);
        else
            emit actionsRequested(index, viewport()->mapToGlobal(partRect(index, Part::actions).bottomLeft()));
    });
    connect(this, &RowControlsList::rowDoubleClicked, this, &MeetingNotesList::openRequested);
    connect(this, &RowControlsList::menuRequested, this, &MeetingNotesList::actionsRequested);
}

const MeetingNoteDelegate* MeetingNotesList::noteDelegate() const
{
    return qobject_cast<const MeetingNoteDelegate*>(itemDelegate());
}

QRect MeetingNotesList::partRect(const QModelIndex& index, Part part) const
{
    return part == Part::none ? QRect() : controlRect(index, int(part));
}

MeetingNotesList::Part MeetingNotesList::partAt(const QPoint& point) const
{
    const int control = controlAt(indexAt(point), point);
    return control < 0 ? Part::none : Part(control);
}

MeetingNotesList::Part MeetingNotesList::pressedPart(const QModelIndex& index) const
{
    const int control = pressedControl(index);
    return control < 0 ? Part::none : Part(control);
}

void MeetingNotesList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->key() == Qt::Key_Delete
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        emit deleteRequested(current);
        event->accept();
        return;
    }
    RowControlsList::keyPressEvent(event);
}

MeetingNotesPage::MeetingNotesPage(Tracker& tracker, QWidget* parent)
    : QWidget(parent), tracker_(tracker), updating_(this, [this] {
          model_->update();
          syncEmpty();
      })
{
    model_ = new MeetingNotesModel([this]() -> const TrackingData& { return tracker_.data(); }, tracker_.calendar(),
                                   this);
    delegate_ = new MeetingNoteDelegate(*model_, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPageSpacing);

    auto* header = new QHBoxLayout;
    header->addStretch(1);
    auto* add = new ActionButton(QStringLiteral("plus"), QStringLiteral("New note"), true, this);
    add->setObjectName(QStringLiteral("newNote"));
    connect(add, &QPushButton::clicked, this, &MeetingNotesPage::newNote);
    header->addWidget(add);
    layout->addLayout(header);

    auto* empty = new PanelCard(this);
    empty->setObjectName(QStringLiteral("noNotes"));
    empty->layout()->setSpacing(6);
    empty->layout()->addWidget(
        makeTextLabel(QString::fromUtf8(kNoMeetingNotesTitle), 16, QFont::DemiBold, Palette::text(), empty));
    empty->layout()->addWidget(makeCaption(QString::fromUtf8(kNoMeetingNotesHint), empty));
    layout->addWidget(empty);
    empty_ = empty;

    // Notes pile up over the years: the list scrolls in its own viewport and paints only
    // the cards in sight, so the page costs the same however many there are.
    list_ = new MeetingNotesList(this);
    list_->setObjectName(QStringLiteral("noteList"));
    list_->setAccessibleName(QStringLiteral("Meeting notes"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The bodies wrap at the list's width: a resize lays the cards out again.
    list_->setWordWrap(true);
    list_->viewport()->setAutoFillBackground(false);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    scrollInOwnViewport(list_, this, kListMinimumHeight);
    layout->addWidget(list_, 1);
    layout->addStretch(0);

    connect(list_, &MeetingNotesList::openRequested, this,
            [this](const QModelIndex& index) { openNote(model_->note(index.row())); });
    connect(list_, &MeetingNotesList::deleteRequested, this,
            [this](const QModelIndex& index) { askToDelete(model_->note(index.row())); });
    connect(list_, &MeetingNotesList::actionsRequested, this, &MeetingNotesPage::showNoteActions);
    // A body that gained or lost lines changes its card's height.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                if (roles.contains(MeetingNotesModel::PreviewLinesRole))
                    emit delegate_->sizeHintChanged(from);
            });
    connect(&tracker_, &Tracker::dataChanged, this, &MeetingNotesPage::scheduleUpdate);
    syncEmpty();
}

void MeetingNotesPage::syncEmpty()
{
    const bool none = model_->rowCount() == 0;
    empty_->setVisible(none);
    list_->setVisible(!none);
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

void MeetingNotesPage::showNoteActions(const QModelIndex& row, const QPoint& at)
{
    if (!row.isValid())
        return;
    if (noteActions_)
        noteActions_->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("noteActions"));
    menu->setAccessibleName(QStringLiteral("Note actions"));
    // The note is found again when the item is chosen: a save in the meantime may have moved it.
    const QUuid id = model_->note(row.row()).id;
    connect(menu->addAction(QStringLiteral("Delete note")), &QAction::triggered, this, [this, id] {
        const int at = model_->rowOf(id);
        if (at >= 0)
            askToDelete(model_->note(at));
    });
    noteActions_ = menu;
    menu->popup(at);
}

void MeetingNotesPage::askToDelete(const MeetingNote& note)
{
    if (confirmation_)
        return;
    const QUuid id = note.id;
    confirmation_ = openRemovalConfirmation(window(), QStringLiteral("Delete this meeting note?"), note.title,
                                            QStringLiteral("Delete note"), [this, id] {
                                                // A refused delete leaves its message for the dashboard's failure line.
                                                tracker_.update([id](TrackingData& data) { deleteMeetingNote(data, id); });
                                            });
}

QWidget* makeMeetingNotesPage(const Dashboard::PageContext& context)
{
    return new MeetingNotesPage(context.tracker, context.parent);
}

} // namespace plomvex

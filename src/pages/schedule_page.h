#pragma once

#include "ui/render_coalescer.h"
#include "pages/block_editor_content.h"
#include "pages/day_results_content.h"
#include "pages/schedule_content.h"

#include <QAbstractButton>
#include <QFont>
#include <QRectF>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;
class QVBoxLayout;

namespace plomvex {

class ActionButton;
class ProgressLine;
class SymbolLabel;
class Tracker;
namespace Dashboard {
struct PageContext;
}

// The block editor sheet's form: work, repeat or one day, start and end, Cancel / Save block.
class BlockEditor : public QWidget {
    Q_OBJECT

public:
    BlockEditor(Tracker& tracker, std::optional<WorkBlock> block, Date selectedDay, QWidget* parent = nullptr);

    bool save();
    const BlockEditorDraft& draft() const { return draft_; }
    void setDraft(const BlockEditorDraft& draft);

signals:
    void saved();
    void cancelled();

private:
    void show(const BlockEditorDraft& draft);

    Tracker& tracker_;
    std::optional<WorkBlock> block_;
    BlockEditorDraft draft_;
    QComboBox* item_;
    QCheckBox* repeats_;
    QWidget* chips_;
    std::vector<ActionButton*> chipButtons_;
    QWidget* dayRow_;
    QDateEdit* day_;
    QTimeEdit* start_;
    QTimeEdit* end_;
    QPushButton* save_;
};

// One day of the week results; the whole row selects its day.
// Where each of a day row's work entries is drawn on a line `width` wide: its time whole,
// a gap before it, and its name cut by the one rule to what the times leave, the room
// shared so a short name shows whole and the long ones share the rest.
struct PlacedWorkEntry {
    QString name; // as drawn
    QRectF nameBox;
    QRectF timeBox;
};
inline constexpr double kWorkNameToTimeGap = 6;
std::vector<PlacedWorkEntry> placeWorkEntries(const std::vector<DayWorkEntry>& entries, const QFont& font, double width);

// A day row's work: "name time · name time", each name fitted beside its time.
class WorkEntriesLine : public QWidget {
public:
    explicit WorkEntriesLine(QWidget* parent = nullptr);
    void setEntries(const std::vector<DayWorkEntry>& entries, const QString& accessibleText);
    std::vector<PlacedWorkEntry> placed() const { return placeWorkEntries(entries_, font(), width()); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DayWorkEntry> entries_;
};

class DayResultButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit DayResultButton(QWidget* parent = nullptr);
    void apply(const DayResultRow& row);
    const DayResultRow& row() const { return row_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DayResultRow row_;
    QLabel* day_;
    QLabel* status_;
    WorkEntriesLine* work_;
    QLabel* total_;
};

// "How the week went": the seven days of the selected day's week and, for the selected
// day, each work item's evidence. Updated in place.
class DayResultsView : public QWidget {
    Q_OBJECT

public:
    explicit DayResultsView(QWidget* parent = nullptr);
    void apply(const DayResultsContent& content);
    const std::vector<DayResultButton*>& rows() const { return rows_; }
    QLabel* detailTitle() const { return detailTitle_; }

signals:
    void daySelected(plomvex::Date dayStart);

private:
    std::vector<DayResultButton*> rows_;
    QVBoxLayout* rowsLayout_;
    QWidget* detail_;
    QLabel* detailTitle_;
    QVBoxLayout* detailLines_;
    std::vector<DayEvidenceLine> shownLines_;
};

// A block of the selected day.
class BlockCard : public QWidget {
    Q_OBJECT

public:
    explicit BlockCard(QWidget* parent = nullptr);
    void apply(const BlockCardContent& content);
    const BlockCardContent& content() const { return content_; }

signals:
    void clockInRequested();
    void doneToggled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BlockCardContent content_;
    bool applied_ = false;
    SymbolLabel* icon_;
    QLabel* name_;
    QLabel* detail_;
    QPushButton* clockIn_;
    ActionButton* done_;
    ProgressLine* bar_;
    QLabel* caption_;
};

// A row of "All scheduled blocks".
class BlockRow : public QWidget {
    Q_OBJECT

public:
    explicit BlockRow(QWidget* parent = nullptr);
    void apply(const BlockRowContent& content);

signals:
    void editRequested();
    void removeRequested();

private:
    QLabel* name_;
    QLabel* detail_;
};

// The "Schedule" page: the blocks of a chosen day with their tracked time, the week's
// results and every stored block. Built once; Tracker changes update it in place.
class SchedulePage : public QWidget {
    Q_OBJECT

public:
    explicit SchedulePage(Tracker& tracker, QWidget* parent = nullptr);

    Date selectedDay() const { return selectedDay_; }
    void setSelectedDay(Date day);
    void openEditor(const std::optional<WorkBlock>& block);
    void askRemoval(const WorkBlock& block);

    QWidget* editorSheet() const { return editorSheet_; }
    QWidget* removalDialog() const { return removalDialog_; }
    const std::map<QUuid, BlockCard*>& cards() const { return cards_; }
    const std::map<QUuid, BlockRow*>& rows() const { return rows_; }
    DayResultsView* results() const { return results_; }
    QLabel* noBlocks() const { return noBlocks_; }
    QWidget* allBlocks() const { return allBlocks_; }

protected:
    // Leaving the page forgets the chosen day: it comes back on today.
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    std::optional<WorkBlock> storedBlock(const QUuid& id) const;

    Tracker& tracker_;
    Date selectedDay_;
    QDateEdit* day_;
    QLabel* noBlocks_;
    QVBoxLayout* cardsLayout_;
    DayResultsView* results_;
    QWidget* allBlocks_;
    QVBoxLayout* rowsLayout_;
    std::map<QUuid, BlockCard*> cards_;
    std::vector<QUuid> cardOrder_;
    std::map<QUuid, BlockRow*> rows_;
    std::vector<QUuid> rowOrder_;
    QPointer<QWidget> editorSheet_;
    QPointer<QWidget> removalDialog_;
    RenderCoalescer rendering_{this, [this] { render(); }};
};

QWidget* makeSchedulePage(const Dashboard::PageContext& context);

} // namespace plomvex

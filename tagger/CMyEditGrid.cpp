/*
 * Shows a QTableWidget that paints every cell itself and keeps its own current cell in currentRow_
 * and currentColumn_, apart from the list's selection. SyncListCurrent aligns the list's current
 * index wherever Qt's own key handling has to move on from there. Editing places a frameless
 * QLineEdit over the cell, and eventFilter commits or cancels it on Tab, Enter, Esc and loss of
 * focus. Ctrl+C puts a row reference on the clipboard, Ctrl+V inserts a copy of that row below the
 * current one, and dragging with the left button moves a row. Edits, inserts, deletes, pastes and
 * moves are reported through signals, some of them queued.
 */
#include "tagger/CMyEditGrid.h"

#include "platform/CodePage.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPath.h"
#include "shared-ui/WaitCursor.h"
#include "tagger/ClipboardService.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <charconv>

namespace tagger {

// Hands the drawing of every cell to the grid.
class CMyEditGridDelegate : public QStyledItemDelegate {
  public:
    // Parented to the grid, the delegate is deleted with it.
    explicit CMyEditGridDelegate(CMyEditGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell rectangle from the option is all that is used; the delegate draws nothing of
        // its own.
        grid_->PaintCell(painter, option.rect, index.row(), index.column());
    }

  private:
    CMyEditGrid* grid_;
};

namespace {

// The clipboard text for a row is this prefix followed by the row number in decimal, so row 7
// gives the prefix and then "7".
constexpr char RowReferencePrefix[] = "@$%";
constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb Blue = qRgb(0, 0, 255);

// Backgrounds of cells that are neither selected nor current: by editability, mark and row
// parity.
QColor OrdinaryBackground(bool editable, bool marked, bool oddRow) {
    if (editable) {
        if (marked)
            return oddRow ? QColor(245, 230, 210) : QColor(255, 240, 220);
        return oddRow ? QColor(245, 245, 245) : QColor(255, 255, 255);
    }
    return marked ? QColor(235, 220, 200) : QColor(220, 220, 220);
}

} // namespace

CMyEditGrid::CMyEditGrid(QWidget* parent) : QTableWidget(parent) {
    // Every column counts as editable until set otherwise; only the first MaxColumns columns have
    // a flag.
    columnEditable_.fill(true);
    setItemDelegate(new CMyEditGridDelegate(this));
    // Qt never opens its own editors; editing starts only through BeginEdit.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    setSortingEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header's viewport is watched for the mouse release that ends a column resize, as handled
    // in eventFilter.
    horizontalHeader()->viewport()->installEventFilter(this);
    // Each column resized during one drag is recorded once and reported when the mouse button is
    // released.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (std::find(resizedColumns_.begin(), resizedColumns_.end(), column) ==
            resizedColumns_.end())
            resizedColumns_.push_back(column);
    });
    // How a selected row looks depends on how many rows are selected, so a change of the
    // selection repaints every row, not only those that changed.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, viewport(),
            qOverload<>(&QWidget::update));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
    // The sign is ignored, so this gives an 11 pixel font.
    SetFontHeight(-11);
}

CMyEditGrid::~CMyEditGrid() {
    // An open editor is closed without writing its text.
    editing_ = false;
}

void CMyEditGrid::SetFontHeight(int height) {
    QFont font(QStringLiteral("Tahoma"));
    // Both -11 and 11 give 11 pixels, and 0 gives 1 pixel.
    font.setPixelSize(std::max(1, height < 0 ? -height : height));
    setFont(font);
}

void CMyEditGrid::AddColumn(const QString& heading, bool centred, int width, bool editable) {
    const int column = columnCount();
    insertColumn(column);
    auto* header = new QTableWidgetItem(heading);
    header->setTextAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    setHorizontalHeaderItem(column, header);
    setColumnWidth(column, width);
    // The centring flags grow with each added column, so the flag's index is the column number.
    columnCentred_.resize(static_cast<size_t>(column) + 1);
    columnCentred_[static_cast<size_t>(column)] = centred;
    SetColumnEditable(column, editable);
}

void CMyEditGrid::SetColumnEditable(int column, bool editable) {
    // Columns at or beyond MaxColumns cannot be changed, and IsColumnEditable reports them as not
    // editable.
    if (column >= 0 && column < MaxColumns)
        columnEditable_[static_cast<size_t>(column)] = editable;
}

bool CMyEditGrid::IsColumnEditable(int column) const {
    return column >= 0 && column < MaxColumns && columnEditable_[static_cast<size_t>(column)];
}

bool CMyEditGrid::IsColumnCentred(int column) const {
    // centreFirstColumn centres column 0 whatever AddColumn was told.
    if (column == 0 && centreFirstColumn)
        return true;
    return column >= 0 && static_cast<size_t>(column) < columnCentred_.size() &&
           columnCentred_[static_cast<size_t>(column)];
}

QString CMyEditGrid::CellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CMyEditGrid::SetCellText(int row, int column, const QString& text) {
    // Writes outside the grid are ignored, and a missing cell item is created.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (QTableWidgetItem* cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

QVariant CMyEditGrid::CellData(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    // Qt::UserRole holds the caller's data, kept apart from the shown text.
    return cell ? cell->data(Qt::UserRole) : QVariant();
}

void CMyEditGrid::SetCellData(int row, int column, const QVariant& data) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    if (!item(row, column))
        setItem(row, column, new QTableWidgetItem());
    item(row, column)->setData(Qt::UserRole, data);
}

void CMyEditGrid::CopyCell(int fromRow, int toRow, int column) {
    // A source without a cell item leaves the target as it is, which for a freshly inserted row
    // means empty.
    if (const QTableWidgetItem* cell = item(fromRow, column))
        setItem(toRow, column, cell->clone());
}

std::vector<int> CMyEditGrid::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection model lists rows in the order they were selected, so they are sorted.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CMyEditGrid::SelectedRowCount() const {
    return static_cast<int>(selectionModel()->selectedRows().size());
}

void CMyEditGrid::UpdateCell(int row, int column) {
    // A negative row or column, meaning no current cell, repaints nothing.
    if (row >= 0 && column >= 0)
        viewport()->update(visualRect(model()->index(row, column)));
}

void CMyEditGrid::SetCurrentCell(int row, int column) {
    const int oldRow = currentRow_;
    const int oldColumn = currentColumn_;
    currentRow_ = row;
    currentColumn_ = column;
    // The old cell is repainted so that its dotted frame disappears.
    UpdateCell(oldRow, oldColumn);
    if (row >= 0 && column >= 0) {
        scrollTo(model()->index(row, column));
        UpdateCell(row, column);
    }
}

// The list's own current item follows the grid's current cell, so that its key handling moves
// on from there.
void CMyEditGrid::SyncListCurrent() {
    // NoUpdate moves the current index without changing the selection; a column of -1 becomes 0.
    if (currentRow_ >= 0 && currentRow_ < rowCount())
        selectionModel()->setCurrentIndex(model()->index(currentRow_, std::max(currentColumn_, 0)),
                                          QItemSelectionModel::NoUpdate);
}

void CMyEditGrid::PaintCell(QPainter* painter, const QRect& cell, int row, int column) const {
    const int selectedCount = SelectedRowCount();
    const bool rowSelected = selectionModel()->isRowSelected(row, QModelIndex());
    // With several rows selected, the current cell is framed only when its row is among them: with
    // three rows selected and the current row outside them, no frame is drawn.
    const bool current =
        row == currentRow_ && column == currentColumn_ && !(selectedCount > 1 && !rowSelected);
    // With one selected row nothing is highlighted, and only the current cell stands out.
    const bool selected = rowSelected && selectedCount >= 2;
    const bool marked = CellText(row, markColumn) == QStringLiteral("*");
    // hotRow_ is the row a drag would drop on, and its text is drawn in blue, or in yellow on the
    // highlight.
    const bool hot = row == hotRow_;
    const bool focused = hasFocus();
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);

    QColor text;
    QColor background;
    if (!isEnabled()) {
        text = palette().color(QPalette::Disabled, QPalette::Text);
        background = palette().color(QPalette::Disabled, QPalette::Window);
    } else if (selected) {
        text = Qt::white;
        background = highlight;
    } else if (current) {
        if (focused)
            text = hot ? QColor(Yellow) : QColor(Qt::white);
        else
            text = hot ? QColor(Blue) : QColor(Qt::black);
        background = focused ? highlight
                             : OrdinaryBackground(IsColumnEditable(column), marked, row % 2 != 0);
    } else {
        text = hot ? QColor(Blue) : QColor(Qt::black);
        background = OrdinaryBackground(IsColumnEditable(column), marked, row % 2 != 0);
    }

    painter->save();
    painter->fillRect(cell, background);
    painter->setClipRect(cell);
    painter->setFont(font());
    painter->setPen(text);
    const Qt::Alignment alignment =
        Qt::AlignVCenter | (IsColumnCentred(column) ? Qt::AlignHCenter : Qt::AlignLeft);
    // Left-aligned text keeps 2 pixels from the cell's edge.
    const QRect textArea = IsColumnCentred(column) ? cell : cell.adjusted(2, 0, 0, 0);
    painter->drawText(textArea, static_cast<int>(alignment | Qt::TextSingleLine),
                      CellText(row, column));
    if (current) {
        painter->setPen(QPen(text, 1, Qt::DotLine));
        // Shrinking by one pixel keeps the right and bottom edges of the frame inside the cell.
        painter->drawRect(cell.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

void CMyEditGrid::BeginEdit(EditMode mode) {
    if (!editingAllowed || currentRow_ < 0 || currentRow_ >= rowCount() || currentColumn_ < 0 ||
        currentColumn_ >= columnCount() || !IsColumnEditable(currentColumn_))
        return;
    if (editing_)
        CancelEdit();
    // After a typed character, HandleTypedCharacter has already saved the text from before that
    // character; the flag works only once.
    if (!originalTaken_)
        editOriginalText_ = CellText(currentRow_, currentColumn_);
    originalTaken_ = false;
    const QModelIndex index = model()->index(currentRow_, currentColumn_);
    scrollTo(index);
    QRect area = visualRect(index);
    area.setLeft(area.left() + 3);
    area.setBottom(area.bottom() - 1);
    const QRect client = viewport()->rect();
    // A cell that is still not fully visible after scrolling gets no editor.
    if (client.right() < area.right() - 2 || area.top() < client.top() ||
        area.bottom() > client.bottom())
        return;

    editor_ = new QLineEdit(viewport());
    editor_->setObjectName(QStringLiteral("33000"));
    editor_->setFrame(false);
    editor_->setFont(font());
    editor_->setAlignment(IsColumnCentred(currentColumn_) ? Qt::AlignCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    editor_->setText(CellText(currentRow_, currentColumn_));
    editor_->setGeometry(area);
    editor_->installEventFilter(this);
    editor_->show();
    // CaretAtEnd lets keys typed next extend the text, while SelectAllText makes the next key
    // replace it.
    if (mode == CaretAtEnd)
        editor_->end(false);
    else
        editor_->selectAll();
    editing_ = true;
    editor_->setFocus(Qt::OtherFocusReason);
}

void CMyEditGrid::CloseEditor() {
    if (!editor_)
        return;
    QLineEdit* editor = editor_;
    // editor_ is cleared first so that eventFilter ignores the closing editor. deleteLater is
    // needed because this can run while the editor is still handling its own key or focus event.
    editor_ = nullptr;
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
}

bool CMyEditGrid::CommitEdit() {
    if (!editing_ || !editor_ || currentRow_ < 0 || currentColumn_ < 0)
        return false;
    // Clearing the flag before focus returns to the grid keeps the editor's FocusOut from
    // committing a second time.
    editing_ = false;
    SetCellText(currentRow_, currentColumn_, editor_->text());
    CloseEditor();
    setFocus(Qt::OtherFocusReason);
    emit GridEditDone(currentRow_, currentColumn_);
    return true;
}

void CMyEditGrid::CancelEdit() {
    // The flag goes first, so that the editor's loss of focus while it closes commits nothing:
    // Esc discards the edited text.
    editing_ = false;
    CloseEditor();
    setFocus(Qt::OtherFocusReason);
}

void CMyEditGrid::MoveToEditableCell(bool forward) {
    const int rows = rowCount();
    const int columns = columnCount();
    // Without any editable column the search below would never end.
    if (rows == 0 || columns == 0 ||
        std::none_of(columnEditable_.begin(),
                     columnEditable_.begin() + std::min(columns, MaxColumns),
                     [](bool editable) { return editable; }))
        return;
    // Example: with 3 columns and column 1 not editable, Tab from (0,0) skips column 1 to (0,2);
    // the next Tab wraps to (1,0); backwards from (0,0) wraps to the last row's last column.
    int row = std::max(currentRow_, 0);
    int column = currentColumn_;
    do {
        column += forward ? 1 : -1;
        if (column >= columns) {
            column = 0;
            row = row + 1 < rows ? row + 1 : 0;
        } else if (column < 0) {
            column = columns - 1;
            row = row > 0 ? row - 1 : rows - 1;
        }
    } while (!IsColumnEditable(column));
    SetCurrentCell(row, column);
    SyncListCurrent();
}

bool CMyEditGrid::HandleEditorKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The cell changes only if the commit succeeded; Backtab and Shift+Tab move backwards.
        if (CommitEdit())
            MoveToEditableCell(event->key() == Qt::Key_Tab &&
                               !(event->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A connected handler takes over Enter; otherwise the edit is committed.
        if (isSignalConnected(QMetaMethod::fromSignal(&CMyEditGrid::EditorEnterPressed)))
            emit EditorEnterPressed();
        else
            CommitEdit();
        return true;
    case Qt::Key_Escape:
        if (isSignalConnected(QMetaMethod::fromSignal(&CMyEditGrid::EditorEscapePressed)))
            emit EditorEscapePressed();
        else
            CancelEdit();
        return true;
    default:
        return false;
    }
}

bool CMyEditGrid::eventFilter(QObject* watched, QEvent* event) {
    // Keys go to the grid's own handling first, and losing focus while editing commits the text.
    if (editor_ && watched == editor_) {
        if (event->type() == QEvent::KeyPress)
            return HandleEditorKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusOut && editing_)
            CommitEdit();
    } else if (watched == horizontalHeader()->viewport() &&
               event->type() == QEvent::MouseButtonRelease) {
        std::vector<int> resized;
        // The list is emptied before any signal is sent, so resizes made by a handler start a new
        // list.
        resized.swap(resizedColumns_);
        for (int column : resized)
            emit ColumnWidthReleased(column, columnWidth(column));
    }
    return QTableWidget::eventFilter(watched, event);
}

void CMyEditGrid::ShowClipboardError() const {
    platform::ShowMessage(u"Error clipboard opening!",
                          platform::Utf8ToUtf16(platform::ApplicationName()),
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

void CMyEditGrid::CopyRowReference() {
    if (currentRow_ < 0)
        return;
    sharedui::WaitCursor wait;
    // On failure rowCopied_ keeps its former value.
    if (!PutClipboardText(RowReferencePrefix + std::to_string(currentRow_))) {
        ShowClipboardError();
        return;
    }
    rowCopied_ = true;
}

void CMyEditGrid::PasteRow() {
    // Pasting works only after a row reference was copied from this grid.
    if (!rowCopied_ || currentRow_ < 0)
        return;
    sharedui::WaitCursor wait;
    std::optional<std::string> text = GetClipboardText();
    if (!text) {
        ShowClipboardError();
        return;
    }
    const std::string_view prefix = RowReferencePrefix;
    // Clipboard text without the prefix is ignored without a message.
    if (text->compare(0, prefix.size(), prefix) != 0)
        return;
    int source = -1;
    const char* digits = text->data() + prefix.size();
    auto [end, error] = std::from_chars(digits, text->data() + text->size(), source);
    // A reference to a row that does not exist (another list's, or a hand-made text) is
    // ignored.
    if (error != std::errc() || end == digits || source < 0 || source >= rowCount())
        return;

    const int previousRow = currentRow_;
    const int newRow = currentRow_ + 1;
    // The copy goes below the current row, and that new row becomes current.
    insertRow(newRow);
    currentRow_ = newRow;
    emit GridRowInserted(newRow, currentColumn_);
    // Inserting above the source shifts it: copying row 5 and pasting below row 2 inserts at 3,
    // the source becomes 6, and the clipboard is updated so that the next paste copies the same
    // row again.
    if (source >= newRow) {
        ++source;
        if (!PutClipboardText(RowReferencePrefix + std::to_string(source)))
            ShowClipboardError();
    }
    for (int column = 0; column < columnCount(); ++column)
        CopyCell(source, newRow, column);
    emit GridRowPasted(newRow, source);
    // The former current row's cell is repainted so that its frame goes away.
    UpdateCell(previousRow, currentColumn_);
    SyncListCurrent();
    scrollTo(model()->index(newRow, std::max(currentColumn_, 0)));
    viewport()->update();
    // Queued, so GridItemChanged arrives after this key handling and the GridRowPasted handlers
    // have finished.
    QMetaObject::invokeMethod(
        this, [this, newRow] { emit GridItemChanged(newRow); }, Qt::QueuedConnection);
}

void CMyEditGrid::MoveRow(int source, int target) {
    if (source < 0 || source >= rowCount() || target < 0 || target >= rowCount() ||
        source == target)
        return;
    // Example: MoveRow(1, 4) inserts at 4, copies row 1 there and removes row 1, so the row ends
    // at 3. MoveRow(4, 1) inserts at 1, the source becomes 5, and after removing 5 the row is at
    // 1.
    insertRow(target);
    if (source >= target)
        ++source;
    for (int column = 0; column < columnCount(); ++column)
        CopyCell(source, target, column);
    removeRow(source);
    const int moved = source < target ? target - 1 : target;
    clearSelection();
    selectRow(moved);
    SetCurrentCell(moved, std::max(currentColumn_, 0));
    SyncListCurrent();
    // Queued; the column sent is the one current when the signal is emitted.
    QMetaObject::invokeMethod(
        this, [this, moved] { emit GridRowMoved(moved, currentColumn_); }, Qt::QueuedConnection);
}

bool CMyEditGrid::HandleShortcut(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_C:
            CopyRowReference();
            return true;
        case Qt::Key_V:
            PasteRow();
            return true;
        case Qt::Key_A:
            selectAll();
            viewport()->update();
            return true;
        default:
            return false;
        }
    }
    switch (event->key()) {
    case Qt::Key_F2:
        BeginEdit(SelectAllText);
        return true;
    case Qt::Key_Insert:
        if (rowInsertionAllowed) {
            // With no current row the new row goes to the top.
            const int row = currentRow_ + 1;
            insertRow(row);
            SetCurrentCell(row, std::max(currentColumn_, 0));
            SyncListCurrent();
            emit GridRowInserted(row, currentColumn_);
        }
        return true;
    case Qt::Key_Delete:
        if (rowDeletionAllowed && currentRow_ >= 0 && currentRow_ < rowCount()) {
            const int row = currentRow_;
            removeRow(row);
            emit GridRowDeleted(row, currentColumn_);
            // The row above becomes current, or row 0 when the top row was deleted; an emptied
            // grid has no current row.
            SetCurrentCell(rowCount() > 0 ? std::max(row - 1, 0) : -1, currentColumn_);
            SyncListCurrent();
        }
        return true;
    default:
        return false;
    }
}

bool CMyEditGrid::HandleNavigationKey(QKeyEvent* event) {
    const int lastRow = rowCount() - 1;
    const int lastColumn = columnCount() - 1;
    if (lastRow < 0 || lastColumn < 0)
        return false;
    const int row = std::max(currentRow_, 0);
    const int column = std::max(currentColumn_, 0);
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The list moves its own current index by a page, and the grid takes the row it landed on.
        SyncListCurrent();
        QTableWidget::keyPressEvent(event);
        SetCurrentCell(currentIndex().row(), column);
        return true;
    case Qt::Key_End:
        SetCurrentCell(lastRow, lastColumn);
        break;
    case Qt::Key_Home:
        SetCurrentCell(0, 0);
        break;
    case Qt::Key_Left:
        SetCurrentCell(row, std::max(column - 1, 0));
        return true;
    case Qt::Key_Right:
        SetCurrentCell(row, std::min(column + 1, lastColumn));
        return true;
    case Qt::Key_Up:
        SyncListCurrent();
        QTableWidget::keyPressEvent(event);
        // With no current row, Up goes to row 0.
        SetCurrentCell(std::max(row - (currentRow_ >= 0 ? 1 : 0), 0), column);
        return true;
    case Qt::Key_Down:
        SyncListCurrent();
        QTableWidget::keyPressEvent(event);
        // With no current row, Down goes to row 0 rather than row 1.
        SetCurrentCell(currentRow_ >= 0 ? std::min(row + 1, lastRow) : 0, column);
        return true;
    default:
        return false;
    }
    // Home and End: the list moves its own focus and selection as well.
    QTableWidget::keyPressEvent(event);
    return true;
}

bool CMyEditGrid::HandleTypedCharacter(QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Only printable Latin-1 characters (32 to 255 without 127) start an edit.
    const char16_t code = text.at(0).unicode();
    if (code < 32 || code > 255 || code == 127 || !IsColumnEditable(currentColumn_) ||
        currentRow_ < 0 || currentRow_ >= rowCount())
        return false;
    scrollTo(model()->index(currentRow_, currentColumn_));
    editOriginalText_ = CellText(currentRow_, currentColumn_);
    originalTaken_ = true;
    // The cell already shows the typed character when StartEditWithChar runs. The text it replaced
    // stays in editOriginalText_, with originalTaken_ set, so the next BeginEdit does not
    // overwrite it.
    SetCellText(currentRow_, currentColumn_, text);
    StartEditWithChar();
    return true;
}

void CMyEditGrid::keyPressEvent(QKeyEvent* event) {
    // Keys the editor leaves to the list reach the grid while a cell is being edited. Those
    // that move to another row end the edit first, so that the text stays with the cell it was
    // opened on; the others (a modifier alone, ...) change nothing.
    if (editing_) {
        const int key = event->key();
        const bool movesRow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                              key == Qt::Key_PageDown;
        // A row-moving key whose commit fails is swallowed as well.
        if (!movesRow || !CommitEdit())
            return;
    }
    // Shortcuts come before navigation, and navigation before typing, so F2 or Ctrl+C never start
    // an edit.
    if (HandleShortcut(event) || HandleNavigationKey(event) || HandleTypedCharacter(event))
        return;
    QTableWidget::keyPressEvent(event);
}

void CMyEditGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // An open edit is committed to its own cell before the click moves the current cell.
    if (editing_)
        CommitEdit();
    // Ctrl+click changes only the selection and leaves the current cell where it is.
    if (index.isValid() && !(event->modifiers() & Qt::ControlModifier))
        SetCurrentCell(index.row(), index.column());
    // Only a left press on a row can start a drag.
    pressRow_ = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
    pressPosition_ = event->position().toPoint();
    QTableWidget::mousePressEvent(event);
}

void CMyEditGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableWidget::mouseDoubleClickEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        BeginEdit(SelectAllText);
}

void CMyEditGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    const bool leftDown = event->buttons() & Qt::LeftButton;
    // A drag begins once the mouse has moved the platform's drag distance from the press.
    if (!dragging_ && dragAllowed && leftDown && pressRow_ >= 0 &&
        (position - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        dragSource_ = pressRow_;
    }
    if (!dragging_) {
        QTableWidget::mouseMoveEvent(event);
        return;
    }
    // A button released outside the grid sends no release event, so the drag is dropped here.
    if (!leftDown) {
        dragging_ = false;
        hotRow_ = -1;
        viewport()->update();
        return;
    }
    // Below the last row rowAt gives -1, and a release there moves nothing.
    const int row = rowAt(position.y());
    if (row != hotRow_) {
        hotRow_ = row;
        viewport()->update();
    }
}

void CMyEditGrid::mouseReleaseEvent(QMouseEvent* event) {
    pressRow_ = -1;
    if (!dragging_) {
        QTableWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    const int target = hotRow_;
    hotRow_ = -1;
    if (target >= 0)
        MoveRow(dragSource_, target);
    viewport()->update();
}

void CMyEditGrid::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    // The current cell's colours depend on focus, so the cells are repainted.
    viewport()->update();
}

} // namespace tagger

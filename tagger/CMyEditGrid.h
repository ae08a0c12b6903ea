#pragma once
#include <QTableWidget>

#include <array>
#include <vector>

class QLineEdit;

namespace tagger {

// A report list that works like a small spreadsheet: it draws every cell itself, keeps a
// current cell that keys and clicks move, edits that cell in place, moves rows by dragging and
// duplicates a row through a row reference on the clipboard. It knows nothing of tags; it
// reports what it did through its signals.
class CMyEditGrid : public QTableWidget {
    Q_OBJECT
  public:
    static constexpr int MaxColumns = 50;
    static constexpr int RowHeight = 17;
    enum EditMode { SelectAllText = 0, CaretAtEnd = 1 };

    explicit CMyEditGrid(QWidget* parent = nullptr);
    ~CMyEditGrid() override;

    // Options, set after creation.
    bool centreFirstColumn = false;
    bool editingAllowed = true;
    bool rowInsertionAllowed = true;
    bool rowDeletionAllowed = true;
    bool dragAllowed = true;
    // A row whose cell in this column reads "*" is drawn as marked.
    int markColumn = 10;

    // Negative: the character height in pixels.
    void SetFontHeight(int height);
    void AddColumn(const QString& heading, bool centred, int width, bool editable);
    void SetColumnEditable(int column, bool editable);
    bool IsColumnEditable(int column) const;
    bool IsColumnCentred(int column) const;

    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString& text);
    // What the owner keeps with a cell beside its text; it moves and is copied with the cell.
    QVariant CellData(int row, int column) const;
    void SetCellData(int row, int column, const QVariant& data);
    // The selected rows in list order.
    std::vector<int> SelectedRows() const;
    int SelectedRowCount() const;

    int CurrentRow() const { return currentRow_; }
    int CurrentColumn() const { return currentColumn_; }
    void SetCurrentCell(int row, int column);
    int HotRow() const { return hotRow_; }

    bool IsEditing() const { return editing_; }
    // The cell's text before the last edit began (before a typed character replaced it).
    const QString& EditOriginalText() const { return editOriginalText_; }
    QLineEdit* Editor() const { return editor_; }
    void BeginEdit(EditMode mode = SelectAllText);
    void StartEditWithChar() { BeginEdit(CaretAtEnd); }
    // Writes the editor's text into the current cell and closes the editor; false when nothing
    // was being edited.
    bool CommitEdit();
    // Closes the editor; the cell keeps its text.
    void CancelEdit();

    // Puts "@$%<row>" for the current row on the clipboard.
    void CopyRowReference();
    // Inserts a copy of the row the clipboard refers to after the current row.
    void PasteRow();
    // Moves the row to the target's position, as a drop of a dragged row does.
    void MoveRow(int source, int target);

  signals:
    void GridEditDone(int row, int column);
    void GridRowInserted(int row, int column);
    void GridRowDeleted(int row, int column);
    void GridRowPasted(int row, int sourceRow);
    // Queued: the dragged row now stands at `row`.
    void GridRowMoved(int row, int column);
    // Queued after a paste.
    void GridItemChanged(int row);
    // Enter and Esc in the editor; when nothing is connected, Enter commits and Esc cancels.
    void EditorEnterPressed();
    void EditorEscapePressed();
    // The user released a column divider after changing the column's width.
    void ColumnWidthReleased(int column, int width);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class CMyEditGridDelegate;
    void PaintCell(QPainter* painter, const QRect& cell, int row, int column) const;
    bool HandleEditorKey(QKeyEvent* event);
    bool HandleShortcut(QKeyEvent* event);
    bool HandleNavigationKey(QKeyEvent* event);
    bool HandleTypedCharacter(QKeyEvent* event);
    void MoveToEditableCell(bool forward);
    void CloseEditor();
    void UpdateCell(int row, int column);
    // Into an empty cell of another row: the cell's text and data.
    void CopyCell(int fromRow, int toRow, int column);
    void SyncListCurrent();
    void ShowClipboardError() const;

    QLineEdit* editor_ = nullptr;
    QString editOriginalText_;
    bool originalTaken_ = false;
    int currentRow_ = -1;
    int currentColumn_ = -1;
    bool editing_ = false;
    bool dragging_ = false;
    int dragSource_ = -1;
    int pressRow_ = -1;
    QPoint pressPosition_;
    int hotRow_ = -1;
    bool rowCopied_ = false;
    std::array<bool, MaxColumns> columnEditable_{};
    std::vector<bool> columnCentred_;
    std::vector<int> resizedColumns_;
};

} // namespace tagger

/*
 * Drives the editable grid in a real, shown window through key presses, mouse events and direct
 * calls. It checks in-place editing with commit and cancel, and Tab wrapping over editable cells.
 * It checks copy and paste of a row reference through a fake clipboard, and drag-moving of rows.
 * It checks cell colours read from grabbed pixels, repainting when a selection grows, keyboard
 * navigation, and row insertion and deletion gated by options. Each test gets a fresh grid from
 * SetUp, and the window must be active so focus-dependent behaviour matches interactive use.
 */
#include "tagger/CMyEditGrid.h"
#include "tests/support/TestSupport.h"
#include "tests/tagger/TaggerTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using tagger::CMyEditGrid;

// Column 0 gets true as the second AddColumn argument. Columns 7, 8 and 10 are added read-only,
// and column 10 holds no text after SetUp.
constexpr int Rows = 8;
constexpr int Columns = 11;
constexpr int TitleColumn = 2;
constexpr int LengthColumn = 7;
constexpr int CommentColumn = 9;
constexpr int MarkColumn = 10;

// Text(3, 7) gives "r3c7", so every cell is distinct and moved contents can be traced.
QString Text(int row, int column) {
    return QStringLiteral("r%1c%2").arg(row).arg(column);
}

// A shown, focused grid with the tagger's columns (7, 8 and 10 read-only) and eight rows whose
// cells read "r<row>c<column>".
class EditGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        taggertest::EnsureApplication();
        grid = std::make_unique<CMyEditGrid>();
        grid->centreFirstColumn = true;
        grid->rowInsertionAllowed = false;
        grid->rowDeletionAllowed = false;
        for (int column = 0; column < Columns; ++column)
            grid->AddColumn(QStringLiteral("h%1").arg(column), column == 0, 60,
                            column != 7 && column != 8 && column != MarkColumn);
        grid->setRowCount(Rows);
        // Stops before MarkColumn, so every row starts unmarked until a test writes "*" there.
        for (int row = 0; row < Rows; ++row)
            for (int column = 0; column < MarkColumn; ++column)
                grid->SetCellText(row, column, Text(row, column));
        grid->resize(900, 300);
        grid->show();
        grid->activateWindow();
        // The window must be active for focus-dependent drawing and key handling to match real
        // use.
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
        QApplication::processEvents();
    }
    QStringList Column(int column) const {
        QStringList texts;
        for (int row = 0; row < grid->rowCount(); ++row)
            texts << grid->CellText(row, column);
        return texts;
    }
    // visualRect is in viewport coordinates, which is what events sent to the viewport expect.
    QPoint CellCentre(int row, int column) const {
        return grid->visualRect(grid->model()->index(row, column)).center();
    }
    QColor PixelOf(int row, int column) const {
        // Lets pending repaints land before the viewport is grabbed.
        QApplication::processEvents();
        QImage image = grid->viewport()->grab().toImage();
        QPoint point = CellCentre(row, column);
        // Left of the text, inside the cell.
        point.setX(grid->visualRect(grid->model()->index(row, column)).left() + 1);
        // The grabbed image is in device pixels; at ratio 2, point (10, 20) reads pixel (20, 40).
        return image.pixelColor(point * image.devicePixelRatio());
    }
    void SendMouse(QEvent::Type type, QPoint position, Qt::MouseButtons buttons) {
        // The changed button is always LeftButton, while the held buttons are passed separately,
        // so a release passes NoButton.
        QMouseEvent event(type, position, grid->viewport()->mapToGlobal(position), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &event);
    }

    std::unique_ptr<CMyEditGrid> grid;
};

TEST_F(EditGrid, F2EditsOnlyEditableColumnsWithTheWholeTextSelected) {
    grid->SetCurrentCell(1, LengthColumn);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    // Length is read-only, so F2 opens no editor.
    EXPECT_FALSE(grid->IsEditing());
    grid->SetCurrentCell(1, TitleColumn);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->Editor()->objectName(), "33000");
    EXPECT_EQ(grid->Editor()->selectedText(), Text(1, TitleColumn));
}

TEST_F(EditGrid, TypingOnATitleCellReplacesItAndEditsWithTheCaretAtTheEnd) {
    grid->SetCurrentCell(3, TitleColumn);
    // Typing on a cell that is not being edited replaces its text at once and opens the editor
    // after the typed character.
    QTest::keyClick(grid.get(), 'x');
    EXPECT_EQ(grid->CellText(3, TitleColumn), "x");
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->Editor()->text(), "x");
    EXPECT_EQ(grid->Editor()->cursorPosition(), 1);
    EXPECT_FALSE(grid->Editor()->hasSelectedText());
    // A read-only column takes no typing.
    grid->CancelEdit();
    grid->SetCurrentCell(3, LengthColumn);
    QTest::keyClick(grid.get(), 'y');
    EXPECT_EQ(grid->CellText(3, LengthColumn), Text(3, LengthColumn));
    EXPECT_FALSE(grid->IsEditing());
}

TEST_F(EditGrid, EnterCommitsAndEscDiscards) {
    QSignalSpy done(grid.get(), &CMyEditGrid::GridEditDone);
    struct Case {
        Qt::Key key;
        QString expected;
        int notifications;
    };
    // The Escape case must come first: it expects the original text, which the Return case would
    // already have replaced with "new".
    for (const Case& test : {Case{Qt::Key_Escape, Text(2, 3), 0}, Case{Qt::Key_Return, "new", 1}}) {
        done.clear();
        grid->SetCurrentCell(2, 3);
        grid->BeginEdit();
        ASSERT_TRUE(grid->IsEditing());
        grid->Editor()->setText("new");
        QTest::keyClick(grid->Editor(), test.key);
        // Lets queued work after the key, such as focus moves, finish before checking.
        QApplication::processEvents();
        EXPECT_FALSE(grid->IsEditing());
        EXPECT_EQ(grid->CellText(2, 3), test.expected) << test.key;
        EXPECT_EQ(done.count(), test.notifications) << test.key;
        EXPECT_TRUE(grid->hasFocus());
    }
}

TEST_F(EditGrid, TabAndShiftTabCommitAndWrapOverEditableCellsWithoutReopening) {
    struct Case {
        int row, column;
        Qt::Key key;
        int expectedRow, expectedColumn;
    };
    // Column 10 is read-only, so the last editable cell is column 9; from column 6, Tab passes the
    // read-only columns 7 and 8.
    const Case cases[] = {
        {0, 0, Qt::Key_Backtab, Rows - 1, CommentColumn}, // last editable cell of the last row
        {Rows - 1, CommentColumn, Qt::Key_Tab, 0, 0},
        {4, 6, Qt::Key_Tab, 4, CommentColumn}, // skips Length and Bitrate
        {4, CommentColumn, Qt::Key_Backtab, 4, 6},
    };
    for (const Case& test : cases) {
        grid->SetCurrentCell(test.row, test.column);
        grid->BeginEdit();
        ASSERT_TRUE(grid->IsEditing());
        grid->Editor()->setText("t");
        QTest::keyClick(grid->Editor(), test.key,
                        test.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(grid->CellText(test.row, test.column), "t");
        EXPECT_EQ(grid->CurrentRow(), test.expectedRow);
        EXPECT_EQ(grid->CurrentColumn(), test.expectedColumn);
        EXPECT_FALSE(grid->IsEditing());
    }
}

TEST_F(EditGrid, CopyAndPasteARowReferenceFixingUpTheSourceWhenItMoves) {
    taggertest::FakeClipboard clipboard;
    QSignalSpy pasted(grid.get(), &CMyEditGrid::GridRowPasted);
    QSignalSpy changed(grid.get(), &CMyEditGrid::GridItemChanged);
    grid->SetCurrentCell(5, 1);
    QTest::keyClick(grid.get(), Qt::Key_C, Qt::ControlModifier);
    // A row reference is the prefix "@$%" followed by the row index.
    EXPECT_EQ(clipboard.text, "@$%5");
    grid->SetCurrentCell(2, 1);
    QTest::keyClick(grid.get(), Qt::Key_V, Qt::ControlModifier);
    // Pasting at row 2 inserts the copy as row 3, which pushes the source from row 5 to row 6; so
    // the clipboard is rewritten to "@$%6" and GridRowPasted carries 6 as its second argument.
    ASSERT_EQ(grid->rowCount(), Rows + 1);
    for (int column = 0; column < MarkColumn; ++column)
        EXPECT_EQ(grid->CellText(3, column), Text(5, column));
    EXPECT_EQ(grid->CellText(6, 1), Text(5, 1)) << "the source moved down";
    EXPECT_EQ(clipboard.text, "@$%6");
    EXPECT_EQ(grid->CurrentRow(), 3);
    ASSERT_EQ(pasted.count(), 1);
    EXPECT_EQ(pasted[0][1].toInt(), 6);
    QApplication::processEvents();
    // GridItemChanged is counted only after events are processed.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(EditGrid, PasteIgnoresForeignTextAndAClipboardThatCannotBeHadChangesNothing) {
    taggertest::FakeClipboard clipboard;
    testsupport::MessageBoxCapture boxes;
    grid->SetCurrentCell(1, 1);
    grid->CopyRowReference();
    // No number, a row past the last and a negative row are each ignored without a row or a
    // message box.
    for (const char* foreign : {"hello", "@$%", "@$%99", "@$%-1"}) {
        clipboard.text = foreign;
        grid->PasteRow();
        EXPECT_EQ(grid->rowCount(), Rows) << foreign;
    }
    EXPECT_TRUE(boxes.shown().empty());
    clipboard.available = false;
    // With the clipboard unavailable, both copy and paste show a message box, giving two in all.
    grid->CopyRowReference();
    grid->PasteRow();
    EXPECT_EQ(grid->rowCount(), Rows);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, u"Error clipboard opening!");
    // The caption is the test program's application name.
    EXPECT_EQ(boxes.shown()[0].caption, u"test_tagger_gui");
}

TEST_F(EditGrid, DraggingRowZeroOntoRowThreeGivesOneTwoZeroThree) {
    QSignalSpy moved(grid.get(), &CMyEditGrid::GridRowMoved);
    const QPoint from = CellCentre(0, 1);
    const QPoint to = CellCentre(3, 1);
    SendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // A small move after the press starts the drag before the move onto the target row.
    SendMouse(QEvent::MouseMove, from + QPoint(0, 10), Qt::LeftButton);
    SendMouse(QEvent::MouseMove, to, Qt::LeftButton);
    EXPECT_EQ(grid->HotRow(), 3);
    SendMouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    // Row 0 lands before row 3: once row 0 leaves, rows 1 and 2 move up, giving 1, 2, 0, 3, 4.
    EXPECT_EQ(Column(1).mid(0, 5),
              (QStringList{Text(1, 1), Text(2, 1), Text(0, 1), Text(3, 1), Text(4, 1)}));
    EXPECT_EQ(grid->rowCount(), Rows);
    EXPECT_EQ(grid->HotRow(), -1);
    QApplication::processEvents();
    ASSERT_EQ(moved.count(), 1);
    // The first signal argument is 2, the row where the dragged row ended up.
    EXPECT_EQ(moved[0][0].toInt(), 2);
}

TEST_F(EditGrid, CellColoursFollowSelectionCurrentCellMarksAndEditability) {
    const QColor highlight = grid->palette().color(QPalette::Active, QPalette::Highlight);
    // One selected row: its current cell is highlighted while the grid has the focus.
    grid->selectRow(4);
    grid->SetCurrentCell(4, 2);
    EXPECT_EQ(PixelOf(4, 2), highlight);
    // Three selected rows: the current cell on an unselected row is an ordinary cell.
    grid->clearSelection();
    for (int row : {0, 1, 2})
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // With three rows selected, the current cell on unselected row 4 draws like any other cell.
    EXPECT_EQ(PixelOf(4, 2), QColor(255, 255, 255));
    EXPECT_EQ(PixelOf(1, 5), highlight);
    grid->SetCellText(5, MarkColumn, "*");
    // A "*" in the mark column tints the whole row; read-only Length cells are drawn darker,
    // marked (235, 220, 200) or not (220, 220, 220). Unmarked row 7 shows (245, 245, 245) where
    // row 6 is white.
    EXPECT_EQ(PixelOf(5, 3), QColor(245, 230, 210));
    EXPECT_EQ(PixelOf(6, 3), QColor(255, 255, 255));
    EXPECT_EQ(PixelOf(5, LengthColumn), QColor(235, 220, 200));
    EXPECT_EQ(PixelOf(7, LengthColumn), QColor(220, 220, 220));
    EXPECT_EQ(PixelOf(7, 3), QColor(245, 245, 245));
}

// A selected row looks different alone and among others: when a second row joins the
// selection, the first one is repainted too.
TEST_F(EditGrid, ASelectionThatGrowsRepaintsTheRowsAlreadySelected) {
    // Adds up every region the viewport is asked to paint.
    struct PaintRecorder : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } recorder;
    grid->selectRow(1);
    QApplication::processEvents();
    // The filter goes on only after the first selection has been painted, so it records only the
    // repaints caused by the second row joining.
    grid->viewport()->installEventFilter(&recorder);
    grid->selectionModel()->select(grid->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QApplication::processEvents();
    grid->viewport()->removeEventFilter(&recorder);
    // A point inside row 1 being in the painted region shows that the first selected row was
    // repainted.
    EXPECT_TRUE(recorder.painted.contains(CellCentre(1, 4)));
}

TEST_F(EditGrid, KeysMoveTheCurrentCellAndCtrlAAndInsertDeleteFollowTheOptions) {
    struct Case {
        Qt::Key key;
        int row, column;
    };
    grid->SetCurrentCell(2, 2);
    // End goes to the last row and the last column, read-only column 10 included. Right and Down
    // at that corner do not move, and neither do Up and Left at 0,0.
    for (const Case& step :
         {Case{Qt::Key_Right, 2, 3}, Case{Qt::Key_Down, 3, 3},
          Case{Qt::Key_End, Rows - 1, Columns - 1}, Case{Qt::Key_Right, Rows - 1, Columns - 1},
          Case{Qt::Key_Down, Rows - 1, Columns - 1}, Case{Qt::Key_Home, 0, 0},
          Case{Qt::Key_Up, 0, 0}, Case{Qt::Key_Left, 0, 0}}) {
        QTest::keyClick(grid.get(), step.key);
        EXPECT_EQ(grid->CurrentRow(), step.row) << step.key;
        EXPECT_EQ(grid->CurrentColumn(), step.column) << step.key;
    }
    QTest::keyClick(grid.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedRowCount(), Rows);
    QTest::keyClick(grid.get(), Qt::Key_Insert);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    // With insertion and deletion off, Insert and Delete leave the row count alone.
    EXPECT_EQ(grid->rowCount(), Rows);
    grid->rowInsertionAllowed = true;
    grid->rowDeletionAllowed = true;
    QSignalSpy inserted(grid.get(), &CMyEditGrid::GridRowInserted);
    QSignalSpy deleted(grid.get(), &CMyEditGrid::GridRowDeleted);
    // The current cell is still at row 0 from the Home step; after Insert it is row 1, and after
    // Delete it is row 0 again.
    QTest::keyClick(grid.get(), Qt::Key_Insert);
    EXPECT_EQ(grid->rowCount(), Rows + 1);
    EXPECT_EQ(grid->CurrentRow(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Delete);
    EXPECT_EQ(grid->rowCount(), Rows);
    EXPECT_EQ(grid->CurrentRow(), 0);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(deleted.count(), 1);
}

TEST_F(EditGrid, AKeyTheEditorLeavesCommitsItsCellBeforeTheCurrentCellMoves) {
    grid->SetCurrentCell(1, 3);
    grid->BeginEdit();
    grid->Editor()->setText("edited");
    // Down in the editor first stores "edited" in row 1, then moves to row 2, which stays
    // unchanged.
    QTest::keyClick(grid->Editor(), Qt::Key_Down);
    EXPECT_EQ(grid->CellText(1, 3), "edited");
    EXPECT_EQ(grid->CellText(2, 3), Text(2, 3));
    EXPECT_EQ(grid->CurrentRow(), 2);
    EXPECT_FALSE(grid->IsEditing());
}

TEST_F(EditGrid, CtrlClickKeepsTheCurrentCellAndAClickCommitsAnOpenEdit) {
    grid->SetCurrentCell(1, 3);
    grid->BeginEdit();
    grid->Editor()->setText("clicked away");
    // Clicking another cell commits the open edit and moves the current cell there.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(4, 4));
    EXPECT_EQ(grid->CellText(1, 3), "clicked away");
    EXPECT_EQ(grid->CurrentRow(), 4);
    EXPECT_EQ(grid->CurrentColumn(), 4);
    // Ctrl+click adds row 6 to the selection without moving the current cell off row 4.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(6, 2));
    EXPECT_EQ(grid->CurrentRow(), 4);
    EXPECT_EQ(grid->SelectedRows(), (std::vector<int>{4, 6}));
}

} // namespace

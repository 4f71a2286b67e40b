/*
 * Tests the grid widget through its public calls and through key and mouse events sent straight to
 * it or to the child widget under a point. Each test gets a fresh grid from the fixture, already
 * sized, shown and laid out. Fill loads cells whose text names their own place as "col:row", so
 * any shrink, move, insert or scroll can be checked by reading cells back. Signals such as
 * OnSelectCell, OnColumnMoved, OnRowMoved, OnDrawCell and OnKeyPress go to lambdas that record
 * what the grid reports. MessageBoxRecorder collects the warnings raised for characters a cell
 * cannot hold.
 */
#include "platform/TStringGrid.h"
#include "platform/Dialogs.h"
#include "KeyTyping.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

// Sends only a key press, with no release, through sendEvent, so the grid has handled it before
// the next check runs.
void Key(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
}

// A mouse event at a point of the grid widget, sent to the child that lies there.
void Mouse(TStringGrid &g, QEvent::Type type, QPoint gridPoint, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = g.childAt(gridPoint);
    // ASSERT in a void helper returns from the helper only, and the calling test then goes on.
    ASSERT_NE(target, nullptr);
    const QPoint local = target->mapFrom(&g, gridPoint);
    // A move reports no triggering button but the left button held, as during a drag; a release
    // reports the left button as the trigger and none held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, mods);
    QApplication::sendEvent(target, &e);
}

// An out-of-view cell has an empty CellRect, so only cells in view give a usable point here.
QPoint Centre(const TStringGrid &g, int col, int row) { return g.CellRect(col, row).center(); }

// Texts are row-major: 2 columns by 2 rows give "0:0", "1:0", "0:1", "1:1", the order
// CellsRowMajor returns.
std::vector<AnsiString> Numbered(int cols, int rows)
{
    std::vector<AnsiString> cells;
    cells.reserve(size_t(cols) * size_t(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) cells.push_back(IntToStr(c) + ":" + IntToStr(r));
    return cells;
}

class StringGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Grid.resize(500, 300);
        Grid.show();
        // Lets the show and resize take effect, so CellRect and childAt work on real geometry.
        QApplication::processEvents();
    }
    void Fill(int cols, int rows) { Grid.Assign(cols, rows, Numbered(cols, rows)); }

    TStringGrid Grid;
};

TEST_F(StringGridTest, CellsKeepAcrossShapeChanges)
{
    Grid.SetFixedRows(0);
    Grid.SetFixedCols(0);
    Fill(3, 3);
    Grid.SetColCount(5);
    Grid.SetRowCount(6);
    EXPECT_EQ(Grid.Cells(2, 2), "2:2");
    EXPECT_EQ(Grid.Cells(4, 5), "");
    Grid.SetColCount(2);
    Grid.SetRowCount(2);
    EXPECT_EQ(Grid.Cells(1, 1), "1:1");
    // After the shrink to 2 by 2, only the four kept cells remain, in row-major order.
    EXPECT_EQ(Grid.CellsRowMajor(), (std::vector<AnsiString>{"0:0", "1:0", "0:1", "1:1"}));
    // What a shrink cut off does not come back.
    Grid.SetColCount(3);
    Grid.SetRowCount(3);
    EXPECT_EQ(Grid.Cells(2, 2), "");
    EXPECT_EQ(Grid.Cells(2, 0), "");

    // Cells written past the end show when the grid grows over them, as a paste needs.
    Grid.SetCell(0, 4, "below");
    Grid.SetCell(5, 0, "right");
    EXPECT_EQ(Grid.Cells(0, 4), "below");
    // The cells set at (0,4) and (5,0) lie outside the 3 by 3 shape; Cells still reads them, but
    // CellsRowMajor counts only 3 times 3.
    EXPECT_EQ(Grid.CellsRowMajor().size(), 9u);
    Grid.SetRowCount(5);
    EXPECT_EQ(Grid.Cells(0, 4), "below");
    // With 5 rows of 3 columns, cell (0,4) sits at index 4 * 3 + 0 = 12.
    EXPECT_EQ(Grid.CellsRowMajor()[12], "below");
    Grid.SetColCount(6);
    EXPECT_EQ(Grid.Cells(5, 0), "right");
    Grid.SetRowCount(0);
    EXPECT_EQ(Grid.RowCount(), 1);   // a grid keeps one row
}

TEST_F(StringGridTest, FixedRowsAndColumnsStayInViewAndAreNeverCurrent)
{
    Fill(11, 500);
    Grid.SetFixedRows(2);
    Grid.SetFixedCols(1);
    // Setting the fixed strips moves the current cell to the first non-fixed cell, (1,2);
    // SetRow(0) into the fixed rows is not taken.
    EXPECT_EQ(Grid.Row(), 2);
    EXPECT_EQ(Grid.Col(), 1);
    Grid.SetRow(0);
    EXPECT_EQ(Grid.Row(), 2);

    const QRect header = Grid.CellRect(3, 0);
    const QRect leftCell = Grid.CellRect(0, 10);
    ASSERT_FALSE(header.isEmpty());
    Grid.SetTopRow(200);
    Grid.SetLeftCol(4);
    EXPECT_EQ(Grid.TopRow(), 200);
    EXPECT_EQ(Grid.LeftCol(), 4);
    // LeftCol is now 4, so column 3 has no rectangle.
    EXPECT_EQ(Grid.CellRect(3, 0), QRect());              // scrolled out sideways
    EXPECT_EQ(Grid.CellRect(4, 0).top(), header.top());   // the fixed rows stay on top
    EXPECT_EQ(Grid.CellRect(0, 200).left(), leftCell.left());
    int col = -1, row = -1;
    // A header cell in scrolled column 5 still maps back to row 1, since fixed rows are hit-tested
    // without the vertical scroll.
    Grid.MouseToCell(Centre(Grid, 5, 1).x(), Centre(Grid, 5, 1).y(), col, row);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 1);
    Grid.MouseToCell(Centre(Grid, 0, 203).x(), Centre(Grid, 0, 203).y(), col, row);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 203);
    Grid.MouseToCell(Centre(Grid, 6, 205).x(), Centre(Grid, 6, 205).y(), col, row);
    EXPECT_EQ(col, 6);
    EXPECT_EQ(row, 205);
    // A point outside every cell gives -1.
    Grid.MouseToCell(-5, -5, col, row);
    EXPECT_EQ(col, -1);

    // Fixed rows are held to RowCount - 1, here 499, so one scrolling row remains; cutting
    // RowCount to 3 lowers them to 2, and the current row follows.
    Grid.SetFixedRows(1000);
    EXPECT_EQ(Grid.FixedRows(), 499);
    Grid.SetRowCount(3);
    EXPECT_EQ(Grid.FixedRows(), 2);
    EXPECT_EQ(Grid.Row(), 2);
    Grid.SetFixedRows(0);
    Grid.SetFixedCols(0);
    EXPECT_EQ(Grid.CellRect(0, 0).topLeft(), Grid.viewport()->geometry().topLeft());
}

TEST_F(StringGridTest, KeysMoveTheCurrentCellAndShiftSelects)
{
    Fill(6, 30);
    Grid.SetFixedRows(1);
    Grid.SetFixedCols(1);
    // From (1,1), Right then Down give (2,2).
    Key(&Grid, Qt::Key_Right);
    Key(&Grid, Qt::Key_Down);
    EXPECT_EQ(Grid.Col(), 2);
    EXPECT_EQ(Grid.Row(), 2);
    // Shift grows the selection from the anchor (2,2) to (3,3) while the current cell moves along.
    Key(&Grid, Qt::Key_Right, Qt::ShiftModifier);
    Key(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Grid.Selection(), (TGridRect{2, 2, 3, 3}));
    // Arrows with Ctrl or Alt are the table tools' keys.
    Key(&Grid, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    Key(&Grid, Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier);
    // Neither key moved the current cell.
    EXPECT_EQ(Grid.Row(), 3);
    EXPECT_EQ(Grid.Col(), 3);
    // Ctrl+End goes to the last cell, (5,29), and scrolls to it; Ctrl+Home returns to the first
    // non-fixed cell with a one-cell selection.
    Key(&Grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Grid.Col(), 5);
    EXPECT_EQ(Grid.Row(), 29);
    EXPECT_GT(Grid.TopRow(), 1);   // scrolled to the current cell
    Key(&Grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 1, 1, 1}));

    // Without goRangeSelect, Shift+Down just moves, and the selection is only the new current
    // cell.
    Grid.SetOptions(Grid.Options() & ~goRangeSelect);
    Key(&Grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 2, 1, 2}));

    // Select-all style rectangles leave the current cell where it is.
    Grid.SetSelection({0, 0, 5, 29});
    EXPECT_EQ(Grid.Selection(), (TGridRect{0, 0, 5, 29}));
    EXPECT_EQ(Grid.Row(), 2);
}

TEST_F(StringGridTest, MouseClickAndDragSelect)
{
    Fill(6, 30);
    // A press on (2,3) dragged to (4,5) selects the block, and the current cell ends where the
    // drag ended.
    Mouse(Grid, QEvent::MouseButtonPress, Centre(Grid, 2, 3));
    Mouse(Grid, QEvent::MouseMove, Centre(Grid, 4, 5));
    Mouse(Grid, QEvent::MouseButtonRelease, Centre(Grid, 4, 5));
    EXPECT_EQ(Grid.Selection(), (TGridRect{2, 3, 4, 5}));
    EXPECT_EQ(Grid.Col(), 4);
    Mouse(Grid, QEvent::MouseButtonPress, Centre(Grid, 1, 1));
    Mouse(Grid, QEvent::MouseButtonRelease, Centre(Grid, 1, 1));
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 1, 1, 1}));
    // Shift-click stretches the selection from the earlier anchor (1,1).
    Mouse(Grid, QEvent::MouseButtonPress, Centre(Grid, 3, 2), Qt::ShiftModifier);
    EXPECT_EQ(Grid.Selection(), (TGridRect{1, 1, 3, 2}));
}

TEST_F(StringGridTest, SelectCellHandlerCanRefuse)
{
    Fill(5, 5);
    std::vector<std::pair<int, int>> asked;
    // The handler is asked on every attempt and refuses any cell in row 3.
    QObject::connect(&Grid, &TStringGrid::OnSelectCell, [&](int col, int row, bool &canSelect) {
        asked.push_back({col, row});
        canSelect = row != 3;
    });
    Grid.SetRow(2);
    Key(&Grid, Qt::Key_Down);
    EXPECT_EQ(Grid.Row(), 2);
    Grid.SetRow(3);
    EXPECT_EQ(Grid.Row(), 2);
    Mouse(Grid, QEvent::MouseButtonPress, Centre(Grid, 2, 3));
    EXPECT_EQ(Grid.Row(), 2);
    EXPECT_EQ(Grid.Col(), 1);
    Grid.SetCol(4);
    EXPECT_EQ(Grid.Col(), 4);
    // Traced: SetRow(2) asks (1,2); Down asks (1,3); SetRow(3) asks (1,3); the click asks (2,3);
    // SetCol(4) asks (4,2), the only other one allowed.
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 2}, {1, 3}, {1, 3}, {2, 3}, {4, 2}}));
}

TEST_F(StringGridTest, RowsAndColumnsMoveWithTheirCellsAndWidths)
{
    Fill(4, 4);
    Grid.SetColWidth(1, 111);
    std::vector<std::pair<int, int>> movedCols, movedRows;
    QObject::connect(&Grid, &TStringGrid::OnColumnMoved, [&](int f, int t) { movedCols.push_back({f, t}); });
    QObject::connect(&Grid, &TStringGrid::OnRowMoved, [&](int f, int t) { movedRows.push_back({f, t}); });
    // Columns 2 and 3 shift left into 1 and 2, so (1,2) holds "2:2", and the width of 111 travels
    // with column 1 to place 3.
    Grid.MoveColumn(1, 3);
    EXPECT_EQ(Grid.Cells(3, 0), "1:0");
    EXPECT_EQ(Grid.Cells(1, 2), "2:2");
    EXPECT_EQ(Grid.ColWidths(3), 111);
    // Row 3 moves to 1, and the old row 1 drops to 2.
    Grid.MoveRow(3, 1);
    EXPECT_EQ(Grid.Cells(0, 1), "0:3");
    EXPECT_EQ(Grid.Cells(0, 2), "0:1");
    EXPECT_EQ(movedCols, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(movedRows, (std::vector<std::pair<int, int>>{{3, 1}}));

    // Dragging a fixed-row cell moves its column, only with the option.
    Fill(4, 4);
    Mouse(Grid, QEvent::MouseButtonPress, Centre(Grid, 1, 0));
    Mouse(Grid, QEvent::MouseMove, Centre(Grid, 3, 0));
    Mouse(Grid, QEvent::MouseButtonRelease, Centre(Grid, 3, 0));
    EXPECT_EQ(Grid.Cells(1, 0), "1:0");
    // With the options set, the same drag moves the whole column, so (3,2) reads "1:2".
    Grid.SetOptions(Grid.Options() | goColMoving | goRowMoving);
    Mouse(Grid, QEvent::MouseButtonPress, Centre(Grid, 1, 0));
    Mouse(Grid, QEvent::MouseMove, Centre(Grid, 3, 0));
    Mouse(Grid, QEvent::MouseButtonRelease, Centre(Grid, 3, 0));
    EXPECT_EQ(Grid.Cells(3, 2), "1:2");
    // A press on a fixed-column cell and a release on another move the row even with no move event
    // between.
    Mouse(Grid, QEvent::MouseButtonPress, Centre(Grid, 0, 3));
    Mouse(Grid, QEvent::MouseButtonRelease, Centre(Grid, 0, 1));
    EXPECT_EQ(Grid.Cells(0, 1), "0:3");
    EXPECT_EQ(movedCols.back(), (std::pair<int, int>{1, 3}));
    EXPECT_EQ(movedRows.back(), (std::pair<int, int>{3, 1}));
}

TEST_F(StringGridTest, InsertAndDeleteRowsAndColumns)
{
    Grid.SetFixedRows(1);
    Fill(3, 3);
    // The new row 0 is empty and the old rows move down one.
    Grid.InsertRow(0);
    EXPECT_EQ(Grid.RowCount(), 4);
    EXPECT_EQ(Grid.Cells(0, 0), "");
    EXPECT_EQ(Grid.Cells(0, 1), "0:0");
    // Deleting row 3 removes the old row 2, so (2,2) now reads "2:1".
    Grid.DeleteRow(3);
    EXPECT_EQ(Grid.RowCount(), 3);
    EXPECT_EQ(Grid.Cells(2, 2), "2:1");
    Grid.InsertColumn(1);
    EXPECT_EQ(Grid.Cells(1, 1), "");
    EXPECT_EQ(Grid.Cells(2, 1), "1:0");
    // An inserted column gets DefaultColWidth, not a neighbour's width.
    EXPECT_EQ(Grid.ColWidths(1), Grid.DefaultColWidth());
    Grid.DeleteColumn(0);
    EXPECT_EQ(Grid.ColCount(), 3);
    EXPECT_EQ(Grid.Cells(1, 2), "1:1");
    // The fixed row's strip shows the new row 0 after the insert.
    EXPECT_TRUE(Grid.isRowHidden(0));
    EXPECT_FALSE(Grid.isRowHidden(1));
}

TEST_F(StringGridTest, AHundredThousandRowsPaintOnlyWhatIsInView)
{
    Grid.SetFixedRows(1);
    Grid.SetFixedCols(0);
    Grid.Assign(11, 100000, Numbered(11, 100000));
    EXPECT_EQ(Grid.RowCount(), 100000);
    EXPECT_EQ(Grid.ColCount(), 11);
    EXPECT_EQ(Grid.Cells(10, 99999), "10:99999");
    int painted = 0;
    QObject::connect(&Grid, &TStringGrid::OnDrawCell,
                     [&](QPainter *, int, int row, const QRect &, TGridDrawState) {
                         ++painted;
                         // Each painted row must be the fixed row 0 or lie within one row of the
                         // visible range.
                         EXPECT_TRUE(row == 0 || (row >= Grid.TopRow() - 1 && row <= Grid.TopRow() + Grid.VisibleRowCount() + 1));
                     });
    Grid.SetTopRow(99990);
    (void)Grid.grab();
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, 300);
    // TopRow may be pulled back below 99990 so that the last page fills the view.
    EXPECT_GE(Grid.TopRow(), 99990 - Grid.VisibleRowCount());
    EXPECT_FALSE(Grid.CellRect(0, 99999).isEmpty());
    Key(&Grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Grid.Row(), 99999);
}

TEST_F(StringGridTest, LineBreakInACellShowsAsAMark)
{
    // DisplayText shows the 0x1D byte as U+21B5 and byte 0xE9 as é; the model's display data uses
    // this text, while Cells returns the stored bytes.
    EXPECT_EQ(TStringGrid::DisplayText("x\x1Dy\xE9"), QString::fromUtf8("x\u21B5y\u00E9"));
    Grid.SetCell(1, 1, "x\x1Dy");
    EXPECT_EQ(Grid.model()->data(Grid.model()->index(1, 1)).toString(), QString::fromUtf8("x\u21B5y"));
    EXPECT_EQ(Grid.Cells(1, 1), "x\x1Dy");
    // TextWidth measures in the grid's font, so a longer text is wider.
    EXPECT_GT(Grid.TextWidth("abc"), Grid.TextWidth("a"));
}

} // namespace

// Typed text goes into a cell only as a character the table's 8-bit code holds: refused by name
// (on the grid as in the cell's own editor) where the grid takes typed text, and never as "?".
TEST_F(StringGridTest, ACharacterACellCannotHoldIsRefusedByName)
{
    Fill(2, 2);
    MessageBoxRecorder boxes;
    const QString refused = QString::fromUtf8("я");
    // The warning expected for the refused character, naming "the typed text".
    const AnsiString why = RefusedInputText(CheckedFromQ(refused), "the typed text");

    // A grid whose window takes no typed text says nothing.
    TypeKeys(&Grid, refused);
    EXPECT_TRUE(boxes.Calls.empty());

    // Its window takes what is typed on it.
    std::vector<char> taken;
    // With a listener on OnKeyPress, é reaches it as byte 0xE9, while я raises a single MB_OK |
    // MB_ICONWARNING box and never reaches the listener.
    QObject::connect(&Grid, &TStringGrid::OnKeyPress, &Grid, [&](char &key) { taken.push_back(key); });
    TypeKeys(&Grid, QString::fromUtf8("é") + refused);
    EXPECT_EQ(taken, std::vector<char>{'\xE9'});
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text, why);
    EXPECT_EQ(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    boxes.Calls.clear();

    // The cell's own editor: what it holds goes into the cell when it closes.
    Grid.SetOptions(Grid.Options() | goEditing);
    const AnsiString before = Grid.Cells(Grid.Col(), Grid.Row());
    TypeKeys(&Grid, refused);   // opens no editor
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), &Grid);
    boxes.Calls.clear();
    // The first character typed on the grid opens the editor, the rest goes into it, and Return
    // closes it; "x" with я is refused, while "xe" with a combining acute composes to é.
    for (const QString &text : {QString("x") + refused, QString("xe") + QChar(0x301)}) {
        SCOPED_TRACE(FromQ(text.left(2)));
        TypeKeys(&Grid, text.left(1));
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, &Grid);
        TypeKeys(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Only the first edit raised a box, and the cell kept the second edit, "x\xE9".
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text, RefusedInputText(CheckedFromQ(QString("x") + refused), "the typed text"));
    EXPECT_EQ(Grid.Cells(Grid.Col(), Grid.Row()), "x\xE9");
    EXPECT_NE(before, "x\xE9");
}

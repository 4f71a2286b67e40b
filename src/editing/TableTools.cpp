// Table tools of the document window and the table cell clipboard.
#include "common/Utils.h"
#include "editing/CellClipboard.h"
#include "editing/TableToolsLogic.h"
#include "platform/ActionList.h"
#include "platform/Dialogs.h"
#include "platform/FieldText.h"
#include "platform/Files.h"
#include "platform/GuardedConnect.h"
#include "platform/StatusBar.h"
#include "platform/TStringGrid.h"
#include "platform/ToolBar.h"
#include "platform/UpDown.h"
#include "shell/DocumentCommands.h"
#include "shell/DocumentFiles.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// Range of both spin controls, the column width (UpDown1) and the width step (UpDown2).
constexpr int SpinMin = 1;
constexpr int SpinMax = 32767;
constexpr int HintHidePause = 10000;   // ms a grid hint stays on screen

// Whether the clipboard holds text, asked again only after it changed: asking may wait for the
// program that owns the clipboard, and the paste action's state is wanted whenever the program
// becomes idle.
bool ClipboardTextKnown = false;
// Meaningful only while ClipboardTextKnown is true. ConnectTableActions clears that flag at
// start-up and on every clipboard dataChanged.
bool ClipboardHasText = false;

// Asks the clipboard at most once per change. A null mime data object counts as no text.
bool ClipboardTextAvailable()
{
    if (!ClipboardTextKnown) {
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        ClipboardHasText = data && data->hasText();
        ClipboardTextKnown = true;
    }
    return ClipboardHasText;
}

// The window sees every key of its controls before they do (key preview) and lets it go on,
// unless its handler took the key (set it to 0).
class TKeyPreview : public QObject
{
public:
    // Parented to the window, so the filter is destroyed with it. One instance serves all five
    // watched widgets.
    explicit TKeyPreview(TForm_Editor *window) : QObject(window), Window(window) {}

protected:
    // Only key presses reach FormKeyDown. Returning true swallows the key, and a nonzero key goes
    // on to the widget that was targeted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *e = static_cast<QKeyEvent *>(event);
            int key = e->key();
            // The key is copied into a local int so the handler can set it to 0 by reference.
            TAction::RunGuarded([&] { Window->FormKeyDown(key, e->modifiers()); });
            return key == 0;
        }
        return false;
    }

private:
    TForm_Editor *Window;
};

// Puts a widget into the tool bar right after another one.
void InsertAfter(QToolBar *bar, QWidget *after, QWidget *widget)
{
    // Finds the tool bar action whose widget is `after` and inserts before the action that follows
    // it, which places the widget right after `after`. If `after` is last, or is not in the bar at
    // all, the widget is appended.
    const QList<QAction *> items = bar->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (bar->widgetForAction(items[i]) != after) continue;
        if (i + 1 < items.size()) bar->insertWidget(items[i + 1], widget);
        else bar->addWidget(widget);
        return;
    }
    bar->addWidget(widget);
}

// Colours of a painted cell: fixed, selected, then by row on alternating backgrounds.
std::pair<TColor, TColor> CellColors(int row, unsigned state)
{
    // Fixed wins over selected, and selected wins over row parity. Rows 0, 2, 4 and so on use the
    // info colours and odd rows use the window colours. Fixed rows are counted in the parity.
    if (state & gdFixed) return {clBtnFace, clBtnText};
    if (state & gdSelected) return {clHighlight, clHighlightText};
    if (row % 2 == 0) return {clInfoBk, clInfoText};
    return {clWindow, clWindowText};
}

// When ColorToQColor gives an invalid QColor, the application palette's colour for the given role
// is used instead.
QColor Painted(TColor c, QPalette::ColorRole fallback)
{
    const QColor q = ColorToQColor(c);
    return q.isValid() ? q : QGuiApplication::palette().color(fallback);
}

// Keeps the cell editor's change handler from taking the program's own text for typing.
class TShowingCell
{
public:
    // Sets the flag for the scope and restores the previous value on exit, so a nested guard
    // leaves an outer true in place.
    explicit TShowingCell(bool &flag) : Flag(flag), Was(flag) { Flag = true; }
    ~TShowingCell() { Flag = Was; }

private:
    bool &Flag;
    bool Was;
};

// Cell writes repaint nothing until the scope ends, also when a handler is left by an exception.
class TGridUpdate
{
public:
    // Non-copyable so that each BeginUpdate is matched by exactly one EndUpdate, in the
    // destructor.
    explicit TGridUpdate(TStringGrid *grid) : Grid(grid) { Grid->BeginUpdate(); }
    ~TGridUpdate() { Grid->EndUpdate(); }
    TGridUpdate(const TGridUpdate &) = delete;
    TGridUpdate &operator=(const TGridUpdate &) = delete;

private:
    TStringGrid *Grid;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Binding

void TForm_Editor::ConnectTableTools()
{
    // Button and handler pairs. Each button's OnClick calls its handler on this window.
    const std::pair<TToolButton *, void (TForm_Editor::*)()> clicks[] = {
        {ToolButton1, &TForm_Editor::ToolButton1Click},   {ToolButton2, &TForm_Editor::ToolButton2Click},
        {ToolButton3, &TForm_Editor::ToolButton3Click},   {ToolButton4, &TForm_Editor::ToolButton4Click},
        {ToolButton6, &TForm_Editor::ToolButton6Click},   {ToolButton7, &TForm_Editor::ToolButton7Click},
        {ToolButton8, &TForm_Editor::ToolButton8Click},   {ToolButton9, &TForm_Editor::ToolButton9Click},
        {ToolButton10, &TForm_Editor::ToolButton10Click}, {ToolButton12, &TForm_Editor::ToolButton12Click},
        {ToolButton13, &TForm_Editor::ToolButton13Click}, {ToolButton16, &TForm_Editor::ToolButton16Click},
        {ToolButton17, &TForm_Editor::ToolButton17Click}, {ToolButton18, &TForm_Editor::ToolButton18Click},
        {ToolButton19, &TForm_Editor::ToolButton19Click}, {ToolButton20, &TForm_Editor::ToolButton20Click},
        {ToolButton22, &TForm_Editor::ToolButton22Click}};
    // `click = click` copies the member pointer into the lambda, so each button keeps its own
    // handler.
    for (const auto &[button, click] : clicks) button->OnClick = [this, click = click] { (this->*click)(); };
    // The dropdown is attached only if the main window and its autosize menu exist.
    if (Main && Main->AutosizingColsMenu) ToolButton22->SetDropdownMenu(Main->AutosizingColsMenu);
    // StringGrid1Enter and StringGrid1Exit switch it, which in turn gates Ctrl+E in FormKeyDown.
    ToolButton10->SetEnabled(false);   // enabled while the grid has the focus

    // Spin controls for Edit1 and Edit2, each placed in the tool bar right after its edit.
    UpDown1 = new TUpDown(Edit1, SpinMin, SpinMax);
    UpDown1->setObjectName("UpDown1");
    UpDown2 = new TUpDown(Edit2, SpinMin, SpinMax);
    UpDown2->setObjectName("UpDown2");
    InsertAfter(ToolBar1, Edit1, UpDown1);
    InsertAfter(ToolBar1, Edit2, UpDown2);
    Edit1->setToolTip("Column width");
    Edit2->setToolTip("Column width step");
    GuardedConnect(Edit1, &QLineEdit::textChanged, &TableToolsContext, [this] { Edit1Change(); });
    GuardedConnect(Edit2, &QLineEdit::textChanged, &TableToolsContext, [this] { Edit2Change(); });

    // With default drawing off, StringGrid1DrawCell paints every cell: background, text and focus
    // frame.
    StringGrid1->DefaultDrawing = false;
    GuardedConnect(StringGrid1, &TStringGrid::OnSelectCell, &TableToolsContext,
            [this](int col, int row, bool &canSelect) { StringGrid1SelectCell(col, row, canSelect); });
    GuardedConnect(StringGrid1, &TStringGrid::OnMouseMove, &TableToolsContext,
            [this](Qt::KeyboardModifiers shift, int x, int y) { StringGrid1MouseMove(shift, x, y); });
    GuardedConnect(StringGrid1, &TStringGrid::OnDrawCell, &TableToolsContext,
            [this](QPainter *p, int col, int row, const QRect &rect, TGridDrawState state) {
                StringGrid1DrawCell(p, col, row, rect, state);
            });
    GuardedConnect(StringGrid1, &TStringGrid::OnKeyPress, &TableToolsContext, [this](char &key) { StringGrid1KeyPress(key); });
    GuardedConnect(StringGrid1, &TStringGrid::OnDblClick, &TableToolsContext, [this] { StringGrid1DblClick(); });
    GuardedConnect(StringGrid1, &TStringGrid::OnEnter, &TableToolsContext, [this] { StringGrid1Enter(); });
    GuardedConnect(StringGrid1, &TStringGrid::OnExit, &TableToolsContext, [this] { StringGrid1Exit(); });
    GuardedConnect(StringGrid1, &TStringGrid::OnColumnMoved, &TableToolsContext, [this](int from, int to) { StringGrid1ColumnMoved(from, to); });
    GuardedConnect(StringGrid1, &TStringGrid::OnRowMoved, &TableToolsContext, [this](int from, int to) { StringGrid1RowMoved(from, to); });

    Memo2->SetColor(clBtnFace);
    Memo2->SetWantTabs(false);   // Tab leaves the cell editor; a cell holds no TAB
    GuardedConnect(Memo2, &TSynMemo::OnChange, &TableToolsContext, [this] { Memo2Change(); });
    GuardedConnect(Memo2, &TSynMemo::OnEnter, &TableToolsContext, [this] { Memo2Enter(); });
    GuardedConnect(Memo2, &TSynMemo::OnExit, &TableToolsContext, [this] { Memo2Exit(); });
    // Text dropped from elsewhere changes the cell editor without its having the focus.
    GuardedConnect(Memo2, &TSynMemo::OnDropped, &TableToolsContext, [this] {
        // While the editor is focused, Memo2Change already stores the cell. Otherwise Memo2Change
        // returns early, so the drop is stored here.
        if (!CellEditorFocused) StoreCellEditorText();
    });

    GuardedConnect(Item11, &QAction::triggered, &TableToolsContext, [this] { Item11Click(); });
    GuardedConnect(Multiplecellsselection1, &QAction::triggered, &TableToolsContext, [this] { Multiplecellsselection1Click(); });
    GuardedConnect(Tocontinueindexing1, &QAction::triggered, &TableToolsContext, [this] { Tocontinueindexing1Click(); });
    GuardedConnect(Tofillinblanksofindexing1, &QAction::triggered, &TableToolsContext, [this] { Tofillinblanksofindexing1Click(); });
    GuardedConnect(Insert1, &QAction::triggered, &TableToolsContext, [this] { Insert1Click(); });
    // Both edit-mode items run Insert1Click, which switches to the other mode whichever item was
    // clicked.
    GuardedConnect(Overwrite1, &QAction::triggered, &TableToolsContext, [this] { Insert1Click(); });

    // Every key press in the grid, both memos and both edits is seen by FormKeyDown first.
    auto *preview = new TKeyPreview(this);
    for (QWidget *w : std::initializer_list<QWidget *>{StringGrid1, Memo2, Memo1, Edit1, Edit2}) w->installEventFilter(preview);
}

// ---------------------------------------------------------------------------------------------
// Keys

void TForm_Editor::FormKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // FormKeyDown never zeroes Key in the table branch, so these shortcuts run and the key still
    // reaches the control. Only TagBarKeyDown consumes keys.
    const bool shift = Shift & Qt::ShiftModifier;
    const bool ctrl = Shift & Qt::ControlModifier;
    const bool alt = Shift & Qt::AltModifier;
    // With the grid panel hidden, only Ctrl+Shift without Alt, while the text pane is shown, goes
    // to the tag bar keys.
    if (StringGridPanel->isHidden()) {
        if (!Memo1->isHidden() && ctrl && shift && !alt) TagBarKeyDown(Key);
        return;
    }
    // Keys obey the buttons' states: a handler runs only when its button is enabled, and also
    // visible when mustBeVisible is set.
    const auto run = [this](TToolButton *button, void (TForm_Editor::*click)(), bool mustBeVisible = false) {
        if (button->Enabled() && (!mustBeVisible || button->Visible())) (this->*click)();
    };
    // The four pairs map in order to Up, Down, Left and Right. For example, Ctrl+Shift+Left runs
    // ToolButton3Click, which removes one fixed column.
    const auto byArrow = [Key, &run](std::initializer_list<std::pair<TToolButton *, void (TForm_Editor::*)()>> up_down_left_right) {
        const int arrows[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
        int i = 0;
        for (const auto &[button, click] : up_down_left_right) {
            if (Key == arrows[i++]) run(button, click);
        }
    };

    if (ctrl && shift && alt && Key == Qt::Key_F1) FillTestCells();
    if (ctrl && shift && !alt)
        byArrow({{ToolButton1, &TForm_Editor::ToolButton1Click}, {ToolButton2, &TForm_Editor::ToolButton2Click},
                 {ToolButton3, &TForm_Editor::ToolButton3Click}, {ToolButton4, &TForm_Editor::ToolButton4Click}});
    // The Shift+Alt group does not test Ctrl, so Ctrl+Shift+Alt with an arrow runs it too.
    if (shift && alt)
        byArrow({{ToolButton17, &TForm_Editor::ToolButton17Click}, {ToolButton18, &TForm_Editor::ToolButton18Click},
                 {ToolButton12, &TForm_Editor::ToolButton12Click}, {ToolButton13, &TForm_Editor::ToolButton13Click}});
    if (ctrl && alt && !shift)
        byArrow({{ToolButton8, &TForm_Editor::ToolButton8Click}, {ToolButton9, &TForm_Editor::ToolButton9Click},
                 {ToolButton7, &TForm_Editor::ToolButton7Click}, {ToolButton6, &TForm_Editor::ToolButton6Click}});
    // ToolButton10 is enabled only while the grid has the focus, so Ctrl+E acts only there. Alt
    // and Shift are not tested.
    if (ctrl && Key == Qt::Key_E) run(ToolButton10, &TForm_Editor::ToolButton10Click, true);
    if (ctrl && alt && Key == Qt::Key_D) run(ToolButton19, &TForm_Editor::ToolButton19Click, true);
    // Runs regardless of ToolButton22's state.
    if (ctrl && alt && Key == Qt::Key_A) ToolButton22Click();
}

// The tag bar's keys in the text pane, whether or not its buttons are enabled; the pane's own
// commands on these keys give way to them.
void TForm_Editor::TagBarKeyDown(int &Key)
{
    // D runs ToolButton26Click, T runs ToolButton27Click and F runs ToolButton25Click. Any other
    // key is left as it is.
    const std::pair<int, void (TForm_Editor::*)()> keys[] = {{Qt::Key_D, &TForm_Editor::ToolButton26Click},
                                                             {Qt::Key_T, &TForm_Editor::ToolButton27Click},
                                                             {Qt::Key_F, &TForm_Editor::ToolButton25Click}};
    for (const auto &[key, click] : keys) {
        if (Key != key) continue;
        // Zeroed before the handler runs, so the key preview swallows the key and the pane never
        // sees it.
        Key = 0;
        (this->*click)();
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// Status and cell editor

namespace {

// The status bar's place and length of a cell, and the cell in the cell editor.
void ShowCellStatus(TForm_Editor *editor, int col, int row)
{
    const TStringGrid *grid = editor->StringGrid1;
    // Panels are shown 1-based. Panel 2 holds row/rows, so current row 0 of 10 shows "1/10". Panel
    // 5 holds the column the same way, and panel 8 holds the cell text's size.
    editor->StatusBar2->Panels[2].SetText(IntToStr(row + 1) + "/" + IntToStr(grid->RowCount()));
    editor->StatusBar2->Panels[5].SetText(IntToStr(col + 1) + "/" + IntToStr(grid->ColCount()));
    editor->StatusBar2->Panels[8].SetText(IntToStr((long long)grid->Cells(col, row).size()));
    editor->ShowCellInEditor(col, row);
}

} // namespace

void TForm_Editor::RefreshCellStatus() { ShowCellStatus(this, StringGrid1->Col(), StringGrid1->Row()); }

// CanSelect is left untouched, so every selection is allowed; the status follows the cell being
// selected.
void TForm_Editor::StringGrid1SelectCell(int ACol, int ARow, bool &CanSelect) { ShowCellStatus(this, ACol, ARow); }

void TForm_Editor::Memo2Change()
{
    // Skips text the program puts in itself (ShowingCellText), and changes made while the editor
    // lacks focus. UndoInCellEditor and the drop handler store those.
    if (ShowingCellText || !CellEditorFocused) return;
    StoreCellEditorText();
}

// The menu's Undo reaches the cell editor while the grid may have the focus, when its change
// notification is not taken for typing: the cell is given the editor's text here.
void TForm_Editor::UndoInCellEditor(bool redo)
{
    redo ? Memo2->Redo() : Memo2->Undo();
    if (!CellEditorFocused) StoreCellEditorText();
}

void TForm_Editor::StoreCellEditorText()
{
    // The editor's own text, line breaks and all (its Text() adds one at the end).
    const AnsiString cell = EditorTextToCell(FromQ(Memo2->text()));
    // Writes to the grid's current cell, whichever cell the editor text came from.
    StringGrid1->SetCell(StringGrid1->Col(), StringGrid1->Row(), cell);
    SetModified(true);
    StatusBar2->Panels[8].SetText(IntToStr((long long)cell.size()));
}

void TForm_Editor::Memo2Enter()
{
    CellEditorFocused = true;
    // Window colour while editing, button face otherwise, so the colour shows whether typing goes
    // to the cell.
    Memo2->SetColor(clWindow);
}

void TForm_Editor::Memo2Exit()
{
    CellEditorFocused = false;
    Memo2->SetColor(clBtnFace);
    Memo2->SetWantTabs(false);   // Tab leaves the cell editor; a cell holds no TAB
}

void TForm_Editor::StringGrid1KeyPress(char &Key)
{
    const unsigned char c = static_cast<unsigned char>(Key);
    // Control characters other than Enter are left to the grid for navigation. A printable key or
    // Enter starts typing into the cell editor.
    if (c < 32 && c != '\r') return;
    Memo2->setFocus();
    // Set by hand rather than waiting for Memo2Enter, so that Memo2Change below stores the text.
    CellEditorFocused = true;
    {
        TShowingCell showing(ShowingCellText);
        // The new text is the old text, then the typed character (Enter becomes CR LF), then CR
        // LF. For example, typing "a" after "xy" gives "xya\r\n".
        Memo2->SetText(FromQ(Memo2->text()) + (c == '\r' ? AnsiString("\r\n") : AnsiString(1, Key)) + "\r\n");
    }
    // Runs after the guard's scope has closed, so ShowingCellText is restored and the text is
    // stored.
    Memo2Change();
    Memo2->SetSelStart(Memo2->GetTextLen());
    Memo2->ensureCursorVisible();
    // Consumed here so the grid does not handle the character too.
    Key = 0;
}

// ---------------------------------------------------------------------------------------------
// Shape of the table

namespace {

// After a change of the fixed rows or columns the first scrolled cell is the current one.
void GoToFirstFreeCell(TStringGrid *grid)
{
    // The first scrolled column's index equals the fixed count. For example, with 2 fixed columns
    // the current column becomes 2.
    grid->SetCol(grid->FixedCols());
    grid->SetRow(grid->FixedRows());
}

} // namespace

void TForm_Editor::ToolButton1Click()
{
    // Stops at zero fixed rows.
    if (StringGrid1->FixedRows() <= 0) return;
    StringGrid1->SetFixedRows(StringGrid1->FixedRows() - 1);
    GoToFirstFreeCell(StringGrid1);
    RefreshCellStatus();
}

void TForm_Editor::ToolButton2Click()
{
    // At least one row always scrolls. With 5 rows, the most fixed rows is 4.
    if (StringGrid1->FixedRows() >= StringGrid1->RowCount() - 1) return;
    StringGrid1->SetFixedRows(StringGrid1->FixedRows() + 1);
    GoToFirstFreeCell(StringGrid1);
    RefreshCellStatus();
}

void TForm_Editor::ToolButton3Click()
{
    // Stops at zero fixed columns.
    if (StringGrid1->FixedCols() <= 0) return;
    StringGrid1->SetFixedCols(StringGrid1->FixedCols() - 1);
    GoToFirstFreeCell(StringGrid1);
    RefreshCellStatus();
}

void TForm_Editor::ToolButton4Click()
{
    // At least one column always scrolls.
    if (StringGrid1->FixedCols() >= StringGrid1->ColCount() - 1) return;
    StringGrid1->SetFixedCols(StringGrid1->FixedCols() + 1);
    GoToFirstFreeCell(StringGrid1);
    RefreshCellStatus();
}

namespace {

// Rows and columns beyond this many cells are refused: the table could not be read back.
bool FitsTable(long long cols, long long rows) { return cols * rows <= MaxTableCells; }

} // namespace

void TForm_Editor::ToolButton6Click()
{
    // Adding 1LL makes the sum a long long before the product is taken. The new column goes at the
    // end.
    if (!FitsTable(StringGrid1->ColCount() + 1LL, StringGrid1->RowCount())) return;
    StringGrid1->InsertColumn(StringGrid1->ColCount());
    SetModified(true);
    RefreshCellStatus();
}

void TForm_Editor::ToolButton7Click()
{
    // The last remaining column is never removed.
    if (StringGrid1->ColCount() < 2) return;
    StringGrid1->SetColCount(StringGrid1->ColCount() - 1);
    SetModified(true);
    RefreshCellStatus();
}

void TForm_Editor::ToolButton8Click()
{
    // The last remaining row is never removed.
    if (StringGrid1->RowCount() < 2) return;
    StringGrid1->SetRowCount(StringGrid1->RowCount() - 1);
    SetModified(true);
    RefreshCellStatus();
}

void TForm_Editor::ToolButton9Click()
{
    // A row appended at the end.
    if (!FitsTable(StringGrid1->ColCount(), StringGrid1->RowCount() + 1LL)) return;
    StringGrid1->InsertRow(StringGrid1->RowCount());
    SetModified(true);
    // For KAT tables with continue indexing on, column 0 of the new last row gets the next index.
    // The counter is given the row count, column 0's cells and the fill-blanks option.
    if (DocumentKind == KAT_Document && Tocontinueindexing1->isChecked()) {
        // ToolButton9 stays disabled while the index is worked out and is enabled again
        // afterwards.
        ToolButton9->SetEnabled(false);
        const int last = StringGrid1->RowCount() - 1;
        const std::optional<long long> index = NextKatIndex(
            StringGrid1->RowCount(), [this](int row) -> const AnsiString & { return StringGrid1->Cells(0, row); },
            Tofillinblanksofindexing1->isChecked());
        // When NextKatIndex gives no value, the new row's index cell stays empty.
        if (index) StringGrid1->SetCell(0, last, IntToStr(*index));
        ToolButton9->SetEnabled(true);
    }
    RefreshCellStatus();
}

void TForm_Editor::ToolButton12Click()
{
    if (!FitsTable(StringGrid1->ColCount(), StringGrid1->RowCount() + 1LL)) return;
    // Inserted at the current row's index.
    StringGrid1->InsertRow(StringGrid1->Row());
    SetModified(true);
    RefreshCellStatus();
}

void TForm_Editor::ToolButton13Click()
{
    if (StringGrid1->RowCount() < 2) return;
    // Deletes the current row, but never the last remaining one.
    StringGrid1->DeleteRow(StringGrid1->Row());
    SetModified(true);
    RefreshCellStatus();
}

void TForm_Editor::ToolButton17Click()
{
    if (!FitsTable(StringGrid1->ColCount() + 1LL, StringGrid1->RowCount())) return;
    // Inserted at the current column's index, within the same cell limit.
    StringGrid1->InsertColumn(StringGrid1->Col());
    SetModified(true);
    RefreshCellStatus();
}

void TForm_Editor::ToolButton18Click()
{
    if (StringGrid1->ColCount() < 2) return;
    // Deletes the current column, but never the last remaining one.
    StringGrid1->DeleteColumn(StringGrid1->Col());
    SetModified(true);
    RefreshCellStatus();
}

// A debugging aid: every cell names its own place.
void TForm_Editor::FillTestCells()
{
    {
        // The update scope closes before SetModified and the status refresh. Every cell is
        // written, fixed ones included.
        TGridUpdate update(StringGrid1);
        for (int r = 0; r < StringGrid1->RowCount(); ++r)
            for (int c = 0; c < StringGrid1->ColCount(); ++c) StringGrid1->SetCell(c, r, TestFillCellText(c, r));
    }
    SetModified(true);
    RefreshCellStatus();
}

// ---------------------------------------------------------------------------------------------
// Column widths

void TForm_Editor::ToolButton20Click()
{
    // Every column, fixed ones included, gets the spin control's width.
    const int width = UpDown1->Position();
    for (int c = 0; c < StringGrid1->ColCount(); ++c) StringGrid1->SetColWidth(c, width);
}

void TForm_Editor::ToolButton16Click()
{
    // Client width shared out equally, less one pixel per column. For example, 600 pixels over 4
    // columns gives 149.
    const int width = StringGrid1->contentsRect().width() / StringGrid1->ColCount() - 1;
    for (int c = 0; c < StringGrid1->ColCount(); ++c) StringGrid1->SetColWidth(c, width);
    // Shows column 0's width in Edit1, which passes through Edit1Change.
    Edit1->setText(ToQ(IntToStr(StringGrid1->ColWidths(0))));
}

void TForm_Editor::ToolButton22Click() { AutosizeColumns(StringGrid1->Col()); }

void TForm_Editor::Edit1Change()
{
    const AnsiString text = FromQ(Edit1->text());
    // CheckedSpinText gets the typed text and the spin control's position. Only a text it returns
    // unchanged resizes the current column to UpDown1's position.
    const AnsiString checked = CheckedSpinText(text, UpDown1->Position());
    if (checked != text) return Edit1->setText(ToQ(checked));   // comes back here with the good text
    StringGrid1->SetColWidth(StringGrid1->Col(), UpDown1->Position());
}

void TForm_Editor::Edit2Change()
{
    const AnsiString text = FromQ(Edit2->text());
    const AnsiString checked = CheckedSpinText(text, UpDown2->Position());
    if (checked != text) return Edit2->setText(ToQ(checked));
    // The accepted step becomes UpDown1's increment, the amount one spin click changes the width.
    UpDown1->SetIncrement(UpDown2->Position());
}

// Copies the current column's width into Edit1, which goes through Edit1Change like typed text.
void TForm_Editor::StringGrid1DblClick() { Edit1->setText(ToQ(IntToStr(StringGrid1->ColWidths(StringGrid1->Col())))); }

// ---------------------------------------------------------------------------------------------
// KAT rows: go to the script variable, today's date

void TForm_Editor::ToolButton10Click()
{
    // Held apart from this window: opening the script runs events, and this window may close then.
    const QPointer<TMainForm> main = Main;
    if (!main) return;
    // Column 0 of the current row must be an integer. For example, "12" makes the search look for
    // "z12" in the companion .kas file.
    const AnsiString index = StringGrid1->Cells(0, StringGrid1->Row());
    if (!IsNumber(index, false)) {
        MessageBox(ApplicationWindow(), "\"" + index + "\" is not integer value.", "Quillet", MB_OK | MB_ICONINFORMATION);
        return;
    }
    const AnsiString variable = "z" + index;
    // The .kas file is found from this window's caption.
    const AnsiString scriptPath = CompanionPath(Caption(), ".kas");

    // An already open window for the script is reused. Otherwise the file is opened if it exists
    // on disk.
    TForm_Editor *script = main->FindDocumentWindow(scriptPath);
    if (!script) {
        if (!FileExists(scriptPath)) {
            MessageBox(ApplicationWindow(), "File \"" + PathInMessage(scriptPath) + "\" not found.", "Quillet", MB_OK | MB_ICONINFORMATION);
            return;
        }
        script = main->OpenDocument(scriptPath, KAS_Document);
        if (!script || !main) return;   // not readable (it said why), or closed while it opened
    }
    // The caret is moved to the top before the search.
    script->Memo1->SetCaretXY({0, 0});
    if (main->MdiArea) main->MdiArea->setActiveSubWindow(script);
    // The variable becomes the main window's search text over the whole document, not only the
    // selection.
    TSearchState &search = main->SearchState();
    search.SearchText = variable;
    search.SearchSelectedOnly = false;
    // A count of zero matches reports the variable as missing.
    if (script->Memo1->SearchReplace(variable, "", 0) == 0)
        MessageBox(ApplicationWindow(), "Variable \"" + variable + "\" not found.", "Quillet", MB_OK | MB_ICONINFORMATION);
}

void TForm_Editor::ToolButton19Click()
{
    // Needs at least 4 columns, because the date goes to column 3.
    if (StringGrid1->ColCount() <= 3) return;
    StringGrid1->SetCell(3, StringGrid1->Row(), ShortDateText(QDate::currentDate()));
    // A changed cell is a changed document, or closing would drop the date unasked.
    SetModified(true);
    RefreshCellStatus();
}

// ---------------------------------------------------------------------------------------------
// Grid events

void TForm_Editor::StringGrid1MouseMove(Qt::KeyboardModifiers, int X, int Y)
{
    // Stays at -1 when the pointer is off every cell.
    int col = -1, row = -1;
    StringGrid1->MouseToCell(X, Y, col, row);
    const bool onCell = col >= 0 && row >= 0;
    // With Item11 checked, hovering moves the grid's focus and current cell to the cell under the
    // mouse.
    if (onCell && Item11->isChecked()) {
        StringGrid1->setFocus();
        if (StringGrid1->Row() != row) StringGrid1->SetRow(row);
        if (StringGrid1->Col() != col) StringGrid1->SetCol(col);
        ShowCellInEditor(StringGrid1->Col(), StringGrid1->Row());
    }
    // For CMD tables, a pointer outside the cells shows the current cell's hint.
    if (!onCell && DocumentKind == CMD_Document) {
        col = StringGrid1->Col();
        row = StringGrid1->Row();
    }
    const QString hint = ToQ(GridCellHint(DocumentKind, col, row));
    // An unchanged hint is not shown again, so moving within one cell does not make it flicker.
    if (hint == StringGrid1->toolTip()) return;
    // Shown at once and for long, so that the hint follows the mouse from cell to cell.
    QToolTip::hideText();
    StringGrid1->setToolTip(hint);
    if (!hint.isEmpty() && StringGrid1->isVisible())
        QToolTip::showText(StringGrid1->mapToGlobal(QPoint(X, Y)), hint, StringGrid1, {}, HintHidePause);
}

void TForm_Editor::StringGrid1DrawCell(QPainter *Canvas, int ACol, int ARow, const QRect &Rect, unsigned State)
{
    // Colours come from CellColors. A colour with no valid QColor falls back to the palette's Base
    // or Text role.
    const auto [back, text] = CellColors(ARow, State);
    Canvas->setPen(Qt::NoPen);
    Canvas->fillRect(Rect, Painted(back, QPalette::Base));
    Canvas->setPen(Painted(text, QPalette::Text));
    Canvas->setFont(StringGrid1->font());
    // Three pixels of left padding, a single line, vertically centred.
    Canvas->drawText(Rect.adjusted(3, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     TStringGrid::DisplayText(StringGrid1->Cells(ACol, ARow)));
    if (State & gdFocused) {
        Canvas->setPen(QPen(Painted(text, QPalette::Text), 1, Qt::DotLine));
        // Inset by one pixel on the right and bottom so the dotted frame stays inside the cell.
        Canvas->drawRect(Rect.adjusted(0, 0, -1, -1));
    }
}

void TForm_Editor::StringGrid1Enter()
{
    // ToolButton10, and with it Ctrl+E, works only while the grid has the focus.
    StringGrid1->SetColor(clWindow);
    ToolButton10->SetEnabled(true);
}

void TForm_Editor::StringGrid1Exit()
{
    StringGrid1->SetColor(clBtnFace);
    ToolButton10->SetEnabled(false);
}

void TForm_Editor::StringGrid1ColumnMoved(int, int)
{
    // Reordering counts as a change to the document.
    SetModified(true);
    RefreshCellStatus();
}

void TForm_Editor::StringGrid1RowMoved(int, int)
{
    SetModified(true);
    RefreshCellStatus();
}

// ---------------------------------------------------------------------------------------------
// Option items (a click has already toggled the item's check mark)

void TForm_Editor::Item11Click() {}   // read at each mouse move

void TForm_Editor::Multiplecellsselection1Click()
{
    // The item's check mark has already flipped, so it decides whether goRangeSelect is added or
    // removed.
    const TGridOptions options = StringGrid1->Options();
    StringGrid1->SetOptions(Multiplecellsselection1->isChecked() ? options | goRangeSelect : options & ~goRangeSelect);
}

// The fill-blanks option is offered only while continue indexing is on.
void TForm_Editor::Tocontinueindexing1Click() { Tofillinblanksofindexing1->setEnabled(Tocontinueindexing1->isChecked()); }

void TForm_Editor::Tofillinblanksofindexing1Click() {}   // read at each new row

// Either edit-mode item switches between insert and overwrite.
void TForm_Editor::Insert1Click()
{
    // If the pane was in insert mode, Overwrite1 is checked, the pane switches to overwrite and
    // the button shows "O". The reverse gives Insert1 and "I".
    const bool wasInsert = Memo1->InsertMode();
    (wasInsert ? Overwrite1 : Insert1)->setChecked(true);
    Memo1->SetInsertMode(!wasInsert);
    if (EditModeButton) EditModeButton->setText(wasInsert ? "O" : "I");
}

// ---------------------------------------------------------------------------------------------
// Main window: the cell actions

TForm_Editor *TMainForm::ActiveTableEditor() const
{
    // Null unless the active editor shows its grid panel.
    TForm_Editor *editor = ActiveEditor();
    return editor && !editor->StringGridPanel->isHidden() ? editor : nullptr;
}

void TMainForm::ConnectTableActions()
{
    // Action and handler pairs. All of them share TableCellActionUpdate, so they are enabled only
    // while a table editor is active.
    const std::pair<TAction *, void (TMainForm::*)()> actions[] = {
        {CopyCellAction1, &TMainForm::CopyCellAction1Execute},
        {PasteCellAction1, &TMainForm::PasteCellAction1Execute},
        {ClearCellAction1, &TMainForm::ClearCellAction1Execute},
        {SelectAllCellsAction1, &TMainForm::SelectAllCellsAction1Execute},
        {SelectRowAction1, &TMainForm::SelectRowAction1Execute},
        {SelectColAction1, &TMainForm::SelectColAction1Execute},
        {AutosizingCols, &TMainForm::AutosizingColsClick}};
    for (const auto &[action, execute] : actions) {
        action->OnExecute = [this, execute = execute] { (this->*execute)(); };
        action->OnUpdate = [this, action = action] { TableCellActionUpdate(action); };
    }
    // Replaces the OnUpdate the loop gave the paste action, so paste also needs text on the
    // clipboard.
    PasteCellAction1->OnUpdate = [this] { PasteCellAction1Update(); };

    // Created here only for its OnUpdate, which sets the enabled state of the column and row
    // buttons.
    TableButtonsAction1 = ActionList1->Add("TableButtonsAction1");
    TableButtonsAction1->setObjectName("TableButtonsAction1");
    TableButtonsAction1->OnUpdate = [this] { TableButtonsAction1Update(); };

    // Cleared so the first update asks the clipboard. Every dataChanged clears it again.
    ClipboardTextKnown = false;
    GuardedConnect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [] { ClipboardTextKnown = false; });
}

void TMainForm::TableCellActionUpdate(TAction *action) { action->SetEnabled(ActiveTableEditor() != nullptr); }

void TMainForm::PasteCellAction1Update()
{
    // Short-circuits, so the clipboard is not queried when no table editor is active.
    PasteCellAction1->SetEnabled(ActiveTableEditor() && ClipboardTextAvailable());
}

void TMainForm::TableButtonsAction1Update()
{
    // Uses the active editor even when its grid panel is hidden.
    TForm_Editor *editor = ActiveEditor();
    if (!editor) return;
    const TStringGrid *grid = editor->StringGrid1;
    // KAO and KAT tables keep their columns: their column buttons stay off.
    const bool columns = grid->ColCount() >= 2 && FixedColCountOfKind(editor->DocumentKind) == 0;
    const bool rows = grid->RowCount() > 1;
    editor->ToolButton7->SetEnabled(columns);
    editor->ToolButton18->SetEnabled(columns);
    editor->ToolButton8->SetEnabled(rows);
    editor->ToolButton13->SetEnabled(rows);
}

void TMainForm::CopyCellAction1Execute()
{
    TForm_Editor *editor = ActiveTableEditor();
    if (!editor) return;
    const TStringGrid *grid = editor->StringGrid1;
    // Passes the selection as left, top, right, bottom, together with the row-major cells and the
    // column count.
    const TGridRect sel = grid->Selection();
    const AnsiString text =
        CellsToClipboardText(grid->CellsRowMajor(), grid->ColCount(), {sel.Left, sel.Top, sel.Right, sel.Bottom});
    QGuiApplication::clipboard()->setText(ToQ(text));
}

void TMainForm::PasteCellAction1Execute()
{
    TForm_Editor *editor = ActiveTableEditor();
    if (!editor) return;
    TStringGrid *grid = editor->StringGrid1;
    // No result means nothing is pasted.
    const std::optional<AnsiString> pasted = DocumentTextOfClipboard(ApplicationWindow());
    if (!pasted) return;
    const AnsiString text = ClipboardTextWithRowEnds(*pasted);
    const ClipboardShape shape = MeasureClipboardCells(text);
    if (shape.Rows == 0) return;   // no cell text and no TAB: nothing to store

    const TGridRect sel = grid->Selection();
    // Rows grow to fit. For example, pasting 5 rows at top row 8 into 10 rows gives max(10, 13) =
    // 13.
    const long long rows = std::max<long long>(grid->RowCount(), sel.Top + shape.Rows);
    const bool growColumns = editor->DocumentKind == CMD_Document || editor->DocumentKind == TXT_Document;
    // Only CMD and TXT tables grow columns. For example, left 2 with Widest 3 gives max(cols, 6).
    const long long cols = growColumns ? std::max<long long>(grid->ColCount(), sel.Left + shape.Widest + 1) : grid->ColCount();
    // Too many cells: the table is left untouched and a message explains why.
    if (!FitsTable(cols, rows)) {
        MessageBox(ApplicationWindow(),
                   "Document: \"" + PathInMessage(editor->Caption()) + "\"\r\nThe clipboard text would make a table of more than " +
                       IntToStr(MaxTableCells) + " cells; nothing was pasted.",
                   "Quillet", MB_OK | MB_ICONINFORMATION);
        return;
    }

    {
        TGridUpdate update(grid);
        // The sizes are set inside the update scope, before any cell is written.
        grid->SetRowCount(int(rows));
        grid->SetColCount(int(cols));
        // Cells beyond a fixed-layout table's columns could never show and are not kept.
        ForEachClipboardCell(text, [grid, sel, cols](int c, int r, AnsiString &&cell) {
            // Rows always fit, because the row count grew above. The long long sum avoids int
            // overflow in the column test.
            if (sel.Left + (long long)c < cols) grid->SetCell(sel.Left + c, sel.Top + r, cell);
        });
    }
    editor->SetModified(true);
    editor->RefreshCellStatus();
}

void TMainForm::ClearCellAction1Execute()
{
    TForm_Editor *editor = ActiveTableEditor();
    if (!editor) return;
    TStringGrid *grid = editor->StringGrid1;
    const TGridRect sel = grid->Selection();
    {
        TGridUpdate update(grid);
        // Bounds are inclusive, and any fixed cells inside the selection are cleared too.
        for (int r = sel.Top; r <= sel.Bottom; ++r)
            for (int c = sel.Left; c <= sel.Right; ++c) grid->SetCell(c, r, "");
    }
    // The cell editor is reloaded and panel 8 shows the current cell's new size.
    editor->ShowCellInEditor(grid->Col(), grid->Row());
    editor->SetModified(true);
    editor->StatusBar2->Panels[8].SetText(IntToStr((long long)grid->Cells(grid->Col(), grid->Row()).size()));
}

namespace {

void SelectCells(TForm_Editor *editor, const TGridRect &rect)
{
    // The grid gets the focus, which enables ToolButton10, and the status shows the current cell.
    editor->StringGrid1->SetSelection(rect);
    editor->StringGrid1->setFocus();
    editor->RefreshCellStatus();
}

} // namespace

void TMainForm::SelectAllCellsAction1Execute()
{
    if (TForm_Editor *editor = ActiveTableEditor()) {
        const TStringGrid *grid = editor->StringGrid1;
        // The whole grid, fixed rows and columns included.
        SelectCells(editor, {0, 0, grid->ColCount() - 1, grid->RowCount() - 1});
    }
}

void TMainForm::SelectRowAction1Execute()
{
    if (TForm_Editor *editor = ActiveTableEditor()) {
        const TStringGrid *grid = editor->StringGrid1;
        // The whole current row.
        SelectCells(editor, {0, grid->Row(), grid->ColCount() - 1, grid->Row()});
    }
}

void TMainForm::SelectColAction1Execute()
{
    if (TForm_Editor *editor = ActiveTableEditor()) {
        const TStringGrid *grid = editor->StringGrid1;
        // The whole current column.
        SelectCells(editor, {grid->Col(), 0, grid->Col(), grid->RowCount() - 1});
    }
}

void TMainForm::AutosizingColsClick()
{
    // Called without a column, unlike ToolButton22Click, which passes the current column.
    if (TForm_Editor *editor = ActiveTableEditor()) editor->AutosizeColumns();
}

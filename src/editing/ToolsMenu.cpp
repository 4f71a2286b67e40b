// The user tools' items of the Tools menu and running a tool.
#include "shell/Main.h"

#include "editing/ToolsSetupDlg.h"
#include "editing/UserTools.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/GuardedConnect.h"
#include "platform/Shell.h"
#include "platform/TStringGrid.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenu>

// The first items of the Tools menu are its fixed ones; the tools follow them.
void TMainForm::BuildToolsMenu()
{
    // The first seven actions are the fixed items, so each rebuild removes every action after them
    // before adding the tools again; this keeps a rebuild from listing a tool twice.
    constexpr int FixedItems = 7;
    const QList<QAction *> items = Toolls1->actions();
    for (int i = FixedItems; i < items.size(); ++i) {
        Toolls1->removeAction(items[i]);
        // Only actions owned by the menu, which are the ones created below, are deleted; any other
        // action is just taken out of the menu.
        if (items[i]->parent() == Toolls1) delete items[i];
    }
    for (int i = 0; i < TC_FileNames->Count(); ++i) {
        const QString caption = ToolCaption(*TC_Titles, *TC_FileNames, i);
        QAction *item = new QAction(LiteralMenuCaption(caption), Toolls1);
        // The tool's index is stored on the action; ToolsItemClick reads it back to pick the file
        // name, macros and command line at that same index.
        item->setData(i);
        item->setShortcut(ToolShortcut(i));
        const QString hint = ToolHint(caption, item->shortcut());
        item->setStatusTip(hint);
        item->setToolTip(hint);
        // The lambda captures the action so that the click handler receives it as its sender.
        GuardedConnect(item, &QAction::triggered, this,
                [this, item] { ToolsItemClick(item); });
        Toolls1->addAction(item);
    }
}

namespace {

void SetClipboardText(const AnsiString &text) { QGuiApplication::clipboard()->setText(ToQ(text)); }

// A null editor counts as having neither pane shown, so callers need no separate null check.
bool TextPaneShown(TForm_Editor *editor) { return editor && !editor->Memo1->isHidden(); }
bool TablePaneShown(TForm_Editor *editor) { return editor && !editor->StringGridPanel->isHidden(); }

// Returns one cell for each column of the given row, from left to right.
std::vector<AnsiString> GridRow(const TStringGrid *grid, int row)
{
    std::vector<AnsiString> cells;
    for (int col = 0; col < grid->ColCount(); ++col) cells.push_back(grid->Cells(col, row));
    return cells;
}

std::vector<AnsiString> GridColumn(const TStringGrid *grid, int col)
{
    std::vector<AnsiString> cells;
    for (int row = 0; row < grid->RowCount(); ++row) cells.push_back(grid->Cells(col, row));
    return cells;
}

// The editor actions of a tool's macro text, in the order of the macro table.
void RunToolMacros(TMainForm *main, const ToolMacroSet &macros)
{
    // Each copy below overwrites the clipboard, so when several copy macros are set the last one
    // in this order wins. For example, with CopyText and CopySelText both set, the clipboard ends
    // up holding only the selection.
    TForm_Editor *editor = main->ActiveEditor();
    if (TextPaneShown(editor)) {
        if (macros.CopyText) SetClipboardText(editor->Memo1->Text());
        if (macros.CopySelText) SetClipboardText(editor->Memo1->SelText());
    }
    if (TablePaneShown(editor)) {
        const TStringGrid *grid = editor->StringGrid1;
        // A negative current row means there is no current row, so the row and table copies are
        // skipped.
        if (macros.CopyTableRow && grid->Row() >= 0) SetClipboardText(TableRowClipText(GridRow(grid, grid->Row())));
        if (macros.CopyTable && grid->Row() >= 0) {
            std::vector<std::vector<AnsiString>> rows;
            for (int row = 0; row < grid->RowCount(); ++row) rows.push_back(GridRow(grid, row));
            SetClipboardText(TableClipText(rows));
        }
        if (macros.CopyTableColumn && grid->Col() >= 0)
            SetClipboardText(TableColumnClipText(GridColumn(grid, grid->Col())));
        if (macros.CopyTableCell && grid->Col() >= 0) SetClipboardText(grid->Cells(grid->Col(), grid->Row()));
    }
    if (macros.SelectAll && TextPaneShown(editor)) editor->Memo1->SelectAll();
    if (macros.SaveCurrent && editor) main->FileSave1Execute();
    // ActiveEditor is asked again here, so Save All is judged on the editor that is active after
    // the steps above.
    if (macros.SaveAll && main->ActiveEditor()) main->FileSaveAll1Execute();
}

// Starts the tool's program in its own folder with the arguments as a list: no shell ever reads
// them, so a document name with blanks, quotes or ";" stays one argument.
void StartTool(const TMainForm *main, const AnsiString &fileName, const std::vector<AnsiString> &args,
               int showMode)
{
    // The folder macros are expanded with the program, game and Windows folders. An empty result
    // from FindToolProgram means no program was found, so an error is shown and nothing is
    // started.
    const AnsiString file = ExpandFolderMacros(fileName, {main->ProgramFolder, main->GameFolder, WindowsFolder()});
    const AnsiString program = FindToolProgram(file);
    if (program.empty()) {
        MessageBox(ApplicationWindow(), "File \"" + PathInMessage(file) + "\" not found!", "Quillet: Tools", MB_ICONERROR);
        return;
    }
    // The working folder is the folder of the program's absolute path, not Quillet's current
    // folder.
    if (!StartProcess(program, args, FolderOfFile(AbsolutePath(program)), showMode))
        MessageBox(ApplicationWindow(), "File \"" + PathInMessage(file) + "\" could not be started!", "Quillet: Tools",
                   MB_ICONERROR);
}

} // namespace

void TMainForm::ToolsItemClick(QAction *Sender)
{
    // A null sender or an index outside the tool list skips the tool entirely. The window steps at
    // the end then see a default-constructed macro set.
    const int i = Sender ? Sender->data().toInt() : -1;
    ToolMacroSet macros;
    if (i >= 0 && i < TC_FileNames->Count()) {
        // A tool with no macro entry gets an empty macro set.
        macros = i < TC_Macros->Count() ? ParseToolMacros((*TC_Macros)[i]) : ToolMacroSet();
        RunToolMacros(this, macros);
        // The path of the document is taken before the close macros close its window.
        TForm_Editor *editor = ActiveEditor();
        const bool withDocument = macros.OpenCurrent && editor;
        const std::vector<AnsiString> args = ToolArguments(
            i < TC_CommandLines->Count() ? (*TC_CommandLines)[i] : AnsiString(), withDocument,
            withDocument ? editor->Caption() : AnsiString());
        if (macros.CloseCurrent && ActiveMDIChild()) ActiveMDIChild()->close();
        // Windows are closed from the last to the first, so a window that leaves the list on close
        // does not shift the indices still to visit.
        if (macros.CloseAll)
            for (int w = MDIChildCount() - 1; w >= 0; --w)
                if (QMdiSubWindow *window = MDIChildren(w)) window->close();
        // The tool is started only after the close macros have run.
        StartTool(this, (*TC_FileNames)[i], args, macros.ShowMode());
    }
    if (macros.MinimizeQuillet) Application->Minimize();
    if (macros.NormalizeWindow && ActiveMDIChild()) ActiveMDIChild()->showNormal();
    // Closing Quillet comes last, after the tool has already been started.
    if (macros.CloseQuillet) close();
}

void TMainForm::ConfigureTools1Click()
{
    // The dialog lives on the stack and is destroyed once ShowModal returns.
    TForm_SetupTools dialog(this);
    ShowModal(&dialog);
}

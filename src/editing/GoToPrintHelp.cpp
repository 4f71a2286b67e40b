// Go to, print, help, and undo, redo and delete on the active document.
#include "common/Utils.h"
#include "editing/GoToDlg.h"
#include "editing/PrintDlg.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Files.h"
#include "platform/Shell.h"
#include "platform/TRegistry.h"
#include "shell/DocumentCommands.h"
#include "shell/DocumentFiles.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

// Binds each action to its execute handler and, where one is given, to its update handler, which
// sets whether it is enabled.
void TMainForm::ConnectGoToPrintHelpActions()
{
    BindAction(GoToAction1, &TMainForm::GoToAction1Execute, &TMainForm::GoToAction1Update);
    BindAction(PrintAction1, &TMainForm::PrintAction1Execute, &TMainForm::PrintAction1Update);
    BindAction(KASHelp1, &TMainForm::KASHelp1Execute);
    BindAction(QUILHelp1, &TMainForm::QUILHelp1Execute);
    BindAction(KASHTMLAction1, &TMainForm::KASHTMLAction1Execute);
    BindAction(SetpathtoKASHelp1, &TMainForm::SetpathtoKASHelp1Click);
    BindAction(SetpathtoKASHelpHTML1, &TMainForm::SetpathtoKASHelpHTML1Click);
    BindAction(SetpathtoQuillethelp1, &TMainForm::SetpathtoQuillethelp1Click);
    BindAction(Undo_Action1, &TMainForm::Undo_Action1Execute, &TMainForm::Undo_Action1Update);
    BindAction(Redo_Action1, &TMainForm::Redo_Action1Execute, &TMainForm::Redo_Action1Update);
    BindAction(EditDelete1, &TMainForm::EditDelete1Execute, &TMainForm::EditDelete1Update);
}

// ---------------------------------------------------------------------------------------------
// Go to and print

void TMainForm::GoToAction1Update()
{
    TForm_Editor *w = ActiveEditor();
    // Go to works only in plain-text and KAS documents.
    GoToAction1->SetEnabled(w && (w->DocumentKind == TXT_Document || w->DocumentKind == KAS_Document));
}

void TMainForm::GoToAction1Execute()
{
    TGoToForm form(this);
    ShowModal(&form);
}

void TMainForm::PrintAction1Update()
{
    TForm_Editor *w = ActiveEditor();
    // Printing needs the text pane to be on screen.
    PrintAction1->SetEnabled(w && !w->Memo1->isHidden());
}

void TMainForm::PrintAction1Execute()
{
    TPrintForm form(this);
    ShowModal(&form);
}

// ---------------------------------------------------------------------------------------------
// Help

void TMainForm::KASHelp1Execute()
{
    TForm_Editor *w = ActiveEditor();
    bool shown;
    // Without a visible selection the help opens at its contents. Otherwise the selected text is
    // looked up as a keyword.
    if (!w || w->Memo1->isHidden() || !w->Memo1->SelAvail())
        shown = WinHelp(KASHelpPath, HELP_CONTENTS, 0L);
    else
        shown = WinHelp(KASHelpPath, HELP_PARTIALKEY, w->Memo1->SelText());
    // A false result from WinHelp is reported as a missing help file.
    if (!shown) ShowHelpFileMissing(KASHelpPath, HelpKind::File);
}

void TMainForm::QUILHelp1Execute()
{
    if (!WinHelp(QUILHelpPath, HELP_CONTENTS, 0L)) ShowHelpFileMissing(QUILHelpPath, HelpKind::File);
}

void TMainForm::KASHTMLAction1Execute()
{
    // A path for which BelowUnknownGameFolder holds is treated as missing, just like a file that
    // does not exist or fails to open.
    const bool there = !BelowUnknownGameFolder(KASHelpHTMLPath, GameFolder) && FileExists(KASHelpHTMLPath);
    if (!there || !ShellOpen(KASHelpHTMLPath)) ShowHelpFileMissing(KASHelpHTMLPath, HelpKind::HtmlPage);
}

void TMainForm::ChooseHelpPath(const HelpPathChoice &choice, AnsiString &path)
{
    // OpenDialog is shared, so every field it uses is set again on each call.
    OpenDialog.InitialDir = choice.InitialDir;
    OpenDialog.Filter = choice.Filter;
    OpenDialog.FilterIndex = 1;
    OpenDialog.FileName = choice.FileName;
    OpenDialog.DefaultExt.clear();
    OpenDialog.Title = choice.Title;
    OpenDialog.Options = ofHideReadOnly | ofEnableSizing;
    // On cancel both the path and the registry stay as they were.
    if (!OpenDialog.Execute()) return;
    path = OpenDialog.FileName;
    TRegistry reg;
    // The path is kept in memory even when the settings key cannot be opened, so it still works
    // until the program ends.
    if (reg.OpenKey(SettingsKey, true)) reg.WriteString(choice.ValueName, path);
}

void TMainForm::SetpathtoKASHelp1Click()
{
    ChooseHelpPath({ProgramFolder, "Windows Help files (*.hlp)|*.hlp", "kas.hlp", "Select KAS help file", "KASHelpPath"},
                   KASHelpPath);
}

void TMainForm::SetpathtoKASHelpHTML1Click()
{
    const AnsiString gameHelp = GameFolder + "/kas_help";
    // The dialog starts in the game's kas_help folder when it exists, otherwise in the program
    // folder.
    const bool gameHelpThere = !BelowUnknownGameFolder(gameHelp, GameFolder) && PathExists(gameHelp);
    ChooseHelpPath({gameHelpThere ? gameHelp : ProgramFolder, "HTML or HTM files |*.html;*.htm", "index.htm",
                    "Select HTML KAS help file", "KASHelpHTMLPath"},
                   KASHelpHTMLPath);
}

void TMainForm::SetpathtoQuillethelp1Click()
{
    ChooseHelpPath({ProgramFolder, "Windows HTML Help files (*.hlp)|*.hlp", "quill.hlp", "Select Quillet help file",
                    "QUILHelpPath"},
                   QUILHelpPath);
}

// ---------------------------------------------------------------------------------------------
// Undo, redo, delete

void TMainForm::Undo_Action1Update()
{
    TForm_Editor *w = ActiveEditor();
    // In text view Undo is always enabled. In table view it is enabled only while the cell editor
    // has something to undo.
    Undo_Action1->SetEnabled(w && (w->StringGridPanel->isHidden() || w->Memo2->CanUndo()));
}

void TMainForm::Undo_Action1Execute()
{
    TForm_Editor *w = ActiveEditor();
    if (!w) return;
    // In table view, undo goes to the cell editor and not to the hidden text pane.
    if (!w->StringGridPanel->isHidden()) {
        w->UndoInCellEditor(false);
        return;
    }
    w->Memo1->Undo();
    // With every step undone the text is the file's again, unless it was changed before the first.
    if (!w->Memo1->CanUndo() && !w->ChangedBeyondUndo()) {
        w->SetModified(false);
        w->SetModifiedHint("");
    }
}

void TMainForm::Redo_Action1Update()
{
    TForm_Editor *w = ActiveEditor();
    // As Undo, and also while the cell editor has an undone step to bring back: its undo starts
    // empty at each cell shown.
    Redo_Action1->SetEnabled(w && (w->StringGridPanel->isHidden() || w->Memo2->CanUndo() || w->Memo2->CanRedo()));
}

void TMainForm::Redo_Action1Execute()
{
    TForm_Editor *w = ActiveEditor();
    if (!w) return;
    // The cell editor keeps a list of steps too, so redo is its redo.
    if (w->StringGridPanel->isHidden())
        w->Memo1->Redo();
    else
        w->UndoInCellEditor(true);
}

void TMainForm::EditDelete1Update()
{
    TForm_Editor *w = ActiveEditor();
    // Delete needs a selection in the visible text pane.
    EditDelete1->SetEnabled(w && !w->Memo1->isHidden() && w->Memo1->SelAvail());
}

void TMainForm::EditDelete1Execute()
{
    TForm_Editor *w = ActiveEditor();
    // The selection is replaced by empty text, which the pane records like any other edit.
    if (w && w->Memo1->SelAvail()) w->Memo1->SetSelText("");
}

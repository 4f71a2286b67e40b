// Context completion and the fast-insert popup: the main window's handlers of the two popups.
#include "common/Utils.h"
#include "platform/Application.h"
#include "platform/FieldText.h"
#include "platform/StatusBar.h"
#include "script/CompletionKeyLines.h"
#include "script/CompletionTable.h"
#include "script/FastInsertList.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynCompletionProposal.h"

// Routes the popup callbacks to the main form's handlers. SynCompletionProposal2 is the context
// completion popup and SynCompletionProposal1 is the fast-insert popup; the fast-insert action is
// enabled here.
void TMainForm::ConnectCompletion()
{
    TSynCompletionProposal *context = SynCompletionProposal2;
    context->OnExecute = [this](TSynCompletionType kind, TSynCompletionProposal *sender, AnsiString &input, int &x,
                                int &y, bool &canExecute) {
        SynCompletionProposal2Execute(kind, sender, input, x, y, canExecute);
    };
    context->OnChange = [this](TSynCompletionProposal *sender, int index) { SynCompletionProposal2Change(sender, index); };
    context->OnCancelled = [this](TSynCompletionProposal *sender) { SynCompletionProposal2Cancelled(sender); };
    context->OnAfterCodeCompletion = [this](TSynCompletionProposal *sender, const AnsiString &value,
                                            Qt::KeyboardModifiers shift, int index, char endToken) {
        SynCompletionProposal2AfterCodeCompletion(sender, value, shift, index, endToken);
    };
    SynCompletionProposal1->OnCodeCompletion = [this](TSynCompletionProposal *sender, AnsiString &value,
                                                      Qt::KeyboardModifiers shift) {
        SynCompletionProposal1CodeCompletion(sender, value, shift);
    };
    FIL_Action1->OnExecute = [this] { FIL_Action1Execute(); };
    FIL_Action1->SetEnabled(true);
}

// The index is held as a shared pointer to const. Context completion offers nothing while it is
// null or empty.
void TMainForm::BuildSclIndex() { SclIndex = std::make_shared<const TSclIndex>(*SclTable); }

// ---------------------------------------------------------------------------------------------
// Context completion

void TMainForm::SynCompletionProposal2Execute(TSynCompletionType, TSynCompletionProposal *, AnsiString &, int &,
                                              int &, bool &CanExecute)
{
    TSynCompletionProposal *popup = SynCompletionProposal2;
    // Title and lists are cleared on every call, so a popup that finds nothing never shows the
    // items of the last one.
    popup->Title.clear();
    popup->ClearList();
    TSynMemo *memo = popup->Editor;
    TCompletionLists lists;
    if (memo && SclIndex && !SclIndex->Empty()) {
        const TSynMemoScriptLines lines(memo);
        // The record key is chosen from the caret's column and line, and the lists are built from
        // that key.
        BuildCompletionLists(*SclIndex, ChooseRecordKey(lines, memo->CaretX(), memo->CaretY(), *SclIndex), lists);
    }
    popup->Title = lists.Title;
    popup->ItemList.Assign(lists.Items);
    popup->InsertList.Assign(lists.Inserts);
    // With no items or no inserts, the popup is cancelled through CanExecute and the status text
    // is cleared.
    if (popup->ItemList.Count() == 0 || popup->InsertList.Count() == 0) {
        CanExecute = false;
        StatusBar1->Panels[0].SetText("");
        return;
    }
    StatusBar1->Panels[0].SetText(CompletionStatusText(popup->ItemList[0]));
}

void TMainForm::SynCompletionProposal2Change(TSynCompletionProposal *Sender, int AIndex)
{
    // An index outside the item list leaves the status text as it is.
    if (AIndex < 0 || AIndex >= Sender->ItemList.Count()) return;
    StatusBar1->Panels[0].SetText(CompletionStatusText(Sender->ItemList[AIndex]));
}

// Cancelling and completing both clear the status text set while the popup was open.
void TMainForm::SynCompletionProposal2Cancelled(TSynCompletionProposal *) { StatusBar1->Panels[0].SetText(""); }

void TMainForm::SynCompletionProposal2AfterCodeCompletion(TSynCompletionProposal *, const AnsiString &,
                                                          Qt::KeyboardModifiers, int, char)
{
    StatusBar1->Panels[0].SetText("");
}

// ---------------------------------------------------------------------------------------------
// Fast-insert popup

void TMainForm::SynCompletionProposal1CodeCompletion(TSynCompletionProposal *Sender, AnsiString &Value,
                                                     Qt::KeyboardModifiers)
{
    TForm_Editor *window = ActiveEditor();
    if (!window) return;
    TSynMemo *memo = window->Memo1;
    TTextMacroContext context;
    context.CaretLine = memo->CaretY();
    // The file name is worked out only when the chosen text contains the file name macro.
    if (Value.find(FileNameMacro) != AnsiString::npos) {
        // The name goes into the script in the documents' code; a name they cannot hold inserts
        // nothing: the word typed stays as it is.
        const std::optional<AnsiString> name = DocumentTextOfPath(ExtractFileName(window->Caption()), memo);
        if (!name) {
            // Giving back the popup's current string leaves the typed word unchanged.
            Value = Sender->CurrentString();
            return;
        }
        context.FileName = *name;
    }
    // The other macro values are filled every time, whether or not the text uses them.
    context.ProgramVersion = GetFileVersionText(ParamStr(0));
    context.RightEdge = FEditorSettings.EditorRightEdge;
    context.Date = SystemShortDate();
    context.Time = SystemLongTime();
    Value = ExpandTextMacros(Value, context);

    // CaretY counts from 1, so this is the caret's 0-based line. A space is appended to it when
    // that line exists.
    const int line = memo->CaretY() - 1;
    if (line < memo->Lines.Count()) memo->Lines.SetString(line, memo->Lines.Strings(line) + " ");
}

// Search and replace in text panes and tables.
#include "editing/ConfirmReplaceDlg.h"
#include "editing/FindDlg.h"
#include "editing/ReplaceDlg.h"
#include "editing/TextSearch.h"
#include "platform/Dialogs.h"
#include "platform/GuardedConnect.h"
#include "platform/TRegistry.h"
#include "platform/TStringGrid.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QCheckBox>

namespace {

bool TableShown(const TForm_Editor *window) { return !window->StringGridPanel->isHidden(); }
bool TextShown(const TForm_Editor *window) { return !window->Memo1->isHidden(); }

void ShowNotFound(const TForm_Editor *window, const AnsiString &text, bool forReplace)
{
    MessageBox(ApplicationWindow(), NotFoundMessage(PathInMessage(window->Caption()), text, forReplace), "Quillet",
               MB_OK | MB_ICONINFORMATION);
}

// After a search without a hit nothing stays selected: the caret stays at the end of the old
// selection going forward, at its start going backward.
void CollapseSelection(TSynMemo *pane, bool backward)
{
    const TBufferCoord at = backward ? pane->BlockBegin() : pane->BlockEnd();
    pane->SetBlockBegin(at);
    pane->SetCaretXY(at);
}

TSynSearchOptions SearchOptions(bool backward, bool caseSensitive, bool fromCaret, bool selectedOnly, bool wholeWords)
{
    TSynSearchOptions options = 0;
    if (backward) options |= ssoBackwards;
    if (caseSensitive) options |= ssoMatchCase;
    if (!fromCaret) options |= ssoEntireScope;
    if (selectedOnly) options |= ssoSelectedOnly;
    if (wholeWords) options |= ssoWholeWord;
    return options;
}

// Row first, then the column.
void MoveCurrentCell(TStringGrid *grid, int col, int row)
{
    grid->SetRow(row);
    grid->SetCol(col);
}

TableShape ShapeOf(const TStringGrid *grid)
{
    return {grid->ColCount(), grid->RowCount(), grid->FixedCols(), grid->FixedRows()};
}

} // namespace

void TMainForm::ConnectSearchActions()
{
    SearhAction1->OnExecute = [this] { SearhAction1Execute(); };
    SearhAction1->OnUpdate = [this] { SearhAction1->SetEnabled(ActiveEditor() != nullptr); };
    FindNextAction1->OnExecute = [this] { FindNextAction1Execute(); };
    FindNextAction1->OnUpdate = [this] { FindNextAction1->SetEnabled(ActiveEditor() && !FSearchState.SearchText.empty()); };
    FindPreviousAction1->OnExecute = [this] { FindPreviousAction1Execute(); };
    FindPreviousAction1->OnUpdate = [this] {
        FindPreviousAction1->SetEnabled(ActiveEditor() && !FSearchState.SearchText.empty());
    };
    ReplaceAction1->OnExecute = [this] { ReplaceAction1Execute(); };
    ReplaceAction1->OnUpdate = [this] {
        const TForm_Editor *window = ActiveEditor();
        ReplaceAction1->SetEnabled(window && TextShown(window) && !TableShown(window));
    };
}

void TMainForm::SearhAction1Execute()
{
    TTextSearchDialog dialog(this, FSearchState);
    TForm_Editor *window = ActiveEditor();
    if (!window) return;
    if (TableShown(window))
        dialog.PrepareForTable();
    else {
        window->Normal1Click();
        dialog.cbSearchSelectedOnly->setChecked(false);
    }
    if (ShowModal(&dialog) != mrOk) return;
    StoreSearchHistories();
    FindNextInActiveDocument();
}

void TMainForm::FindNextAction1Execute() { FindAgain(false); }
void TMainForm::FindPreviousAction1Execute() { FindAgain(true); }

void TMainForm::FindAgain(bool backward)
{
    TForm_Editor *window = ActiveEditor();
    if (!window) return;
    FSearchState.SearchBackwards = backward;
    FSearchState.SearchFromCaret = true;
    if (TableShown(window)) {
        // The scan starts at the current cell: one step on, so that the last hit is not found again.
        TStringGrid *grid = window->StringGrid1;
        grid->setFocus();
        int col = grid->Col(), row = grid->Row();
        StepCell(col, row, ShapeOf(grid), backward);
        MoveCurrentCell(grid, col, row);
        window->ShowCellInEditor(grid->Col(), grid->Row());
    } else
        window->Normal1Click();
    FindNextInActiveDocument();
}

void TMainForm::FindNextInActiveDocument()
{
    TForm_Editor *window = ActiveEditor();
    if (!window) return;
    TSearchState &s = FSearchState;
    if (s.SearchText.empty()) {
        ShowNotFound(window, "", false);
        return;
    }
    PutOnTopOfSearchHistory(s.SearchTextHistory, s.SearchText);
    if (TextShown(window)) {
        const TSynSearchOptions options =
            SearchOptions(s.SearchBackwards, s.SearchCaseSensitive, s.SearchFromCaret, s.SearchSelectedOnly, s.SearchWholeWords);
        if (window->Memo1->SearchReplace(s.SearchText, s.ReplaceText, options) == 0) {
            ShowNotFound(window, s.SearchText, false);
            CollapseSelection(window->Memo1, s.SearchBackwards);
        }
    } else if (TableShown(window))
        FindInTableDocument(window);
}

void TMainForm::FindInTableDocument(TForm_Editor *window)
{
    const TSearchState &s = FSearchState;
    TStringGrid *grid = window->StringGrid1;
    const TableShape shape = ShapeOf(grid);
    int col = s.SearchBackwards ? shape.ColCount - 1 : 0;
    int row = s.SearchBackwards ? shape.RowCount - 1 : 0;
    if (s.SearchFromCaret) {
        col = grid->Col();
        row = grid->Row();
    }
    const auto hit = FindInTable({grid->CellsRowMajor(), shape}, col, row, s.SearchBackwards, s.SearchText, s.SearchCaseSensitive);
    if (!hit) {
        ShowNotFound(window, s.SearchText, false);
        return;
    }
    MoveCurrentCell(grid, hit->Col, hit->Row);
    // A cell the grid refuses to make current is not shown: the cell editor writes into the
    // current cell.
    if (grid->Col() != hit->Col || grid->Row() != hit->Row) return;
    window->ShowCellInEditor(hit->Col, hit->Row);
    window->Memo2->SetSelStart(hit->Position - 1);
    window->Memo2->SetSelLength(int(s.SearchText.size()));
    window->Memo2->setFocus();
}

void TMainForm::ReplaceAction1Execute()
{
    TTextReplaceDialog dialog(this, FSearchState);
    TForm_Editor *window = ActiveEditor();
    if (!window || !TextShown(window)) return;
    window->Normal1Click();
    if (ShowModal(&dialog) != mrOk) return;
    StoreSearchHistories();
    ReplaceAllInActiveDocument();
}

void TMainForm::ReplaceAllInActiveDocument()
{
    TForm_Editor *window = ActiveEditor();
    if (!window) return;
    TSearchState &s = FSearchState;
    if (s.ReplaceSearchText.empty()) {
        ShowNotFound(window, "", true);
        return;
    }
    PutOnTopOfSearchHistory(s.ReplaceSearchTextHistory, s.ReplaceSearchText);
    if (!TextShown(window)) return;   // tables are searched, never replaced
    const TSynSearchOptions options =
        ssoPrompt | ssoReplace | ssoReplaceAll |
        SearchOptions(s.ReplaceBackwards, s.ReplaceCaseSensitive, s.ReplaceFromCaret, s.ReplaceSelectedOnly, s.ReplaceWholeWords);
    // Not found means no hit at all: hits that were only skipped (answered No, or already equal
    // to the replacement) were found.
    int hits = 0;
    window->Memo1->SearchReplace(s.ReplaceSearchText, s.ReplaceText, options, &hits);
    if (hits == 0) {
        ShowNotFound(window, s.ReplaceSearchText, false);
        CollapseSelection(window->Memo1, s.ReplaceBackwards);
    }
}

void TMainForm::PutOnTopOfSearchHistory(AnsiString &history, const AnsiString &text)
{
    const AnsiString updated = PutOnTopOfHistory(history, text);
    if (updated == history) return;
    history = updated;
    StoreSearchHistories();
}

// Written through at once, so that a crash loses none of them. A settings file that cannot be
// written is reported but does not stop the search; shut-down writes the histories again.
void TMainForm::StoreSearchHistories()
{
    try {
        TRegistry reg;
        if (!reg.OpenKey(SettingsKey, true)) return;
        reg.BeginUpdate();
        WriteSearchHistories(reg, FSearchState);
        reg.EndUpdate();
    } catch (const std::exception &e) {
        ShowHandlerException(e, "Search", "TMainForm::StoreSearchHistories");
    }
}

// The text pane asks here before each replacement of a prompted replace.
void TForm_Editor::ConnectReplaceQuestion()
{
    GuardedConnect(Memo1, &TSynMemo::OnReplaceText, &TextPaneContext,
            [this](const AnsiString &found, const AnsiString &replacement, int line, int column, TSynReplaceAction &action) {
                Memo1ReplaceText(found, replacement, line, column, action);
            });
}

// The confirmation of one hit of a prompted replace, asked beside the hit.
void TForm_Editor::Memo1ReplaceText(const AnsiString &found, const AnsiString &replacement, int line, int column,
                                    TSynReplaceAction &action)
{
    if (found == replacement) {
        action = raSkip;
        return;
    }
    Memo1->ensureCursorVisible();   // the user sees the hit, and it has a place on the screen
    const QPoint hit = Memo1->mapToGlobal(Memo1->RowColumnToPixels({column, line}));
    const QRect area(widget()->mapToGlobal(QPoint(0, 0)), widget()->size());
    TConfirmReplaceDialog dialog(Main);
    dialog.PlaceNearText(area, hit.x(), hit.y(), hit.y() + Memo1->LineHeight(), found);
    switch (ShowModal(&dialog)) {
    case TConfirmReplaceDialog::ResultReplace: action = raReplace; break;
    case TConfirmReplaceDialog::ResultSkip: action = raSkip; break;
    case TConfirmReplaceDialog::ResultReplaceAll: action = raReplaceAll; break;
    default: action = raCancel; break;
    }
}

/*
 * A replace dialog built on the search dialog. The constructor adds a "Replace with" history box
 * as the second row of the text grid. FormCreate loads the Replace* half of the shared
 * TSearchState into the inherited controls and the new box. btnOKClick checks both texts before it
 * writes any of them, their histories or the option flags back to that state, then accepts.
 */
#include "editing/ReplaceDlg.h"

#include "editing/TextSearch.h"
#include "platform/FieldText.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

TTextReplaceDialog::TTextReplaceDialog(TMainForm *owner, TSearchState &state)
    : TTextSearchDialog(owner, state, "Replace Text")
{
    setObjectName(metaObject()->className());
    Label2 = new QLabel("Replace with:");
    Label2->setObjectName("Label2");
    cbReplaceText = NewHistoryBox("cbReplaceText");
    Label2->setBuddy(cbReplaceText);
    TextRows->addWidget(Label2, 1, 0);
    TextRows->addWidget(cbReplaceText, 1, 1);
    // Made after the other controls, the replacement would come last in the Tab order; it
    // follows the search text, as it does on screen.
    setTabOrder(cbSearchText, cbReplaceText);
    FormCreate();
}

void TTextReplaceDialog::FormCreate()
{
    // Direction index 1 means backwards, both here and when btnOKClick reads it back.
    SetDirectionIndex(State.ReplaceBackwards ? 1 : 0);
    cbSearchCaseSensitive->setChecked(State.ReplaceCaseSensitive);
    cbSearchFromCaret->setChecked(State.ReplaceFromCaret);
    cbSearchWholeWords->setChecked(State.ReplaceWholeWords);
    SetComboItems(cbSearchText, HistoryEntries(State.ReplaceSearchTextHistory));
    cbSearchText->setEditText(ToQ(State.ReplaceSearchText));
    SetComboItems(cbReplaceText, HistoryEntries(State.ReplaceTextHistory));
    cbReplaceText->setEditText(ToQ(State.ReplaceText));
    const TForm_Editor *window = Owner->ActiveEditor();
    // "Selected only" is not taken from the state: it is preset only when the active editor has a
    // selection.
    cbSearchSelectedOnly->setChecked(window && window->Memo1->SelAvail());
    cbSearchTextChange();
}

void TTextReplaceDialog::btnOKClick()
{
    // Nothing is taken unless both texts can go into the document.
    const std::optional<AnsiString> searchText = DocumentTextOf(cbSearchText, SearchForName);
    if (!searchText) return;
    const std::optional<AnsiString> replaceText = DocumentTextOf(cbReplaceText, "Replace with");
    if (!replaceText) return;
    // Each history string is computed from its box and its accepted text before the state is
    // touched, so a check that fails above leaves the state unchanged.
    const AnsiString searchHistory = TakeComboText(cbSearchText, *searchText);
    const AnsiString replaceHistory = TakeComboText(cbReplaceText, *replaceText);
    State.ReplaceBackwards = DirectionIndex() == 1;
    State.ReplaceCaseSensitive = cbSearchCaseSensitive->isChecked();
    State.ReplaceFromCaret = cbSearchFromCaret->isChecked();
    State.ReplaceSelectedOnly = cbSearchSelectedOnly->isChecked();
    State.ReplaceSearchText = *searchText;
    State.ReplaceSearchTextHistory = searchHistory;
    State.ReplaceText = *replaceText;
    State.ReplaceTextHistory = replaceHistory;
    State.ReplaceWholeWords = cbSearchWholeWords->isChecked();
    accept();
}

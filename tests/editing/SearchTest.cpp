// Find, find next and previous, replace with confirmation, and table search, in real windows.
#include "editing/ConfirmReplaceDlg.h"
#include "editing/FindDlg.h"
#include "editing/ReplaceDlg.h"
#include "editing/TextSearch.h"
#include "platform/TRegistry.h"
#include "platform/TStringGrid.h"
#include "shell/DocumentTestSupport.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"
#include "AccessibleEvents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <deque>

namespace {

// The hits asserted below follow this fixture's text: "// JOTE test", "VR_A=1", "set vr 2", "VR
// VR", "Vr end", so VR in any case sits at (1,2), (5,3), (1,4), (4,4) and (1,5).
const AnsiString VrScript = QUILLET_FIXTURES "/search/vr.kas";

struct SearchChoice
{
    // The defaults are a forward, case-insensitive, non-whole-word search for "VR" from the caret;
    // Find({}) uses them as they are, and Find({"nowhere"}) changes only the text.
    AnsiString Text = "VR";
    bool Backward = false;
    bool CaseSensitive = false;
    bool FromCaret = true;
    bool WholeWords = false;
};

class SearchTest : public DocumentTest
{
protected:
    TForm_Editor *OpenVrScript(const AnsiString &name = "vr.kas")
    {
        // Different names let one test open several windows over the same fixture bytes.
        return OpenFile(name, ReadFileBytes(VrScript), "KAS_Document");
    }

    // Runs an action as the user does: its state brought up to date, then run when enabled.
    bool Run(TAction *action)
    {
        // Actions update their Enabled state only when asked, so the update runs first to match
        // what the user would see; the result is whatever Execute returns.
        Form->ActionList1->UpdateActions();
        return action->Execute();
    }

    // Answers the search (or replace) dialog with the choice and OK.
    static int AnswerSearch(QDialog *dialog, const SearchChoice &choice, const AnsiString &replacement = "")
    {
        auto *search = qobject_cast<TTextSearchDialog *>(dialog);
        // Any dialog that is not a search dialog is cancelled.
        if (!search) return mrCancel;
        search->cbSearchText->setEditText(ToQ(choice.Text));
        // Direction index 1 means backward and 0 means forward, matching the dialog's
        // DirectionIndex.
        search->SetDirectionIndex(choice.Backward ? 1 : 0);
        search->cbSearchCaseSensitive->setChecked(choice.CaseSensitive);
        search->cbSearchFromCaret->setChecked(choice.FromCaret);
        search->cbSearchWholeWords->setChecked(choice.WholeWords);
        // Only the replace dialog has the replacement field, so a plain search dialog ignores the
        // replacement.
        if (auto *replace = qobject_cast<TTextReplaceDialog *>(dialog))
            replace->cbReplaceText->setEditText(ToQ(replacement));
        // Clicking OK runs the dialog's own accept, which stores the choice in the search state;
        // the dialog's result decides whether the caller sees mrOk.
        search->btnOK->click();
        return search->result() == QDialog::Accepted ? mrOk : mrCancel;
    }

    void Find(const SearchChoice &choice)
    {
        ModalRecorder dialogs([&](QDialog *d) { return AnswerSearch(d, choice); });
        ASSERT_TRUE(Run(Form->SearhAction1));
        // A find must open exactly one dialog, the search dialog, and no confirmation.
        ASSERT_EQ(dialogs.ClassNames, (std::vector<AnsiString>{"TTextSearchDialog"}));
    }

    // Replaces through the dialog; every question is answered from the queue (Cancel when empty).
    std::vector<AnsiString> Replace(const SearchChoice &choice, const AnsiString &replacement, std::deque<int> answers)
    {
        std::vector<AnsiString> questions;
        ModalRecorder dialogs([&](QDialog *d) {
            if (auto *confirm = qobject_cast<TConfirmReplaceDialog *>(d)) {
                // Each confirmation records its question before it is answered, so tests can check
                // which hits were asked about and in what order.
                questions.push_back(FromQ(confirm->lblConfirmation->text()));
                // The queue is a by-value copy and is used up answer by answer; once it is empty,
                // every further question is cancelled, which ends the replace.
                if (answers.empty()) return int(mrCancel);
                const int answer = answers.front();
                answers.pop_front();
                return answer;
            }
            return AnswerSearch(d, choice, replacement);
        });
        EXPECT_TRUE(Run(Form->ReplaceAction1));
        return questions;
    }

    // The hit is the start of the selection block, which a successful search selects.
    static TBufferCoord Hit(TForm_Editor *w) { return w->Memo1->BlockBegin(); }

    std::vector<AnsiString> MessageTexts() const
    {
        std::vector<AnsiString> texts;
        for (const auto &call : Boxes->Calls) texts.push_back(call.Text);
        return texts;
    }

    static AnsiString NotFound(TForm_Editor *w, const AnsiString &text, const char *end = ".")
    {
        // For example, a missed "VR" in "vr.kas" reads "Document: \"vr.kas\".\r\nText \"VR\" not
        // found." (the caption being the document's name); replace all passes "!" instead of the
        // full stop.
        return "Document: \"" + w->Caption() + "\".\r\nText \"" + text + "\" not found" + end;
    }
};

} // namespace

TEST_F(SearchTest, FindForwardWalksTheHitsAndReportsTheEndWithoutWrapping)
{
    TForm_Editor *w = OpenVrScript();
    Find({});
    EXPECT_EQ(Hit(w), (TBufferCoord{1, 2}));
    EXPECT_EQ(w->Memo1->SelText(), "VR");
    // Case-insensitive, so the lower-case "vr" at (5,3) and "Vr" at (1,5) are hits too.
    const std::vector<TBufferCoord> next = {{5, 3}, {1, 4}, {4, 4}, {1, 5}};
    for (const TBufferCoord &expected : next) {
        ASSERT_TRUE(Run(Form->FindNextAction1));
        EXPECT_EQ(Hit(w), expected);
        EXPECT_EQ(w->Memo1->SelLength(), 2);
    }
    EXPECT_TRUE(Boxes->Calls.empty());
    // The sixth search has nothing left after (1,5) and reports not found instead of wrapping to
    // (1,2).
    ASSERT_TRUE(Run(Form->FindNextAction1));
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    EXPECT_EQ(Boxes->Calls[0].Text, NotFound(w, "VR"));
    EXPECT_EQ(Boxes->Calls[0].Caption, "Quillet");
    EXPECT_EQ(Boxes->Calls[0].Flags, unsigned(MB_OK | MB_ICONINFORMATION));
    // The selection collapses at the end of the last hit; the next search does not wrap either.
    EXPECT_FALSE(w->Memo1->SelAvail());
    // (3,5) is the end of the last hit "Vr", two characters from column 1.
    EXPECT_EQ(w->Memo1->CaretXY(), (TBufferCoord{3, 5}));
    // A second search from there again finds nothing and leaves the caret where it was.
    ASSERT_TRUE(Run(Form->FindNextAction1));
    EXPECT_EQ(Boxes->Calls.size(), 2u);
    EXPECT_EQ(w->Memo1->CaretXY(), (TBufferCoord{3, 5}));
}

// The not-found notice names the document as its path shows: "dé" as the file system spells it
// is the two characters "d" and "é" of the box.
TEST_F(SearchTest, NotFoundNamesTheDocumentAsItsPathShows)
{
    ASSERT_TRUE(QDir().mkpath(ToQPath(Root + "/d\xC3\xA9")));
    OpenVrScript("d\xC3\xA9/vr.kas");
    Find({"nowhere"});
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    EXPECT_EQ(Boxes->Calls[0].Text, "Document: \"" + Root + "/d\xE9/vr.kas\".\r\nText \"nowhere\" not found.");
}

TEST_F(SearchTest, FindPreviousWalksBackToTheFirstHit)
{
    TForm_Editor *w = OpenVrScript();
    Find({});
    // (7,5) lies after "Vr end", so every hit is behind the caret.
    w->Memo1->SetCaretXY({7, 5});
    const std::vector<TBufferCoord> previous = {{1, 5}, {4, 4}, {1, 4}, {5, 3}, {1, 2}};
    for (const TBufferCoord &expected : previous) {
        ASSERT_TRUE(Run(Form->FindPreviousAction1));
        EXPECT_EQ(Hit(w), expected);
        EXPECT_EQ(w->Memo1->CaretXY(), expected);   // a backward hit leaves the caret at its start
    }
    // Find previous turns the stored direction to backward.
    EXPECT_TRUE(Form->SearchState().SearchBackwards);
    ASSERT_TRUE(Run(Form->FindPreviousAction1));
    EXPECT_EQ(MessageTexts(), (std::vector<AnsiString>{NotFound(w, "VR")}));
    EXPECT_FALSE(w->Memo1->SelAvail());
    // After the failed backward search, the caret sits at the start of the first hit.
    EXPECT_EQ(w->Memo1->CaretXY(), (TBufferCoord{1, 2}));
    // Find next turns forward again.
    ASSERT_TRUE(Run(Form->FindNextAction1));
    // A forward search starts at the caret (1,2), so the hit that starts there is found again.
    EXPECT_EQ(Hit(w), (TBufferCoord{1, 2}));
    EXPECT_FALSE(Form->SearchState().SearchBackwards);
}

TEST_F(SearchTest, FindOptionsChooseTheHits)
{
    struct Case
    {
        const char *Name;
        SearchChoice Choice;
        std::vector<TBufferCoord> Hits;
    };
    SearchChoice matchCase;
    matchCase.CaseSensitive = true;
    matchCase.FromCaret = false;
    SearchChoice wholeWords;
    wholeWords.WholeWords = true;
    wholeWords.FromCaret = false;
    SearchChoice backward;
    backward.Backward = true;
    backward.FromCaret = false;
    SearchChoice fromStart;
    fromStart.FromCaret = false;
    const Case cases[] = {
        {"match case", matchCase, {{1, 2}, {1, 4}, {4, 4}}},
        {"whole words", wholeWords, {{5, 3}, {1, 4}, {4, 4}, {1, 5}}},
        {"backward over the whole text", backward, {{1, 5}, {4, 4}}},
        {"from the start, not the caret", fromStart, {{1, 2}, {5, 3}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case opens a fresh window under a new name, so no case inherits the caret or
        // selection of the one before it.
        TForm_Editor *w = OpenVrScript("vr" + std::to_string(++n) + ".kas");
        // (1,4) is the caret only the from-caret case uses; the others ignore it.
        w->Memo1->SetCaretXY({1, 4});
        Boxes->Calls.clear();
        Find(c.Choice);
        std::vector<TBufferCoord> hits{Hit(w)};
        // Only as many hits as the case lists are collected, so the backward case stops after two.
        while (hits.size() < c.Hits.size()) {
            ASSERT_TRUE(Run(c.Choice.Backward ? Form->FindPreviousAction1 : Form->FindNextAction1));
            hits.push_back(Hit(w));
        }
        EXPECT_EQ(hits, c.Hits);
        EXPECT_TRUE(Boxes->Calls.empty());
    }
    // Match case from the caret finds nothing after the last upper-case hit.
    TForm_Editor *w = OpenVrScript();
    // (6,4) is the end of "VR VR". The only text after it is "Vr end", which does not match case.
    w->Memo1->SetCaretXY({6, 4});
    Boxes->Calls.clear();
    matchCase.FromCaret = true;
    Find(matchCase);
    EXPECT_EQ(MessageTexts(), (std::vector<AnsiString>{NotFound(w, "VR")}));
}

TEST_F(SearchTest, EmptySearchTextShowsOneMessageAndFindNextStaysDisabled)
{
    TForm_Editor *w = OpenVrScript();
    Form->ActionList1->UpdateActions();
    EXPECT_TRUE(Form->SearhAction1->Enabled());
    // No search text has been set yet, so find next and find previous stay disabled.
    EXPECT_FALSE(Form->FindNextAction1->Enabled());
    EXPECT_FALSE(Form->FindPreviousAction1->Enabled());
    const AnsiString before = w->Memo1->Text();
    // A direct call skips the action's Enabled check and reports not found for the empty text.
    Form->FindNextInActiveDocument();
    EXPECT_EQ(MessageTexts(), (std::vector<AnsiString>{NotFound(w, "")}));
    Boxes->Calls.clear();
    Form->ReplaceAllInActiveDocument();
    // Replace all ends its not-found notice with "!" rather than a full stop.
    EXPECT_EQ(MessageTexts(), (std::vector<AnsiString>{NotFound(w, "", "!")}));
    EXPECT_EQ(w->Memo1->Text(), before);
    // An empty search text is never put into the history.
    EXPECT_TRUE(Form->SearchState().SearchTextHistory.empty());

    // The dialog's OK stays disabled without a text.
    TTextSearchDialog dialog(Form, Form->SearchState());
    dialog.cbSearchText->setEditText("");
    // OK is enabled only while the search text is not empty.
    EXPECT_FALSE(dialog.btnOK->isEnabled());
    dialog.cbSearchText->setEditText("x");
    EXPECT_TRUE(dialog.btnOK->isEnabled());
}

TEST_F(SearchTest, NoDocumentWindowMeansNothingHappens)
{
    Form->SearchState().SearchText = "VR";
    Form->ActionList1->UpdateActions();
    EXPECT_FALSE(Form->SearhAction1->Enabled());
    EXPECT_FALSE(Form->FindNextAction1->Enabled());
    EXPECT_FALSE(Form->ReplaceAction1->Enabled());
    Form->FindNextInActiveDocument();
    Form->ReplaceAllInActiveDocument();
    EXPECT_TRUE(Boxes->Calls.empty());
}

TEST_F(SearchTest, DialogShowsTheStateAndOkKeepsHistoriesInTheRegistry)
{
    OpenVrScript();
    Form->SearchState().SearchTextHistory = "old\r\nVR\r\n";
    Form->SearchState().SearchText = "old";
    Form->SearchState().SearchCaseSensitive = true;
    Form->SearchState().SearchBackwards = true;
    {
        TTextSearchDialog dialog(Form, Form->SearchState());
        EXPECT_EQ(dialog.windowTitle(), "Search Text");
        // One combo item per history entry.
        EXPECT_EQ(dialog.cbSearchText->count(), 2);
        EXPECT_EQ(dialog.cbSearchText->currentText(), "old");
        EXPECT_TRUE(dialog.cbSearchCaseSensitive->isChecked());
        EXPECT_TRUE(dialog.cbSearchFromCaret->isChecked());
        // The stored backward direction shows as index 1.
        EXPECT_EQ(dialog.DirectionIndex(), 1);
        // The selected-only option is hidden in the find dialog; the replace dialog below shows
        // it.
        EXPECT_FALSE(dialog.cbSearchSelectedOnly->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.cbSearchFromCaret->text(), "Search from caret");
    }
    SearchChoice choice;
    choice.Text = "vr";   // equals "VR" without letter case: that item goes, "vr" comes on top
    Find(choice);
    EXPECT_EQ(Form->SearchState().SearchText, "vr");
    // "VR" is dropped as equal to "vr" apart from letter case, and "vr" goes on top of "old".
    EXPECT_EQ(Form->SearchState().SearchTextHistory, "vr\r\nold\r\n");
    // AnswerSearch chose forward and case-insensitive, and OK stores both choices.
    EXPECT_FALSE(Form->SearchState().SearchBackwards);
    EXPECT_FALSE(Form->SearchState().SearchCaseSensitive);

    // A long history: the dialog keeps 20.
    AnsiString history;
    // 30 entries, "t0" to "t29", plus "vr" added on top; only 20 are kept.
    for (int i = 0; i < 30; ++i) history += "t" + std::to_string(i) + "\r\n";
    Form->SearchState().SearchTextHistory = history;
    Find(choice);
    EXPECT_EQ(HistoryEntries(Form->SearchState().SearchTextHistory).size(), 20u);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(SettingsKey));
    // OK also writes the history string to the settings, exactly as held in memory.
    EXPECT_EQ(reg.ReadString("SearchTextHistory"), Form->SearchState().SearchTextHistory);
}

// A history that the settings file cannot take is reported with the reason, and the search runs.
TEST_F(SearchTest, AHistoryTheSettingsFileCannotTakeIsReportedAndTheSearchGoesOn)
{
    TForm_Editor *w = OpenVrScript();
    {
        // As on a full disk: the settings file cannot grow.
        FileSizeLimit full(QFileInfo(ToQPath(SettingsFile)).size());
        // FileSizeLimit is scoped to this block, so the settings file cannot grow only while Find
        // runs.
        Find({});
    }
    // The failed save does not stop the search: the first hit is still selected.
    EXPECT_EQ(Hit(w), (TBufferCoord{1, 2}));
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    EXPECT_EQ(Boxes->Calls[0].Caption, "Quillet: Error!");
    EXPECT_NE(Boxes->Calls[0].Text.find(SettingsFile), AnsiString::npos) << Boxes->Calls[0].Text;
    // The error text names both the settings file and the function that failed.
    EXPECT_NE(Boxes->Calls[0].Text.find("TMainForm::StoreSearchHistories"), AnsiString::npos);
    EXPECT_EQ(Form->SearchState().SearchTextHistory, "VR\r\n");   // kept for the next try, at shut-down
}

TEST_F(SearchTest, ReplaceAsksForEachHitAndUndoesInOneStep)
{
    TForm_Editor *w = OpenVrScript();
    const AnsiString original = w->Memo1->Text();
    // Yes, No, then Yes to all: the rest without asking.
    const auto questions = Replace({}, "XY", {TConfirmReplaceDialog::ResultReplace, TConfirmReplaceDialog::ResultSkip,
                                              TConfirmReplaceDialog::ResultReplaceAll});
    EXPECT_EQ(questions, (std::vector<AnsiString>{"Replace this occurence of \"VR\"?", "Replace this occurence of \"vr\"?",
                                                  "Replace this occurence of \"VR\"?"}));
    EXPECT_EQ(w->Memo1->Text(), "// JOTE test\r\nXY_A=1\r\nset vr 2\r\nXY XY\r\nXY end\r\n");
    EXPECT_TRUE(Boxes->Calls.empty());
    EXPECT_EQ(Form->SearchState().ReplaceSearchTextHistory, "VR\r\n");
    EXPECT_EQ(Form->SearchState().ReplaceTextHistory, "XY\r\n");
    // The undo below returns the text to its saved state, which clears the modified flag.
    EXPECT_TRUE(w->IsModified());
    ASSERT_TRUE(Run(Form->Undo_Action1));   // one undo step takes the whole replace back
    EXPECT_EQ(w->Memo1->Text(), original);
    // The whole replace was one undo step, so nothing is left to undo.
    EXPECT_FALSE(w->Memo1->CanUndo());
    EXPECT_FALSE(w->IsModified());
}

TEST_F(SearchTest, ReplaceCancelKeepsWhatWasReplacedAndSkippingEverythingIsNoNotFound)
{
    TForm_Editor *w = OpenVrScript();
    SearchChoice matchCase;
    matchCase.CaseSensitive = true;
    matchCase.FromCaret = false;
    // Yes replaces the first upper-case "VR" at (1,2); Cancel then stops before "VR VR", and the
    // first replacement is kept.
    Replace(matchCase, "XY", {TConfirmReplaceDialog::ResultReplace, mrCancel});
    EXPECT_EQ(w->Memo1->Text(), "// JOTE test\r\nXY_A=1\r\nset vr 2\r\nVR VR\r\nVr end\r\n");
    EXPECT_TRUE(Boxes->Calls.empty());

    // Every hit answered No: the text was found, so no "not found" message.
    const auto questions = Replace(matchCase, "Q", {TConfirmReplaceDialog::ResultSkip, TConfirmReplaceDialog::ResultSkip});
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(w->Memo1->Text(), "// JOTE test\r\nXY_A=1\r\nset vr 2\r\nVR VR\r\nVr end\r\n");
    EXPECT_TRUE(Boxes->Calls.empty());

    // No hit at all: not found, with a full stop.
    Replace({"ZZ"}, "Q", {});
    EXPECT_EQ(MessageTexts(), (std::vector<AnsiString>{NotFound(w, "ZZ")}));
}

TEST_F(SearchTest, HitsEqualToTheReplacementAreSkippedWithoutAsking)
{
    TForm_Editor *w = OpenVrScript();
    SearchChoice lower;
    lower.Text = "vr";
    lower.FromCaret = false;
    // Only "vr" and "Vr" differ from "VR": two questions.
    const auto questions = Replace(lower, "VR", {TConfirmReplaceDialog::ResultReplace, TConfirmReplaceDialog::ResultReplace});
    EXPECT_EQ(questions, (std::vector<AnsiString>{"Replace this occurence of \"vr\"?", "Replace this occurence of \"Vr\"?"}));
    EXPECT_EQ(w->Memo1->Text(), "// JOTE test\r\nVR_A=1\r\nset VR 2\r\nVR VR\r\nVR end\r\n");
}

TEST_F(SearchTest, ReplacementHoldingTheSearchTextIsNotSearchedAgain)
{
    TForm_Editor *w = OpenVrScript();
    SearchChoice choice;
    choice.FromCaret = false;
    // Two Yes answers and one Yes to all cover the five hits. The search goes on after each
    // inserted "VRVR", so the "VR" inside it is never found again.
    Replace(choice, "VRVR", {TConfirmReplaceDialog::ResultReplace, TConfirmReplaceDialog::ResultReplace,
                             TConfirmReplaceDialog::ResultReplaceAll});
    EXPECT_EQ(w->Memo1->Text(), "// JOTE test\r\nVRVR_A=1\r\nset VRVR 2\r\nVRVR VRVR\r\nVRVR end\r\n");
    // Backward as well.
    w->Memo1->Undo();
    choice.Backward = true;
    // Backward and case-insensitive, the "vr" and "VR" inside each inserted "vrVR" would both
    // match; they are still not searched again.
    Replace(choice, "vrVR", {TConfirmReplaceDialog::ResultReplaceAll});
    EXPECT_EQ(w->Memo1->Text(), "// JOTE test\r\nvrVR_A=1\r\nset vrVR 2\r\nvrVR vrVR\r\nvrVR end\r\n");
}

// A replace all goes in without the component's notifications; a screen reader still follows
// the text, through the replace and its undo.
TEST_F(SearchTest, ReplaceAllIsToldToAScreenReader)
{
    TForm_Editor *w = OpenVrScript();
    // The memo's text contains the single byte é, so it is read as Latin-1 to compare with what
    // the screen reader was told.
    const auto latin1 = [w] { return QString::fromLatin1(w->Memo1->TextView().data(), qsizetype(w->Memo1->TextView().size())); };
    const QString before = latin1();
    AccessibleEventRecorder heard;
    SearchChoice choice;
    choice.FromCaret = false;
    Replace(choice, "\xE9#", {TConfirmReplaceDialog::ResultReplaceAll});
    ASSERT_EQ(w->Memo1->Text(), "// JOTE test\r\n\xE9#_A=1\r\nset \xE9# 2\r\n\xE9# \xE9#\r\n\xE9# end\r\n");
    // Replaying the recorded text-change events on the old text must give exactly the new text.
    EXPECT_EQ(heard.Applied(before), latin1());
    ASSERT_FALSE(heard.TextChanges().empty());
    // The first change event must come from the memo that holds the text.
    EXPECT_EQ(heard.TextChanges()[0].Object, w->Memo1);
    const QString after = latin1();
    heard.Clear();
    ASSERT_TRUE(Run(Form->Undo_Action1));
    ASSERT_EQ(latin1(), before);
    // The undo is reported as well: replaying its events on the replaced text gives back the
    // original.
    EXPECT_EQ(heard.Applied(after), before);
}

TEST_F(SearchTest, ReplaceDialogTakesTheSelectionAndTheReplaceState)
{
    TForm_Editor *w = OpenVrScript();
    Form->SearchState().ReplaceText = "old";
    Form->SearchState().ReplaceTextHistory = "old\r\nolder\r\n";
    {
        TTextReplaceDialog dialog(Form, Form->SearchState());
        EXPECT_EQ(dialog.windowTitle(), "Replace Text");
        EXPECT_FALSE(dialog.cbSearchSelectedOnly->isChecked());
        EXPECT_TRUE(dialog.cbSearchSelectedOnly->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.cbReplaceText->currentText(), "old");
        EXPECT_EQ(dialog.cbReplaceText->count(), 2);
        // The replace search text is still empty, so OK is disabled.
        EXPECT_FALSE(dialog.btnOK->isEnabled());   // no replace search text yet
    }
    // Inside the selection only: lines 3 and 4.
    w->Memo1->SetBlockBegin({1, 3});
    w->Memo1->SetBlockEnd({6, 4});
    {
        TTextReplaceDialog dialog(Form, Form->SearchState());
        // With a selection present, the dialog starts with selected-only checked.
        EXPECT_TRUE(dialog.cbSearchSelectedOnly->isChecked());
    }
    Replace({}, "Q", {TConfirmReplaceDialog::ResultReplaceAll});
    EXPECT_TRUE(Form->SearchState().ReplaceSelectedOnly);
    EXPECT_EQ(w->Memo1->Text(), "// JOTE test\r\nVR_A=1\r\nset Q 2\r\nQ Q\r\nVr end\r\n");
    // The new replacement goes on top of the existing history.
    EXPECT_EQ(Form->SearchState().ReplaceTextHistory, "Q\r\nold\r\nolder\r\n");
    // The search state is untouched by Replace.
    EXPECT_TRUE(Form->SearchState().SearchText.empty());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(SettingsKey));
    EXPECT_EQ(reg.ReadString("ReplaceTextHistory"), "Q\r\nold\r\nolder\r\n");
    // The replace search history holds "VR", the default choice's text.
    EXPECT_EQ(reg.ReadString("ReplaceSearchTextHistory"), "VR\r\n");
}

TEST_F(SearchTest, ConfirmDialogSitsBesideTheHit)
{
    TConfirmReplaceDialog dialog(Form);
    EXPECT_EQ(dialog.windowTitle(), "Confirm replace");
    EXPECT_EQ(dialog.btnReplace->text(), "&Yes");
    EXPECT_EQ(dialog.btnSkip->text(), "&No");
    EXPECT_EQ(dialog.btnCancel->text(), "&Cancel");
    EXPECT_EQ(dialog.btnReplaceAll->text(), "Yes to &all");
    EXPECT_TRUE(dialog.btnReplace->isDefault());
    EXPECT_EQ(dialog.width(), 350);
    // The area is 800 by 600, and the hit line spans y 500 to 516 starting at x 100.
    dialog.PlaceNearText(QRect(0, 0, 800, 600), 100, 500, 516, "abc");
    EXPECT_EQ(dialog.lblConfirmation->text(), "Replace this occurence of \"abc\"?");
    EXPECT_EQ(dialog.y(), 500 - dialog.height() - 4);   // a hit in the lower third: above the line
    EXPECT_EQ(dialog.x(), 100);
}

// ---------------------------------------------------------------------------------------------
// Tables

namespace {

// A KAO table of rows x 11 cells "r<row>c<col>", with the text in one cell.
AnsiString KaoTable(int rows, int textRow, int textCol, const AnsiString &text)
{
    AnsiString bytes;
    // The reserve is only a size estimate of about 80 bytes per row, to save regrowth for large
    // tables.
    bytes.reserve(size_t(rows) * 80);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 11; ++c) {
            // Cells are separated by tabs, with no tab after the last of the 11.
            if (c > 0) bytes += '\t';
            // For example, row 0 reads "r0c0\tr0c1…\tr0c10"; the chosen cell holds the text
            // instead, which may contain a raw line break.
            bytes += (r == textRow && c == textCol) ? text : "r" + std::to_string(r) + "c" + std::to_string(c);
        }
        // Each row ends with CR LF.
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

TEST_F(SearchTest, TableSearchFindsTheTextInTheHundredThousandthRow)
{
    // The needle sits in the last of 100000 rows, column 3, and contains a bare LF.
    TForm_Editor *w = OpenFile("big.kao", KaoTable(100000, 99999, 3, "xNeedle\ny"), "KAO_Document");
    ASSERT_EQ(w->StringGrid1->RowCount(), 100000);
    Form->ActionList1->UpdateActions();
    EXPECT_FALSE(Form->ReplaceAction1->Enabled());   // tables are never replaced
    SearchChoice choice;
    choice.Text = "needle\r\ny";                     // the in-cell line break matches CR LF
    choice.FromCaret = false;
    Find(choice);
    EXPECT_TRUE(Boxes->Calls.empty());
    // Row 99999 is the last row.
    EXPECT_EQ(w->StringGrid1->Row(), 99999);
    EXPECT_EQ(w->StringGrid1->Col(), 3);
    // The cell editor shows the cell's bare LF as CR LF.
    EXPECT_EQ(w->Memo2->Text(), "xNeedle\r\ny\r\n");
    // The hit starts after the leading "x" at offset 1 and matches the case-insensitive "needle".
    EXPECT_EQ(w->Memo2->SelStart(), 1);
    EXPECT_EQ(w->Memo2->SelText(), "Needle\r\ny");
    // Searching a table does not mark the document modified.
    EXPECT_FALSE(w->IsModified());

    // Find next moves one cell on and finds nothing more: no wrap-around.
    ASSERT_TRUE(Run(Form->FindNextAction1));
    EXPECT_EQ(MessageTexts(), (std::vector<AnsiString>{NotFound(w, "needle\r\ny")}));
    // After the miss, the current cell has moved one column on, to 4.
    EXPECT_EQ(w->StringGrid1->Col(), 4);
    // Find previous goes back to it.
    Boxes->Calls.clear();
    // Going backward from column 4 reaches the needle in column 3 again.
    ASSERT_TRUE(Run(Form->FindPreviousAction1));
    EXPECT_TRUE(Boxes->Calls.empty());
    EXPECT_EQ(w->StringGrid1->Row(), 99999);
    EXPECT_EQ(w->StringGrid1->Col(), 3);
}

TEST_F(SearchTest, TableSearchFoldsLetterCaseAndTheDialogFitsTables)
{
    TForm_Editor *w = OpenFile("t.kao", KaoTable(5, 3, 2, "xABCy"), "KAO_Document");
    {
        TTextSearchDialog dialog(Form, Form->SearchState());
        dialog.PrepareForTable();
        // For tables, whole words is both disabled and unchecked.
        EXPECT_FALSE(dialog.cbSearchWholeWords->isEnabled());
        EXPECT_FALSE(dialog.cbSearchWholeWords->isChecked());
        EXPECT_EQ(dialog.cbSearchFromCaret->text(), "Search from cell");
    }
    SearchChoice choice;
    choice.Text = "abc";
    // The state asks for whole words; the real dialog below must still open with it unchecked.
    Form->SearchState().SearchWholeWords = true;   // unchecked for tables
    ModalRecorder dialogs([&](QDialog *d) {
        auto *search = qobject_cast<TTextSearchDialog *>(d);
        // The checks run inside the real dialog opened by the action, not on a dialog built by
        // hand.
        EXPECT_FALSE(search->cbSearchWholeWords->isEnabled());
        EXPECT_FALSE(search->cbSearchWholeWords->isChecked());
        return AnswerSearch(d, choice);
    });
    ASSERT_TRUE(Run(Form->SearhAction1));
    // OK stores the unchecked whole words back into the state.
    EXPECT_FALSE(Form->SearchState().SearchWholeWords);
    EXPECT_EQ(w->StringGrid1->Row(), 3);
    EXPECT_EQ(w->StringGrid1->Col(), 2);
    // "xABCy" matches "abc" from offset 1 for three characters, ignoring case.
    EXPECT_EQ(w->Memo2->SelStart(), 1);
    EXPECT_EQ(w->Memo2->SelLength(), 3);
    EXPECT_EQ(w->Memo2->SelText(), "ABC");
}

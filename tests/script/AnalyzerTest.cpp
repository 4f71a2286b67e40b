// The Analyzer: the normalising of usage tags, the items shared between documents, and the window
// over real document windows.
#include "shell/DocumentTestSupport.h"

#include "common/Utils.h"
#include "platform/ActionList.h"
#include "platform/Application.h"
#include "platform/StatusBar.h"
#include "platform/ToolBar.h"
#include "script/ScriptAnalysis.h"
#include "script/VarMan.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTest>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Kind scans AnalyzerKinds for the entry whose Tag matches the text exactly. An unknown tag throws
// std::runtime_error, which gtest reports as a failure, so a mistyped tag in a case cannot fall
// back to some default kind.
const AnalyzerKind &Kind(const char *tag)
{
    for (const AnalyzerKind &k : AnalyzerKinds)
        if (AnsiString(k.Tag) == tag) return k;
    throw std::runtime_error("no kind");
}

// Each row gives a tag, a raw value and the text AnalyzeTagValue must return. For example,
// "w3-5;w1" expands the range to w3, w4, w5 and sorts the result to "w1;w3;w4;w5". A reversed
// range such as "5-3" is expanded all the same. Flags sort as text, so "10" comes before "9".
TEST(AnalyzerSteps, TagValuesAreNormalisedByKind)
{
    struct Case
    {
        const char *Tag;
        const char *Value;
        const char *Expected;
    };
    const Case cases[] = {
        {"QUIL_ScriptUsedVariables", "w3-5;w1", "w1;w3;w4;w5"},
        {"QUIL_ScriptUsedVariables", " w3 - 5 ; w1 ", "w1;w3;w4;w5"},   // blanks anywhere change nothing
        {"QUIL_ScriptUsedVariables", "w1;w2;;w3-5", "w1;w2"},           // the split ends at the empty item
        {"QUIL_ScriptUsedVariables", "W1;w1;w1-2", "W1;w2"},            // repeats dropped, first spelling kept
        {"QUIL_ScriptUsedVariables", "", ""},
        {"QUIL_ScriptUsedFunctions", "3-5", "3;4;5"},
        {"QUIL_ScriptUsedFunctions", "5-3;1", "1;3;4;5"},
        {"QUIL_ScriptUsedTimers", "t1-2", "t1-2"},                      // no prefix for timers
        {"QUIL_ScriptUsedFlags", "10;9;9", "10;9"},
        {"QUIL_ScriptUsedMacroNames", "b;a;b", "a;b;b"},                // sorted, repeats kept
        {"QUIL_ScriptUsedMacroNames", "m1-3", "m1-3"},                  // never expanded
        {"QUIL_AdditionalFiles", "z.kat; a b.txt", "ab.txt;z.kat"},
    };
    // The tag and value are streamed so that a failing row can be told apart from the others,
    // since every row runs inside this one test.
    for (const Case &c : cases) EXPECT_EQ(AnalyzeTagValue(c.Value, Kind(c.Tag)), c.Expected) << c.Tag << ": " << c.Value;
}

// Row i's intersection word for word: every other row's items against row i's, collected in a
// sorted list that ignores repeats.
std::vector<AnsiString> IntersectionsByDefinition(const std::vector<AnsiString> &columns)
{
    // Each row starts as an empty string. With fewer than two rows these empties are returned
    // unchanged, because a lone row has no other row to share items with.
    std::vector<AnsiString> result(columns.size());
    if (columns.size() < 2) return result;
    for (size_t i = 0; i < columns.size(); ++i) {
        // mine is split afresh for row i. shared is sorted with dupIgnore, so an item found in
        // several other rows, or repeated in row i, is listed only once.
        TStringList mine, shared;
        SplitToStrings(columns[i], ';', mine);
        shared.SetSorted(true);
        shared.Duplicates = dupIgnore;
        // Row i is compared with each other row in turn, so its result collects the overlaps of
        // all those pairs.
        for (size_t j = 0; j < columns.size(); ++j) {
            if (j == i) continue;
            TStringList theirs;
            SplitToStrings(columns[j], ';', theirs);
            AddCommonItems(mine, theirs, shared);
        }
        // The join uses the same ";" separator as the input, so a row that shares nothing ends up
        // as "".
        result[i] = shared.Join(";");
    }
    return result;
}

// Every case is checked against the reference routine above, so the cases can stress letter case,
// repeats and unsorted rows without hand-written answers. The last line fixes one answer by hand:
// for {"1;2","2;3"} each row shares only "2" with the other. This catches the case where the
// oracle and FindIntersections are wrong in the same way.
TEST(AnalyzerSteps, IntersectionsAreThoseOfThePairwiseComparison)
{
    const std::vector<std::vector<AnsiString>> cases = {
        {"1;2", "2;3"},
        {"1;2"},
        {"", "", ""},
        {"a;b;b", "b;c", "a"},
        {"x;X", "X", "x"},            // letter case counts for the match; the first met is kept
        {"x;X", "x", "X"},
        {"A;a", "a;A", "A;a"},
        {"w1;w3;w4;w5", "v1;v2;W1;w4", "w5", ""},
        {"k;k;k", "k", "k;k"},
        {"q", "r", "s", "q;r;s"},
        {"b;a", "a;b"},               // rows not in sorted order
        {"B;a;A;b", "b;A", "a;B"},
        {"z;y;Y;x", "Y;x", "y;z;X"},
    };
    for (const auto &columns : cases) {
        const std::vector<AnsiString> expected = IntersectionsByDefinition(columns);
        EXPECT_EQ(FindIntersections(columns), expected) << columns.size() << " rows, first " << columns[0];
    }
    EXPECT_EQ(FindIntersections({"1;2", "2;3"}), (std::vector<AnsiString>{"2", "2"}));
}

// Builds on DocumentTest, which supplies the main window and the opened documents. It adds fixture
// reading, one run of the analyzer action, and a reader for a list column.
class Analyzer : public DocumentTest
{
protected:
    // Reads the raw bytes of a script fixture from the scriptinfo folder under QUILLET_FIXTURES.
    AnsiString Fixture(const char *name) { return ReadFileBytes(AnsiString(QUILLET_FIXTURES) + "/scriptinfo/" + name); }

    // Runs the action; the window is looked at while it is shown, then closed.
    void RunAnalyzer(const std::function<void(TVarManForm &)> &look)
    {
        // The recorder receives the modal dialog. Anything that is not a TVarManForm fails the
        // test and is not inspected. Returning mrOk ends the modal run once look has finished.
        ModalRecorder modal([&](QDialog *dialog) {
            auto *form = qobject_cast<TVarManForm *>(dialog);
            EXPECT_NE(form, nullptr);
            if (form) look(*form);
            return int(mrOk);
        });
        // UpdateActions refreshes the action's enabled state before Execute. The two asserts then
        // require that the action ran and that it showed exactly one dialog, the analyzer window.
        Form->ActionList1->UpdateActions();
        ASSERT_TRUE(Form->VarManAction1->Execute());
        ASSERT_EQ(modal.ClassNames, std::vector<AnsiString>{"TVarManForm"});
    }

    // Reads one column across the top-level items in their current order, so after a column click
    // it reflects the sorted order.
    static std::vector<AnsiString> Column(const QTreeWidget *list, int column)
    {
        std::vector<AnsiString> texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) texts.push_back(FromQ(list->topLevelItem(i)->text(column)));
        return texts;
    }
};

// UpdateActions is called after each change so that Enabled reflects the documents open at that
// moment. A table document alone is enough to enable the action.
TEST_F(Analyzer, EnabledOnlyWhileADocumentIsOpen)
{
    Form->ActionList1->UpdateActions();
    EXPECT_FALSE(Form->VarManAction1->Enabled());
    OpenFile("t.kat", "a\tb\r\n", "KAT_Document");
    Form->ActionList1->UpdateActions();
    EXPECT_TRUE(Form->VarManAction1->Enabled());
}

TEST_F(Analyzer, CopyTextOfThreeScriptsAndATable)
{
    const AnsiString a = Root + "/analyzer_a.kas", b = Root + "/analyzer_b.kas", c = Root + "/analyzer_c.txt";
    OpenFile("analyzer_a.kas", Fixture("analyzer_a.kas"), "KAS_Document");
    OpenFile("table.kat", "1\tx\r\n", "KAT_Document");
    OpenFile("analyzer_b.kas", Fixture("analyzer_b.kas"), "KAS_Document");
    OpenFile("analyzer_c.txt", Fixture("analyzer_c.txt"), "TXT_Document");

    AnsiString copied;
    RunAnalyzer([&](TVarManForm &form) {
        EXPECT_EQ(form.windowTitle(), "Analyzer");
        // Six pages are expected, the last titled "Additional files". The header text is compared
        // exactly as the form spells it. In the row ids, a is window 0 and the table takes window
        // 1, so b and c show "2 / 2" and "3 / 3".
        EXPECT_EQ(form.PageControl1->count(), 6);
        EXPECT_EQ(form.PageControl1->tabText(5), "Additional files");
        EXPECT_EQ(FromQ(form.ListViews[2]->headerItem()->text(3)), "Intersection maco names");
        // The table adds no row; the second number is the window's own.
        EXPECT_EQ(Column(form.ListViews[0], 0), (std::vector<AnsiString>{"1 / 0", "2 / 2", "3 / 3"}));
        // The copy button's handler writes a report of all pages to the clipboard. The text is
        // read back while the window is still open.
        form.ToolButton2Click();
        copied = FromQ(QGuiApplication::clipboard()->text());
    });

    // There is one section per page in tab order, each listing every document's path, items and
    // intersection. b's "W1" does not match a's "w1", so b shares only w4 with a. c's w5 is found
    // in a. For Flags, b has none, so a and c share just 7.
    const AnsiString expected =
        "Variables\r\n==========\r\n"
        "Document: " + a + "\r\nVariables: w1;w3;w4;w5\r\nIntersection variables: w4;w5\r\n"
        "Document: " + b + "\r\nVariables: v1;v2;W1;w4\r\nIntersection variables: w4\r\n"
        "Document: " + c + "\r\nVariables: w5\r\nIntersection variables: w5\r\n"
        "\r\nFunctions\r\n==========\r\n"
        "Document: " + a + "\r\nFunctions: 3;4;5\r\nIntersection functions: 5\r\n"
        "Document: " + b + "\r\nFunctions: 5;6\r\nIntersection functions: 5\r\n"
        "Document: " + c + "\r\nFunctions: \r\nIntersection functions: \r\n"
        "\r\nMacros\r\n==========\r\n"
        "Document: " + a + "\r\nMacros: a;b;b\r\nIntersection maco names: a\r\n"
        "Document: " + b + "\r\nMacros: a;c\r\nIntersection maco names: a\r\n"
        "Document: " + c + "\r\nMacros: \r\nIntersection maco names: \r\n"
        "\r\nTimers\r\n==========\r\n"
        "Document: " + a + "\r\nTimers: 1;2\r\nIntersection timers: 2\r\n"
        "Document: " + b + "\r\nTimers: 2\r\nIntersection timers: 2\r\n"
        "Document: " + c + "\r\nTimers: \r\nIntersection timers: \r\n"
        "\r\nFlags\r\n==========\r\n"
        "Document: " + a + "\r\nFlags: 7\r\nIntersection flags: 7\r\n"
        "Document: " + b + "\r\nFlags: \r\nIntersection flags: \r\n"
        "Document: " + c + "\r\nFlags: 7;8\r\nIntersection flags: 7\r\n"
        "\r\nAdditional files\r\n==========\r\n"
        "Document: " + a + "\r\nFiles: alpha.kat;common.txt\r\nIntersection files: common.txt\r\n"
        "Document: " + b + "\r\nFiles: common.txt\r\nIntersection files: common.txt\r\n"
        "Document: " + c + "\r\nFiles: \r\nIntersection files: \r\n";
    EXPECT_EQ(copied, expected);

    // The main window's status bar is left as before, with the last status text.
    EXPECT_EQ(Form->StatusBar1->Panels[1].Text(), "Done!");
    // After the run the progress bar is gone and panel 0 spans the screen width again, so the
    // analyzer leaves no progress display on the main window.
    EXPECT_EQ(Form->OperationProgressBar, nullptr);
    EXPECT_EQ(Form->StatusBar1->Panels[0].Width(), ScreenWidth());
}

// The document's path comes to the clipboard with its own characters: "dé" as the file system
// spells it, and a letter no document can hold.
TEST_F(Analyzer, CopyKeepsThePathsAsTheyAre)
{
    // The subfolder is created first because OpenFile writes the document into it.
    ASSERT_TRUE(QDir().mkpath(ToQPath(Root + "/d\xC3\xA9")));
    OpenFile("d\xC3\xA9/\xD1\x8F.kas", "JOTE\r\nQUIL_ScriptUsedFlags=1\r\n", "KAS_Document");
    const QString path = ToQPath(Root) + QString::fromUtf8("/dé/я.kas");
    RunAnalyzer([&](TVarManForm &form) {
        // Column 1 is compared as a QString, so the check is on the path's characters rather than
        // on a byte spelling.
        EXPECT_EQ(form.ListViews[0]->topLevelItem(0)->text(1), path);
        // The form is shown so that the mouse click reaches a visible button and goes through its
        // click signal rather than a direct handler call.
        form.show();
        QTest::mouseClick(form.ToolButton2, Qt::LeftButton);
        const QString copied = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(copied.startsWith("Variables\r\n==========\r\nDocument: " + path + "\r\n")) << copied.toStdString();
        EXPECT_TRUE(copied.contains("Document: " + path + "\r\nFlags: 1\r\n")) << copied.toStdString();
    });
}

TEST_F(Analyzer, OneDocumentHasNoIntersectionsAndUnsavedEditsCount)
{
    TForm_Editor *w = OpenFile("one.kas", "JOTE\r\nQUIL_ScriptUsedFunctions=1;2\r\n", "KAS_Document");
    w->Memo1->Lines.SetString(1, "QUIL_ScriptUsedFunctions=9-8");
    RunAnalyzer([&](TVarManForm &form) {
        EXPECT_EQ(Column(form.ListViews[1], 2), std::vector<AnsiString>{"8;9"});
        // With a single document there is nothing to intersect, so the column is empty.
        EXPECT_EQ(Column(form.ListViews[1], 3), std::vector<AnsiString>{""});
    });
}

TEST_F(Analyzer, SelectingSortingAndEnteringPages)
{
    // Eleven documents, s0 to s10, each use one flag equal to its index.
    for (int i = 0; i < 11; ++i)
        OpenFile("s" + IntToStr(i) + ".kas", "QUIL_ScriptUsedFlags=" + IntToStr(i) + "\r\n", "KAS_Document");
    RunAnalyzer([&](TVarManForm &form) {
        QTreeWidget *flags = form.ListViews[4];
        // Sorting by column 0 compares the "n / m" ids as text, which puts "10 / 9" before "2 /
        // 1". The header icon marks the sorted column.
        form.ListView1ColumnClick(flags, 0);
        const std::vector<AnsiString> ids = Column(flags, 0);
        EXPECT_EQ(ids[0], "1 / 0");
        EXPECT_EQ(ids[1], "10 / 9");   // compared as text
        EXPECT_EQ(ids[2], "11 / 10");
        EXPECT_EQ(ids[3], "2 / 1");
        EXPECT_FALSE(flags->headerItem()->icon(0).isNull());
        // A click on column 2 moves the sort and its icon there. As text the flags order "0", "1",
        // "10", "2", …, "9", so the first is "0" and the last is "9".
        form.ListView1ColumnClick(flags, 2);
        EXPECT_TRUE(flags->headerItem()->icon(0).isNull());
        EXPECT_FALSE(flags->headerItem()->icon(2).isNull());
        EXPECT_EQ(Column(flags, 2).front(), "0");
        EXPECT_EQ(Column(flags, 2).back(), "9");

        form.show();
        // Selecting the first row, s0, writes its path and flag to the form's status panel, with
        // ">> none" for its empty intersection. Entering page 4 rewrites the panel without that
        // part, and entering page 0 clears it.
        flags->setCurrentItem(flags->topLevelItem(0));
        EXPECT_EQ(form.StatusBar1->Panels[1].Text(), "\"" + Root + "/s0.kas\": 0 >> none");
        form.TabSheetEnter(4);
        EXPECT_EQ(form.StatusBar1->Panels[1].Text(), "\"" + Root + "/s0.kas\": 0");
        form.TabSheetEnter(0);
        EXPECT_EQ(form.StatusBar1->Panels[1].Text(), "");
        form.hide();
    });
}

TEST_F(Analyzer, ARangeBeyondTheIntegersIsReportedAsAnError)
{
    // The upper bound 99999999999 is too large for a 32-bit int, so the analysis fails before any
    // window opens.
    OpenFile("big.kas", "QUIL_ScriptUsedFunctions=1-99999999999\r\n", "KAS_Document");
    ModalRecorder modal([](QDialog *) { return int(mrOk); });
    Form->ActionList1->UpdateActions();
    Form->VarManAction1->Execute();
    EXPECT_TRUE(modal.ClassNames.empty());
    // Exactly one message box is shown, titled as an error, and no modal analyzer window appears.
    // The progress bar is removed even on this failing path.
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    EXPECT_EQ(Boxes->Calls[0].Caption, "Quillet: Error!");
    EXPECT_EQ(Form->OperationProgressBar, nullptr);
}

} // namespace

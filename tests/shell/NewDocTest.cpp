// The new-document dialog: new documents of each kind, the companion tables of the active script,
// and the favourites list with its command.
#include "shell/DocumentTestSupport.h"

#include "platform/TRegistry.h"
#include "platform/TStringGrid.h"
#include "shell/DocumentCommands.h"
#include "shell/Main.h"
#include "shell/NewDocWin.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include "platform/ToolBar.h"

#include <QDir>
#include <QMdiArea>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

namespace {

class NewDoc : public DocumentTest
{
protected:
    // Runs the command; the dialog goes to the test's function instead of the user.
    void RunDialog(const std::function<void(TNewDocForm &)> &user)
    {
        // The recorder takes the place of the modal loop. It hands the shown dialog to the test's
        // function and answers mrOk, so Execute returns without a user. If the dialog is not a
        // TNewDocForm, the expectation fails and the function is not called on a null form.
        ModalRecorder modal([&](QDialog *dialog) {
            auto *form = qobject_cast<TNewDocForm *>(dialog);
            EXPECT_NE(form, nullptr);
            if (form) user(*form);
            return int(mrOk);
        });
        // An ASSERT in a void helper only returns from RunDialog. The calling test goes on unless
        // it checks for fatal failures itself.
        ASSERT_TRUE(Form->NewDoc->Execute());
    }
    static void SelectEntry(TNewDocForm &form, int row)
    {
        // Both the current row and the item's selected flag are set, so code that reads either one
        // sees the chosen entry.
        form.ListView1->setCurrentRow(row);
        form.ListView1->item(row)->setSelected(true);
    }
    static std::vector<AnsiString> EntryCaptions(TNewDocForm &form)
    {
        std::vector<AnsiString> captions;
        // Item texts are collected in row order and converted to AnsiString, so they can be
        // compared with the expected captions.
        for (int i = 0; i < form.ListView1->count(); ++i) captions.push_back(FromQ(form.ListView1->item(i)->text()));
        return captions;
    }
    AnsiString StoredFavourites()
    {
        TRegistry reg;
        // The key is opened without creating it (false), so a settings key that was never written
        // fails the expectation instead of reading as an empty key.
        EXPECT_TRUE(reg.OpenKey(SettingsKeyPath(), false));
        return reg.ValueExists("FavouritesFileList") ? reg.ReadString("FavouritesFileList") : "<none>";
    }
    void StoreFavourites(const AnsiString &text)
    {
        // This replaces the whole stored list. Each entry is a line of path, TAB, kind and CR LF,
        // as the tests below write them.
        WithSettings([&](TRegistry &reg) { reg.WriteString("FavouritesFileList", text); });
    }
};

TEST_F(NewDoc, EachStandardEntryCreatesAnUnnamedDocumentOfItsKind)
{
    const char *kinds[] = {"KAS_Document", "TXT_Document", "CMD_Document", "KAO_Document", "KAT_Document"};
    // Rows 0 to 4 are the five standard entries, in the same order as kinds[].
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        // The counter is read before the command runs, and the new window is named with it: a
        // counter of 3 gives the caption Document_3.
        const int number = Form->DocumentWindowCounter;
        RunDialog([&](TNewDocForm &form) {
            SelectEntry(form, row);
            EXPECT_TRUE(form.ToolButton1->isEnabled());
            form.ToolButton1Click();
        });
        TForm_Editor *w = Form->ActiveEditor();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Caption(), "Document_" + IntToStr(number));
        EXPECT_EQ(w->DocumentKind, kinds[row]);
        EXPECT_FALSE(w->IsModified());
        // The name is only a caption, and no file of that name is written.
        EXPECT_FALSE(QFile::exists(ToQPath(w->Caption())));
    }
    // There is one window per row, so no command reused or replaced an earlier window.
    EXPECT_EQ(EditorCount(), 5);
}

TEST_F(NewDoc, DescriptionFollowsTheSelection)
{
    RunDialog([&](TNewDocForm &form) {
        EXPECT_EQ(form.windowTitle(), "New document / Favourites");
        EXPECT_EQ(EntryCaptions(form),
                  (std::vector<AnsiString>{"KAS Document", "Text Document", "CMD Document", "KAO Document",
                                           "KAT Document"}));
        // Row 1 is the text entry, and the description label follows the current selection.
        SelectEntry(form, 1);
        EXPECT_EQ(form.Label1->text(), "Plane text or text table (*.TXT).");
        form.ListView1->clearSelection();
        // With nothing selected the OK button is off, so the command cannot run without a kind.
        EXPECT_FALSE(form.ToolButton1->isEnabled());
    });
}

TEST_F(NewDoc, ScriptGetsItsCompanionTablesSeeded)
{
    OpenFile("quest.kas", "JOTE\r\n", "KAS_Document");
    RunDialog([&](TNewDocForm &form) {
        // Seven entries means the five standard ones plus the script's KAO and KAT rows at indexes
        // 5 and 6.
        EXPECT_EQ(EntryCaptions(form).size(), 7u);
        EXPECT_EQ(EntryCaptions(form)[5], "KAO document for \"quest.kas\" script.");
        EXPECT_EQ(EntryCaptions(form)[6], "KAT document for \"quest.kas\" script.");
        SelectEntry(form, 5);
        EXPECT_EQ(form.Label1->text().toStdString(),
                  "KAO document for \"quest.kas\" script.\r\nTab-delineated setup file for including a Qalify "
                  "script option in the Qalify Options Dialogue box.");
        form.ToolButton1Click();
    });
    // The KAO seed is one row of eleven empty cells: ten TABs, then CR LF.
    EXPECT_EQ(ReadFileBytes(Root + "/quest.kao"), "\t\t\t\t\t\t\t\t\t\t\r\n");
    // The companion sits beside the script, with the script's name and the extension swapped:
    // quest.kas gives quest.kao.
    EXPECT_EQ(Form->ActiveEditor()->Caption(), Root + "/quest.kao");
    EXPECT_EQ(Form->ActiveEditor()->DocumentKind, "KAO_Document");
    // The seeded line is read back as a single grid row.
    EXPECT_EQ(Form->ActiveEditor()->StringGrid1->RowCount(), 1);

    // With the KAO table open, only the KAT table is offered, and its seed is written.
    Form->MdiArea->setActiveSubWindow(Editor(0));
    RunDialog([&](TNewDocForm &form) {
        // Six is five standard entries plus one companion, so the KAT row moves up to index 5.
        ASSERT_EQ(EntryCaptions(form).size(), 6u);
        EXPECT_EQ(EntryCaptions(form)[5], "KAT document for \"quest.kas\" script.");
        SelectEntry(form, 5);
        form.ToolButton1Click();
    });
    // The KAT seed is two TABs and a CR LF, which is one row of three empty cells.
    EXPECT_EQ(ReadFileBytes(Root + "/quest.kat"), "\t\t\r\n");
    EXPECT_EQ(Form->ActiveEditor()->DocumentKind, "KAT_Document");
}

// The companion entries name the script as its file name shows, in the list, the hint and the
// description: "é" as the file system spells it is one character, and so is a letter no document
// can hold.
TEST_F(NewDoc, CompanionEntriesNameTheScriptAsItShows)
{
    // The bytes are the UTF-8 form of the name that the entries are expected to show below.
    OpenFile("qu\xC3\xA9st\xD1\x8F.kas", "JOTE\r\n", "KAS_Document");
    RunDialog([&](TNewDocForm &form) {
        // Seven rows show that the script's name did not keep the companion entries from being
        // offered.
        ASSERT_EQ(form.ListView1->count(), 7);
        const QString caption = QString::fromUtf8("KAT document for \"quéstя.kas\" script.");
        EXPECT_EQ(form.ListView1->item(6)->text(), caption);
        EXPECT_EQ(form.ListView1->item(6)->toolTip(), caption);
        SelectEntry(form, 6);
        // The description starts with the caption and a CR LF, the same layout that quest.kas
        // gives.
        EXPECT_TRUE(form.Label1->text().startsWith(caption + "\r\n")) << form.Label1->text().toStdString();
    });
}

TEST_F(NewDoc, ExistingCompanionFileIsOpenedNotOverwritten)
{
    // A KAT file already exists beside the script, so choosing its entry must load this file and
    // not write the two-TAB seed.
    WriteBytes(Root + "/quest.kat", "1\tz1\ttext\r\n");
    OpenFile("quest.kas", "JOTE\r\n", "KAS_Document");
    RunDialog([&](TNewDocForm &form) {
        SelectEntry(form, 6);
        form.ToolButton1Click();
    });
    EXPECT_EQ(ReadFileBytes(Root + "/quest.kat"), "1\tz1\ttext\r\n");
    // Cells(2, 0) is the third cell of the first row, read from the existing file.
    EXPECT_EQ(Form->ActiveEditor()->StringGrid1->Cells(2, 0), "text");
}

TEST_F(NewDoc, CompanionThatCannotBeCreatedIsReportedAndStillOpened)
{
    const AnsiString folder = Root + "/locked";
    ASSERT_TRUE(QDir().mkpath(ToQPath(folder)));
    WriteBytes(folder + "/quest.kas", "JOTE\r\n");
    Form->OpenDocument(folder + "/quest.kas", "KAS_Document");
    // The script is opened while the folder can still be written. Write access is taken away
    // afterwards, so creating quest.kao fails.
    QFile::setPermissions(ToQPath(folder), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    OpenToEveryone(Root);
    {
        QFile::setPermissions(ToQPath(folder), QFileDevice::Permissions(0x5555));
        QFile::setPermissions(ToQPath(SettingsFile), QFileDevice::Permissions(0x6666));
        UnprivilegedScope user;
        ASSERT_TRUE(user.Active());
        // The dialog runs inside the unprivileged scope, so that the folder's permissions apply to
        // the creation of the companion.
        RunDialog([&](TNewDocForm &form) {
            SelectEntry(form, 5);
            form.ToolButton1Click();
        });
    }
    ASSERT_FALSE(Boxes->Calls.empty());
    const AnsiString message = "Error at creating the file \"" + folder + "/quest.kao\"!\r\n";
    // Only the fixed sentence up to the CR LF is compared. The reason that follows comes from the
    // system, so the next check only requires it to be present.
    EXPECT_EQ(Boxes->Calls[0].Text.substr(0, message.size()), message);
    EXPECT_GT(Boxes->Calls[0].Text.size(), message.size()) << "no reason given";
    EXPECT_EQ(Boxes->Calls[0].Caption, "New document / Favourites");   // the dialog's, as it was raised there
    EXPECT_EQ(Boxes->Calls[0].Flags, unsigned(MB_OK | MB_ICONERROR));
    // Even after the failure reported above, a window opens under the companion's path.
    EXPECT_EQ(Form->ActiveEditor()->Caption(), folder + "/quest.kao");
    QFile::setPermissions(ToQPath(folder), QFileDevice::Permissions(0x7700));
}

// ---- Favourites ----

TEST_F(NewDoc, AddingFavouritesKeepsThemSortedAndUnique)
{
    Form->ActionList1->UpdateActions();
    // The favourites action stays disabled when no window is open, and also for a window whose
    // file was never saved.
    EXPECT_FALSE(Form->FFLAction1->Enabled());
    OpenNew("unsaved.kas", "KAS_Document");
    Form->ActionList1->UpdateActions();
    EXPECT_FALSE(Form->FFLAction1->Enabled());

    OpenFile("b.kas", "JOTE\r\n", "KAS_Document");
    Form->FFLAction1->Execute();
    // Running the action twice on one file stores a single line.
    Form->FFLAction1->Execute();
    EXPECT_EQ(StoredFavourites(), Root + "/b.kas\tKAS_Document\r\n");
    OpenFile("A.txt", "x\r\n", "TXT_Document");
    Form->FFLAction1->Execute();
    // A.txt is stored before b.kas although it was added later. A byte-wise order and a case-blind
    // order both put it first, so this case does not tell them apart.
    EXPECT_EQ(StoredFavourites(), Root + "/A.txt\tTXT_Document\r\n" + Root + "/b.kas\tKAS_Document\r\n");
}

TEST(Favourites, SplitAndKind)
{
    // A known kind decides over the extension (a.txt opens as CMD). An unknown kind falls back to
    // the extension (run.log opens as TXT). A line without a TAB has an empty kind, so its
    // extension decides (a.kat opens as KAT). An unknown kind with an unknown extension gives an
    // empty opening kind.
    const struct
    {
        const char *Line, *Path, *Kind, *Opens;
    } cases[] = {
        {"/s/a.kas\tKAS_Document", "/s/a.kas", "KAS_Document", "KAS_Document"},
        {"/s/a.txt\tCMD_Document", "/s/a.txt", "CMD_Document", "CMD_Document"},
        {"/s/run.log\tsomething", "/s/run.log", "something", "TXT_Document"},
        {"/s/a.kat", "/s/a.kat", "", "KAT_Document"},
        {"/s/a.doc\t?", "/s/a.doc", "?", ""},
        {"/s/a.kao\tKAO_Document_and_more", "/s/a.kao", "KAO_Document", "KAO_Document"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Line);
        // "KAO_Document_and_more" splits to the kind "KAO_Document": a kind that begins with a
        // known name is cut down to that name.
        const Favourite f = SplitFavourite(c.Line);
        EXPECT_EQ(f.Path, c.Path);
        EXPECT_EQ(f.Kind, c.Kind);
        EXPECT_EQ(FavouriteOpeningKind(f), c.Opens);
    }
}

TEST_F(NewDoc, SelectedFavouritesOpenAndMissingOnesStaySelected)
{
    ASSERT_TRUE(QDir().mkpath(ToQPath(Root + "/one")));
    ASSERT_TRUE(QDir().mkpath(ToQPath(Root + "/two")));
    WriteBytes(Root + "/one/same.kas", "JOTE\r\n");
    WriteBytes(Root + "/two/same.kas", "JOTE\r\n");
    WriteBytes(Root + "/two/run.log", "log\r\n");
    // The four favourites are a missing file, two same.kas files in different folders, and a log
    // whose kind is unknown.
    StoreFavourites(Root + "/gone.kas\tKAS_Document\r\n" + Root + "/one/same.kas\tKAS_Document\r\n" + Root +
                    "/two/run.log\tunknown\r\n" + Root + "/two/same.kas\tKAS_Document\r\n");
    std::vector<bool> stillSelected;
    RunDialog([&](TNewDocForm &form) {
        ASSERT_EQ(form.ListBox1->count(), 4);
        EXPECT_EQ(form.ListBox1->item(1)->text(), "same.kas");
        // The list shows file names only, so the two same.kas entries look alike. The full stored
        // line is in Label4's tooltip.
        EXPECT_EQ(form.ListBox1->item(3)->text(), "same.kas");
        form.PageControl1->setCurrentIndex(1);
        // On the favourites page the OK button stays off until an entry is selected.
        EXPECT_FALSE(form.ToolButton1->isEnabled());
        form.ListBox1->setCurrentRow(3);
        // The tooltip holds the stored line unchanged, including the TAB and the kind.
        EXPECT_EQ(form.Label4->toolTip().toStdString(), Root + "/two/same.kas\tKAS_Document");
        EXPECT_TRUE(form.ToolButton5->isEnabled());
        form.ListBox1->selectAll();
        form.ToolButton1Click();
        // The selection flags are read while the dialog is still up, after OK has opened the
        // entries.
        for (int i = 0; i < form.ListBox1->count(); ++i) stillSelected.push_back(form.ListBox1->item(i)->isSelected());
    });
    // Entries open in list order, and the missing gone.kas is skipped.
    EXPECT_EQ(Captions(), (std::vector<AnsiString>{Root + "/one/same.kas", Root + "/two/run.log",
                                                   Root + "/two/same.kas"}));
    // Editor(1) is run.log. Its unknown kind falls back to TXT by the extension.
    EXPECT_EQ(Editor(1)->DocumentKind, "TXT_Document");
    // Only the missing entry stays selected, and every opened entry is deselected.
    EXPECT_EQ(stillSelected, (std::vector<bool>{true, false, false, false}));
    // LastWorkDir follows the last file opened, which is /two/same.kas.
    EXPECT_EQ(Form->LastWorkDir, Root + "/two");
}

TEST_F(NewDoc, DeletingAFavouriteWritesTheListAtOnce)
{
    StoreFavourites("/a.kas\tKAS_Document\r\n/b.kas\tKAS_Document\r\n");
    RunDialog([&](TNewDocForm &form) {
        form.PageControl1->setCurrentIndex(1);
        form.ListBox1->setCurrentRow(0);
        form.ToolButton5Click();
        EXPECT_EQ(form.ListBox1->count(), 1);
    });
    // The value is read after the dialog returns, and it holds only the second line.
    EXPECT_EQ(StoredFavourites(), "/b.kas\tKAS_Document\r\n");
}

} // namespace

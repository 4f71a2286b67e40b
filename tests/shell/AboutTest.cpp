// The about box with its environment report, the author window, and the help commands with their
// path choosers.
#include "shell/DocumentTestSupport.h"

#include "platform/Shell.h"
#include "platform/TRegistry.h"
#include "shell/About.h"
#include "shell/I_win.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// The report puts every label at a fixed width, so the values line up in one column. It uses
// "\r\n" line breaks and copies each field of the environment into its slot exactly as given:
// "unknown" stays "unknown", and the version of the first game file is followed by a comma.
TEST(AboutReport, LinesAndColumns)
{
    // The fields are filled by hand, so the layout of the report is checked without reading any
    // game files.
    AboutEnvironment env;
    env.SclVersion = "2.80";
    env.GameExeVersion = "unknown";
    env.GameLibVersion = "1.2.3.4";
    env.Forms = 2;
    env.Components = 41;
    env.EditorVersion = "QScintilla 2.13.3";
    EXPECT_EQ(AboutEnvironmentReport(env),
              "\r\n \"Code Completion\" KAS version:   2.80"
              "\r\n\r\n Tarrowmere versions:\r\n    trqal.exe     unknown,"
              "\r\n    jotlib1.dll   1.2.3.4\r\n"
              "\r\n Current forms count:         2"
              "\r\n Current components count:    41"
              "\r\n\r\n SynEdit version:             QScintilla 2.13.3");
}

// GatherAboutEnvironment reads the game files from the folder it is given and the script version
// from the "KASVersion" entry of the list.
TEST(AboutReport, GameFilesOfTheGameFolder)
{
    // The temporary folder starts empty and is removed when the test ends.
    QTemporaryDir dir;
    const AnsiString folder = FromQPath(dir.path());
    TStringList scl;
    scl.Add("KASVersion=2.80");
    // With the folder "none", both game files come back as "unknown", while the script version
    // still comes from the list.
    AboutEnvironment none = GatherAboutEnvironment("none", &scl);
    EXPECT_EQ(none.GameExeVersion, "unknown");
    EXPECT_EQ(none.GameLibVersion, "unknown");
    EXPECT_EQ(none.SclVersion, "2.80");
    // A null list gives an empty script version.
    EXPECT_EQ(GatherAboutEnvironment("none", nullptr).SclVersion, "");

    // A file that exists but carries no version gives "?", so "found but without a version" stays
    // apart from "unknown". The library file, still absent, stays "unknown".
    WriteAll(ToQPath(folder + "/trqal.exe"), "not a program with a version");
    AboutEnvironment game = GatherAboutEnvironment(folder, &scl);
    EXPECT_EQ(game.GameExeVersion, "?");
    EXPECT_EQ(game.GameLibVersion, "unknown");
}

// Each part is looked up on its own, so their order in the credits is not checked.
TEST(AboutReport, CreditsNameTheToolsWithTheirAddresses)
{
    const AnsiString credits = AboutCreditsText();
    // The part that is missing is streamed into the failure message.
    for (const char *part : {"Credits", "Technical details", "Qt ", "https://www.qt.io/", "QScintilla ",
                             "https://www.riverbankcomputing.com/software/qscintilla/", "GoogleTest",
                             "https://github.com/google/googletest", "https://cmake.org/"})
        EXPECT_NE(credits.find(part), AnsiString::npos) << part;
}

class About : public DocumentTest
{
};

TEST_F(About, BoxShowsVersionCreditsAndReport)
{
    // The folder "none" makes both game files "unknown", which the lookup of the game file lines
    // below expects.
    Form->GameFolder = "none";
    // The callback is handed each dialog shown modally, and the int it returns is taken as that
    // dialog's result.
    ModalRecorder modal([&](QDialog *dialog) {
        auto *box = qobject_cast<TAboutBox *>(dialog);
        EXPECT_NE(box, nullptr);
        // If the dialog is not the about box, the callback returns at once, so no member of a null
        // pointer is touched.
        if (!box) return int(mrCancel);
        EXPECT_EQ(box->windowTitle(), "About");
        // The width has only a lower bound because the credits may widen the box, while the height
        // is fixed.
        EXPECT_GE(box->width(), 400);   // wider where the credits need it
        EXPECT_EQ(box->height(), 300);
        EXPECT_TRUE(box->Label5->text().startsWith("v. "));
        EXPECT_EQ(box->Label3->text(), "KAS v. 2.80 compatible");
        // The pieces searched below break lines with "\n" alone, as the text pane gives them back,
        // although the report itself uses "\r\n".
        const AnsiString text = FromQ(box->Memo1->toPlainText());
        // rfind with start position 0 can only match at position 0, which makes this a starts-with
        // test.
        EXPECT_EQ(text.rfind(" Credits", 0), 0u);
        EXPECT_NE(text.find("    trqal.exe     unknown,\n    jotlib1.dll   unknown\n"), AnsiString::npos);
        EXPECT_NE(text.find(" Current forms count:         "), AnsiString::npos);
        EXPECT_NE(text.find(" SynEdit version:             QScintilla "), AnsiString::npos);
        return int(mrOk);
    });
    // ClassNames lists the class of each modal dialog, so exactly one about box was shown.
    ASSERT_TRUE(Form->HelpAbout1->Execute());
    EXPECT_EQ(modal.ClassNames, std::vector<AnsiString>{"TAboutBox"});
}

TEST_F(About, EscClosesEnterDoesNothingLinksOpenAndCopy)
{
    TAboutBox box(Form);
    box.show();
    // Return must leave the box open, Escape must hide it, and the result after Escape is Accepted
    // rather than Rejected.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&box, &enter);
    EXPECT_TRUE(box.isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&box, &esc);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), int(QDialog::Accepted));

    // The recorder collects the shell calls made after it is created, so only the two link clicks
    // below are counted.
    ShellRecording shell;
    box.Label4Click();
    box.MailtoQUILauthor1Click();
    ASSERT_EQ(shell.Calls().size(), 2u);
    EXPECT_EQ(shell.Calls()[0].Target, QuilletLinks::VelmoraSite);
    EXPECT_EQ(shell.Calls()[1].Target, QuilletLinks::AuthorMail);
    // Copying the link puts the site link on the clipboard, and Copy1Click copies the whole text
    // of the pane.
    box.Copylink1Click();
    EXPECT_EQ(QApplication::clipboard()->text(), QString(QuilletLinks::VelmoraSite));
    box.Copy1Click();
    EXPECT_EQ(QApplication::clipboard()->text(), box.Memo1->toPlainText());
}

TEST_F(About, AuthorWindowLinksAndPictureClickCloses)
{
    ModalRecorder modal([&](QDialog *dialog) {
        auto *form = qobject_cast<TI_Form *>(dialog);
        EXPECT_NE(form, nullptr);
        if (!form) return int(mrCancel);
        // The recorder is made inside the callback, so only the three button clicks are counted.
        ShellRecording shell;
        form->ToolButton1Click();
        form->ToolButton2Click();
        form->ToolButton3Click();
        EXPECT_EQ(shell.Calls().size(), 3u);
        // The window is shown first so that the picture click has something to hide.
        form->show();
        form->Image1Click();
        EXPECT_FALSE(form->isVisible());
        return int(mrOk);
    });
    ASSERT_TRUE(Form->I_Action1->Execute());
    EXPECT_EQ(modal.ClassNames, std::vector<AnsiString>{"TI_Form"});
}

// ---- Help ----

class Help : public DocumentTest
{
protected:
    // The base recorder is destroyed before the new one is made, so the two never exist at the
    // same time.
    void SetUp() override
    {
        DocumentTest::SetUp();
        FileDialogs.reset();
        // An empty OpenAnswer makes the dialog report a cancel. Otherwise the answer becomes the
        // chosen file name and the dialog reports OK.
        FileDialogs = std::make_unique<FileDialogRecorder>([this](TFileDialog &dialog) {
            if (OpenAnswer.empty()) return false;
            dialog.FileName = OpenAnswer;
            return true;
        });
    }
    AnsiString OpenAnswer;
    AnsiString StoredSetting(const AnsiString &name)
    {
        TRegistry reg;
        // The false argument opens the key without creating it, so a failure means nothing was
        // stored.
        EXPECT_TRUE(reg.OpenKey(SettingsKeyPath(), false));
        return reg.ValueExists(name) ? reg.ReadString(name) : "<none>";
    }
};

TEST_F(Help, LanguageHelpShowsContentsOrSearchesTheSelection)
{
    // The help file must exist, or the command would show a warning instead of calling the help.
    Form->KASHelpPath = MakeFile("kas.hlp");
    ShellRecording shell;
    Form->KASHelp1->Execute();   // no document
    OpenFile("t.kat", "a\tb\tc\td\r\n", "KAT_Document");
    Form->KASHelp1->Execute();   // a table
    TForm_Editor *w = OpenFile("s.kas", "SETVAR here\r\n", "KAS_Document");
    // Selecting characters 0 to 6 of "SETVAR here" covers "SETVAR", which becomes the search key.
    w->Memo1->SetSelStart(0);
    w->Memo1->SetSelEnd(6);
    Form->KASHelp1->Execute();
    ASSERT_EQ(shell.Calls().size(), 3u);
    // Without a document, and with a table, the help opens at its contents.
    for (int i : {0, 1}) {
        EXPECT_EQ(shell.Calls()[i].Kind, ShellCall::scWinHelp);
        EXPECT_EQ(shell.Calls()[i].Target, Form->KASHelpPath);
        EXPECT_EQ(shell.Calls()[i].Command, unsigned(HELP_CONTENTS));
    }
    EXPECT_EQ(shell.Calls()[2].Command, unsigned(HELP_PARTIALKEY));
    EXPECT_EQ(shell.Calls()[2].Key, "SETVAR");
    // No warning box appears, because the help file exists.
    EXPECT_TRUE(Boxes->Calls.empty());
}

TEST_F(Help, HtmlHelpOpensInTheBrowser)
{
    // MakeFile also creates the subfolder of the page.
    Form->KASHelpHTMLPath = MakeFile("kas_help/index.htm", "<html></html>");
    ShellRecording shell;
    Form->KASHTMLAction1->Execute();
    ASSERT_EQ(shell.Calls().size(), 1u);
    EXPECT_EQ(shell.Calls()[0].Kind, ShellCall::scShellOpen);
    EXPECT_EQ(shell.Calls()[0].Target, Form->KASHelpHTMLPath);
}

TEST_F(Help, MissingHelpFilesAreNamed)
{
    // The folder "no" does not exist under Root, so neither help file is found.
    Form->KASHelpPath = Root + "/no/kas.hlp";
    Form->QUILHelpPath = Root + "/no/quill.hlp";
    Form->GameFolder = "none";
    Form->KASHelpHTMLPath = "none/kas_help/index.htm";
    ShellRecording shell;
    Form->KASHelp1->Execute();
    Form->QUILHelp1->Execute();
    Form->KASHTMLAction1->Execute();
    // There is one warning for each of the three commands, in the order they ran.
    ASSERT_EQ(Boxes->Calls.size(), 3u);
    EXPECT_EQ(Boxes->Calls[0].Text, "The help file \"" + Root + "/no/kas.hlp\" was not found.");
    EXPECT_EQ(Boxes->Calls[1].Text, "The help file \"" + Root + "/no/quill.hlp\" was not found.");
    // No game folder is known: the user is told so, not shown a folder named "none", and where
    // the page or the folder is set.
    EXPECT_EQ(Boxes->Calls[2].Text,
              "File \"kas_help/index.htm\" not found: no game folder is set.\r\nChoose the page with \"Set path to KAS "
              "help (HTML)...\" in the Help menu, or set the game folder as the value \"AppPath\" of the key "
              "\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\\Tarrowmere\\3.5\" in the settings file \"" + SettingsFile + "\".");
    for (const MessageBoxCall &c : Boxes->Calls) {
        EXPECT_EQ(c.Caption, FromQ(Form->windowTitle()));
        EXPECT_EQ(c.Flags, unsigned(MB_OK | MB_ICONWARNING));
    }
    // A missing page must not be passed to the browser.
    for (const ShellCall &c : shell.Calls()) EXPECT_NE(c.Kind, ShellCall::scShellOpen);
}

TEST_F(Help, PathChoosersSetAndStoreThePaths)
{
    // The help folder of the game must exist for the HTML chooser to start in it.
    ASSERT_TRUE(QDir().mkpath(ToQPath(Root + "/game/kas_help")));
    Form->GameFolder = Root + "/game";
    // Each case gives the action through a member pointer, the field it sets, the name the setting
    // is stored under, what the dialog must show, and whether the dialog starts in the game's help
    // folder.
    const struct
    {
        TAction *TMainForm::*Action;
        AnsiString TMainForm::*Field;
        const char *Value, *Filter, *FileName, *Title;
        bool GameStart;
    } cases[] = {
        {&TMainForm::SetpathtoKASHelp1, &TMainForm::KASHelpPath, "KASHelpPath", "Windows Help files (*.hlp)|*.hlp",
         "kas.hlp", "Select KAS help file", false},
        {&TMainForm::SetpathtoKASHelpHTML1, &TMainForm::KASHelpHTMLPath, "KASHelpHTMLPath",
         "HTML or HTM files |*.html;*.htm", "index.htm", "Select HTML KAS help file", true},
        {&TMainForm::SetpathtoQuillethelp1, &TMainForm::QUILHelpPath, "QUILHelpPath",
         "Windows HTML Help files (*.hlp)|*.hlp", "quill.hlp", "Select Quillet help file", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Value);
        // The answer differs for each case, so one case cannot pass on a value stored by another.
        OpenAnswer = Root + "/chosen-" + c.Value;
        // The list is cleared so that the one dialog counted belongs to this action.
        FileDialogs->Calls.clear();
        (Form->*c.Action)->Execute();
        ASSERT_EQ(FileDialogs->Calls.size(), 1u);
        const TFileDialog &shown = FileDialogs->Calls[0];
        EXPECT_EQ(shown.Filter, c.Filter);
        EXPECT_EQ(shown.FileName, c.FileName);
        EXPECT_EQ(shown.Title, c.Title);
        // Only the HTML chooser starts in "<game>/kas_help"; the others start in the program
        // folder.
        EXPECT_EQ(shown.InitialDir, c.GameStart ? Root + "/game/kas_help" : Form->ProgramFolder);
        EXPECT_EQ(Form->*c.Field, OpenAnswer);
        EXPECT_EQ(StoredSetting(c.Value), OpenAnswer);
    }
    // Cancel changes nothing.
    const AnsiString before = Form->KASHelpPath;
    // An empty answer makes the recorder cancel the dialog.
    OpenAnswer.clear();
    Form->SetpathtoKASHelp1->Execute();
    EXPECT_EQ(Form->KASHelpPath, before);
}

} // namespace

// Help in the dialogs: F1 and the Help buttons open the program's help at the dialog's context,
// and say so when the help file is missing, as the main window's help commands do.
#include "editing/GoToDlg.h"
#include "editing/SettingsDlg.h"
#include "editing/ToolsSetupDlg.h"
#include "platform/ActionList.h"
#include "platform/Shell.h"
#include "shell/DocumentCommands.h"
#include "shell/DocumentTestSupport.h"
#include "shell/LayoutTestSupport.h"
#include "shell/Main.h"

#include <QApplication>
#include <QTest>

namespace {

class DialogHelp : public DocumentTest
{
};

TEST_F(DialogHelp, F1InTheDialogsNamesAMissingHelpFile)
{
    OpenFile("a.kas", "JOTE\r\n", "KAS_Document");   // Go to works on scripts and texts
    // A folder named with an accent is shown by its own name.
    Form->QUILHelpPath = Root + "/d\xC3\xA9/quill.hlp";
    const struct
    {
        const char *Name;
        TAction *Action;
        long Context;
    } cases[] = {
        {"Go to", Form->GoToAction1, 109},
        {"Settings", Form->Settings1, 113},
        {"Tools setup", Form->ConfigureTools1, 108},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Boxes->Calls.clear();
        ShellRecording shell;
        AnsiString caption;
        ModalRecorder modal([&caption](QDialog *dialog) {
            ShowActive(dialog);
            caption = FromQ(dialog->windowTitle());
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : dialog, Qt::Key_F1);
            return int(mrCancel);
        });
        Form->ActionList1->UpdateActions();
        ASSERT_TRUE(c.Action->Execute());
        ASSERT_EQ(modal.ClassNames.size(), 1u);
        ASSERT_EQ(shell.Calls().size(), 1u);
        EXPECT_EQ(shell.Calls()[0].Kind, ShellCall::scWinHelp);
        EXPECT_EQ(shell.Calls()[0].Data, c.Context);
        ASSERT_EQ(Boxes->Calls.size(), 1u);
        EXPECT_EQ(Boxes->Calls[0].Text, "The help file \"" + Root + "/d\xE9/quill.hlp\" was not found.");
        // A box of the dialog the user is in, with its caption.
        EXPECT_FALSE(caption.empty());
        EXPECT_EQ(Boxes->Calls[0].Caption, caption);
        EXPECT_EQ(Boxes->Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    }
}

TEST_F(DialogHelp, AnExistingHelpFileOpensWithoutAMessage)
{
    Form->QUILHelpPath = MakeFile("d\xC3\xA9/quill.hlp", "help");
    ShellRecording shell;
    ModalRecorder modal([](QDialog *dialog) {
        ShowActive(dialog);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_F1);
        return int(mrCancel);
    });
    ASSERT_TRUE(Form->ConfigureTools1->Execute());
    ASSERT_EQ(shell.Calls().size(), 1u);
    EXPECT_EQ(shell.Calls()[0].Target, Form->QUILHelpPath);
    EXPECT_TRUE(Boxes->Calls.empty());
}

TEST(HelpNotShownText, SaysWhyTheHelpShowsNothing)
{
    const AnsiString settings = "/home/u/.config/Quillet/registry.reg";
    const AnsiString noGame = "File \"kas_help/index.htm\" not found: no game folder is set.\r\nChoose the page with "
                              "\"Set path to KAS help (HTML)...\" in the Help menu, or set the game folder as the value "
                              "\"AppPath\" of the key \"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmora\\Tarrowmere\\3.5\" in the "
                              "settings file \"" + settings + "\".";
    const struct
    {
        const char *Path, *Game;
        bool Exists;
        HelpKind Kind;
        AnsiString Text;
    } cases[] = {
        {"/opt/q/quill.hlp", "/games/t", false, HelpKind::File, "The help file \"/opt/q/quill.hlp\" was not found."},
        {"", "/games/t", false, HelpKind::File, "The help file \"\" was not found."},
        {"/opt/d\xC3\xA9/quill.hlp", "/games/t", false, HelpKind::File,
         "The help file \"/opt/d\xE9/quill.hlp\" was not found."},
        {"/g/kas_help/index.htm", "/g", false, HelpKind::HtmlPage, "File \"/g/kas_help/index.htm\" not found."},
        {"none/kas_help/index.htm", "none", false, HelpKind::HtmlPage, noGame},
        // A folder that happens to be named "none" is a folder like any other while a game is known.
        {"none/kas_help/index.htm", "/games/t", false, HelpKind::HtmlPage, "File \"none/kas_help/index.htm\" not found."},
        {"/opt/q/quill.hlp", "none", true, HelpKind::File,
         "File \"/opt/q/quill.hlp\" could not be opened: no program is set to show it."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(HelpNotShownText(c.Path, c.Game, c.Exists, c.Kind, settings), c.Text);
    }
}

} // namespace

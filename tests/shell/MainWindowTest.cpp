// The main window: settings read at start, documents opened when shown, the registered messages,
// the tab bar and the shut-down.
#include "shell/MainTestSupport.h"

#include "platform/ActionList.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/StatusBar.h"
#include "shell/Main.h"
#include "shell/Splashwin.h"
#include "synedit/SynCompletionProposal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <algorithm>

namespace {

using Lines = std::vector<AnsiString>;

class MainWindow : public ShellTest
{
};

// Checks the bare frame before and after showing. With no documents, the banner is visible, the
// tab bar hidden and the maximize action disabled.
TEST_F(MainWindow, IsAFrameWithMenusToolBarStatusBarAndBanner)
{
    Start();
    EXPECT_EQ(Form->windowTitle(), "Quillet");
    QStringList menus;
    // Ampersands are removed so captions compare without their accelerator marks.
    for (QAction *menu : Form->menuBar()->actions()) menus << menu->text().remove('&');
    EXPECT_EQ(menus, QStringList({"File", "Edit", "Table", "Services", "Tools", "Options", "Window", "Help"}));
    EXPECT_EQ(Form->Toolls1->actions().size(), 7);   // the fixed items; the tool list is empty
    EXPECT_TRUE(Form->FileExit1->isEnabled());
    EXPECT_TRUE(Form->HelpAbout1->isEnabled());
    EXPECT_FALSE(Form->CheckSyntax->isEnabled());
    EXPECT_EQ(Form->FileExit1->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
    EXPECT_EQ(Form->StatusBar1->Panels.Count(), 2);
    Show();
    // Runs the action update handlers, which set enabled states.
    Form->ActionList1->UpdateActions();
    EXPECT_TRUE(Form->BannerPanel->isVisible());
    EXPECT_FALSE(Form->TabSet1->isVisible());
    EXPECT_FALSE(Form->MaximizedWin_Action1->isEnabled());
}

// Until a work folder is stored, the file dialogs start in the folder the program was started
// from; the folder is stored at shut-down and wins at the next start.
TEST_F(MainWindow, TheFirstStartWorksInTheFolderItWasStartedFrom)
{
    // A folder name with non-ASCII bytes and a space tests path conversion.
    const AnsiString made = Root + "/d\xC3\xA9part here";
    ASSERT_TRUE(QDir().mkpath(ToQPath(made)));
    const AnsiString started = FromQPath(QDir(ToQPath(made)).canonicalPath());
    const QString previous = QDir::currentPath();
    // The current folder is changed only around Start and restored right after, so the work folder
    // is read when the window is created.
    ASSERT_TRUE(QDir::setCurrent(ToQPath(started)));
    Start();
    ASSERT_TRUE(QDir::setCurrent(previous));
    EXPECT_EQ(Form->LastWorkDir, started);
    EXPECT_NE(Form->LastWorkDir, ProgramFolder);
    {
        // The recorder cancels the dialog and records the folder it was opened in.
        FileDialogRecorder dialogs;   // Cancel
        Form->FileOpen1Execute();
        ASSERT_EQ(dialogs.Calls.size(), 1u);
        EXPECT_EQ(dialogs.Calls[0].InitialDir, started);
    }
    Close();
    WithSettings([&](TRegistry &reg) { EXPECT_EQ(reg.ReadString("LastWorkDir"), started); });
    // The stored folder is read back at the next start even though the current folder is no longer
    // it.
    Start();
    EXPECT_EQ(Form->LastWorkDir, started);
}

TEST_F(MainWindow, DefaultBoundsAndProductKeyValuesWrittenWhenAbsent)
{
    // Values already under the product key are kept, while missing ones are written with defaults.
    WithKey(ProductKey, [](TRegistry &reg) {
        reg.WriteString("Warning1Text", "keep me");
        reg.WriteInteger("SynCompletionProposal2_Width", 420);
    });
    Start();
    // With no stored bounds, the window is 640 by 480.
    EXPECT_EQ(Form->width(), 640);
    EXPECT_EQ(Form->height(), 480);
    EXPECT_EQ(Form->SynCompletionProposal1->Width, 350);
    EXPECT_EQ(Form->SynCompletionProposal2->Width, 420);
    EXPECT_EQ(Form->SynCompletionProposal1->BiggestWord, "WWWWWWWWW");
    EXPECT_EQ(Form->SynCompletionProposal2->BiggestWord, "WWWWWWW");
    EXPECT_TRUE(Form->SynCompletionProposal2->Resizeable);
    WithKey(ProductKey, [](TRegistry &reg) {
        EXPECT_EQ(reg.ReadString("Warning1Text"), "keep me");
        EXPECT_EQ(reg.ReadInteger("SynCompletionProposal2_Width"), 420);
        EXPECT_TRUE(reg.ReadBool("WritePoweredBy"));
        EXPECT_TRUE(reg.ReadBool("WriteWarning1"));
        EXPECT_EQ(reg.ReadInteger("AboutScriptDialogue_MaxFlagNumber"), 999);
        EXPECT_EQ(reg.ReadInteger("SynCompletionProposal1_Width"), 350);
        EXPECT_TRUE(reg.ValueExists("Version"));
    });
    WithSettings([](TRegistry &reg) { EXPECT_TRUE(reg.ReadBool("AllowOnlyOneCopy")); });
}

TEST_F(MainWindow, ValuesOfTheWrongTypeKeepTheirDefaults)
{
    WithSettings([](TRegistry &reg) {
        reg.WriteString("AllowOnlyOneCopy", "yes");
        // A string width is ignored and keeps the default 640, while an integer height of 500 is
        // applied.
        reg.WriteString("MWinWidth", "wide");
        reg.WriteInteger("MWinHeight", 500);
        reg.WriteString("EditorFontSize", "big");
        reg.WriteInteger("EditorFontName", 12);
        reg.WriteString("EditorGutterVisible", "no");
        reg.WriteString("SCL_Delay", "soon");
        reg.WriteInteger("LastWorkDir", 3);
        reg.WriteInteger("TC_Titles", 5);
        reg.WriteString("HighlighterOn", "off");
    });
    // A string width for the first proposal gives 300, unlike the 350 written when the value is
    // absent.
    WithKey(ProductKey, [](TRegistry &reg) { reg.WriteString("SynCompletionProposal1_Width", "x"); });
    Start();
    EXPECT_EQ(Form->width(), 640);
    EXPECT_EQ(Form->height(), 500);
    EXPECT_EQ(Form->EditorSettings().EditorFontSize, 10);
    EXPECT_EQ(Form->EditorSettings().EditorFontName, "Courier New");
    EXPECT_TRUE(Form->EditorSettings().EditorGutterVisible);
    EXPECT_EQ(Form->SynCompletionProposal2->TimerInterval, 1000);
    EXPECT_EQ(Form->SynCompletionProposal1->Width, 300);
    // The integer work folder is ignored, so the current folder is used.
    EXPECT_EQ(Form->LastWorkDir, FromQPath(QDir::currentPath()));
    EXPECT_EQ(Form->TC_Titles->Count(), 0);
    // Start-up still completes: the log body ends with its closing line.
    EXPECT_EQ(LogBody().back(), "======");
}

TEST_F(MainWindow, EditorAndToolSettingsAreRead)
{
    WithSettings([](TRegistry &reg) {
        reg.WriteInteger("EditorRightEdgeColor", 0x0000FF);
        reg.WriteInteger("EditorColor", 0x00FFFFFF);
        reg.WriteBool("EditorGutterVisible", false);
        reg.WriteString("EditorFontName", "DejaVu Sans Mono");
        reg.WriteInteger("EditorFontSize", 14);
        reg.WriteInteger("EditorRightEdge", 100);
        reg.WriteInteger("EditorTabWidth", 4);
        reg.WriteBool("EditorHighlightTXT", false);
        reg.WriteBool("EditorWtiteDateTag", false);
        reg.WriteInteger("SCL_Delay", 250);
        reg.WriteString("TC_FileNames", "/bin/a\r\n/bin/b\r\n");
        reg.WriteString("TC_Titles", "A\r\n");
        reg.WriteString("SearchTextHistory", "one\r\ntwo\r\n");
    });
    Start();
    EXPECT_EQ(Form->EditorSettings().EditorRightEdgeColor, 0x0000FF);
    EXPECT_EQ(Form->EditorSettings().EditorColor, 0x00FFFFFF);
    EXPECT_FALSE(Form->EditorSettings().EditorGutterVisible);
    EXPECT_EQ(Form->EditorSettings().EditorFontName, "DejaVu Sans Mono");
    EXPECT_EQ(Form->EditorSettings().EditorFontSize, 14);
    EXPECT_EQ(Form->EditorSettings().EditorRightEdge, 100);
    EXPECT_EQ(Form->EditorSettings().EditorTabWidth, 4);
    EXPECT_FALSE(Form->EditorSettings().EditorHighlightTXT);
    // EditorHighlightKAS was not written and keeps its default, true.
    EXPECT_TRUE(Form->EditorSettings().EditorHighlightKAS);
    EXPECT_FALSE(Form->EditorSettings().EditorWtiteDateTag);
    EXPECT_EQ(Form->EditorSettings().EditorSelectedColourBackground, TColor(0x80000002));
    EXPECT_EQ(Form->SynCompletionProposal2->TimerInterval, 250);
    EXPECT_EQ(Form->TC_FileNames->Count(), 2);
    EXPECT_EQ(Form->TC_Titles->Count(), 1);
    EXPECT_EQ(Form->SearchState().SearchTextHistory, "one\r\ntwo\r\n");
    EXPECT_TRUE(Form->SearchState().SearchFromCaret);
    EXPECT_TRUE(Form->SearchState().ReplaceFromCaret);
}

TEST_F(MainWindow, ShowingOpensArgumentsThatExistWithAKind)
{
    const AnsiString kas = MakeFile("a.kas"), log = MakeFile("b.LOG"), txt = MakeFile("c.txt");
    const AnsiString png = MakeFile("d.png"), kat = MakeFile("e.kat");
    // The missing file and the .png are skipped and the rest open in argument order. The extension
    // test ignores letter case, as b.LOG shows.
    Start({kas, Root + "/missing.kas", log, png, txt, kat});
    Show();
    EXPECT_EQ(Captions(), Lines({kas, log, txt, kat}));
    EXPECT_EQ(Form->TabSet1->count(), 4);
    EXPECT_TRUE(Form->TabSet1->isVisible());
    Form->ActionList1->UpdateActions();
    EXPECT_FALSE(Form->BannerPanel->isVisible());
}

TEST_F(MainWindow, TextArgumentOpensAsCommandTableWhenAsked)
{
    const AnsiString txt = MakeFile("c.txt");
    // With OpenTXTAsCMD set, a .txt argument opens as a command table.
    WithSettings([](TRegistry &reg) { reg.WriteBool("OpenTXTAsCMD", true); });
    Start({txt});
    Show();
    ASSERT_EQ(Captions(), Lines({txt}));
    EXPECT_EQ(Form->OpeningKind, "CMD_Document");
}

TEST_F(MainWindow, LastFileIsReopenedOnlyUnderItsConditions)
{
    const AnsiString kas = MakeFile("last.kas"), log = MakeFile("last.log"), arg = MakeFile("arg.kat");
    const struct
    {
        const char *Name;
        AnsiString LastFile;
        int OpenLastFile;   // -1: value missing
        std::vector<AnsiString> Args;
        Lines Expected;
    } cases[] = {
        {"reopened", kas, 1, {}, {kas}},
        {"switch off", kas, 0, {}, {}},
        {"switch missing", kas, -1, {}, {}},
        {"file gone", Root + "/gone.kas", 1, {}, {}},
        {"argument given", kas, 1, {arg}, {arg}},
        {"log not reopened", log, 1, {}, {}},
    };
    for (const auto &c : cases) {
        WithSettings([&](TRegistry &reg) {
            reg.WriteString("LastFile", c.LastFile);
            // -1 deletes the switch so its absence is tested, not a false value.
            if (c.OpenLastFile < 0)
                reg.DeleteValue("OpenLastFile");
            else
                reg.WriteBool("OpenLastFile", c.OpenLastFile == 1);
        });
        Start(c.Args);
        Show();
        EXPECT_EQ(Captions(), c.Expected) << c.Name;
        Close();
    }
}

TEST_F(MainWindow, StartUpLogOpensWhenAsked)
{
    WithSettings([](TRegistry &reg) { reg.WriteBool("OpenLoadingLogAtStarting", true); });
    Start();
    Show();
    // The log is opened as a plain text document.
    EXPECT_EQ(Captions(), Lines({LogPath()}));
    EXPECT_EQ(Form->OpeningKind, "TXT_Document");
}

TEST_F(MainWindow, FileNameMessageOpensByExtensionWithoutTestingTheFile)
{
    Start();
    Show();
    // The file name message opens by extension alone: new.kao does not exist yet still opens.
    EXPECT_TRUE(Form->WndProc(Form->WM_QUIL_FileNameToOpen, Root + "/new.kao"));
    // A .doc name is accepted but opens nothing.
    EXPECT_TRUE(Form->WndProc(Form->WM_QUIL_FileNameToOpen, Root + "/other.doc"));
    EXPECT_TRUE(Form->WndProc(Form->WM_QUIL_PasteTblCellFromClipboard, ""));
    // An unregistered message number is not handled and returns false.
    EXPECT_FALSE(Form->WndProc(0xC0FFu, Root + "/x.kas"));
    EXPECT_EQ(Captions(), Lines({Root + "/new.kao"}));
    EXPECT_EQ(Form->OpeningKind, "KAO_Document");
}

TEST_F(MainWindow, TabClickActivatesTheWindowOfThatNumber)
{
    Start();
    Show();
    for (const char *name : {"/one.kas", "/two.kas", "/three.kas"}) Form->OpenDocument(Root + name, "KAS_Document");
    Form->TabSet1->setCurrentIndex(1);
    // The tab click activates the window whose number is the tab index and updates the tooltip.
    Form->TabSet1Click();
    EXPECT_EQ(Form->ActiveMDIChild(), Form->MDIChildren(1));
    EXPECT_EQ(Form->TabSet1->toolTip(), ToQPath(Root + "/two.kas (Ctrl+Tab)"));

    Form->MDIChildren(1)->showNormal();
    // Maximixed1Click maximizes the active child, which then enables the maximize action.
    Form->Maximixed1Click();
    EXPECT_TRUE(Form->MDIChildren(1)->isMaximized());
    Form->ActionList1->UpdateActions();
    EXPECT_TRUE(Form->MaximizedWin_Action1->isEnabled());
}

TEST_F(MainWindow, ShutDownStoresSettingsAndTheNextStartReadsThem)
{
    WithSettings([&](TRegistry &reg) {
        reg.WriteString("ReplaceTextHistory", "kept\r\n");
        for (int i = 0; i < 3; ++i) reg.WriteString("ReOpen" + IntToStr(i), Root + "/old" + IntToStr(i) + ".kas");
    });
    Start();
    Show();
    Form->resize(700, 520);
    Form->move(40, 30);
    Form->LastWorkDir = Root;
    Form->SearchState().SearchTextHistory = "find\r\n";
    Form->SearchState().ReplaceSearchTextHistory = "what\r\n";
    // An empty replace history leaves the stored one in place, as "kept" shows afterward.
    Form->SearchState().ReplaceTextHistory = "";
    Form->ReopenListUpdate(Root + "/new.kas");
    // The old list is old0, old1, old2. Adding new gives new, old0, old1, old2. OLD1 matches old1
    // ignoring case, so it moves to the front with its new spelling: OLD1, new, old0, old2.
    Form->ReopenListUpdate(Root + "/OLD1.kas");   // the same path in another letter case moves up
    const QRect bounds(Form->x(), Form->y(), Form->width(), Form->height());
    Close();

    WithSettings([&](TRegistry &reg) {
        EXPECT_EQ(reg.ReadInteger("MWinTop"), bounds.y());
        EXPECT_EQ(reg.ReadInteger("MWinLeft"), bounds.x());
        EXPECT_EQ(reg.ReadInteger("MWinWidth"), 700);
        EXPECT_EQ(reg.ReadInteger("MWinHeight"), 520);
        EXPECT_EQ(reg.ReadString("LastWorkDir"), Root);
        EXPECT_EQ(reg.ReadString("SearchTextHistory"), "find\r\n");
        EXPECT_EQ(reg.ReadString("ReplaceSearchTextHistory"), "what\r\n");
        EXPECT_EQ(reg.ReadString("ReplaceTextHistory"), "kept\r\n");
        EXPECT_EQ(reg.ReadString("ReOpen0"), Root + "/OLD1.kas");
        EXPECT_EQ(reg.ReadString("ReOpen1"), Root + "/new.kas");
        EXPECT_EQ(reg.ReadString("ReOpen2"), Root + "/old0.kas");
        EXPECT_EQ(reg.ReadString("ReOpen3"), Root + "/old2.kas");
        EXPECT_FALSE(reg.ValueExists("ReOpen4"));
    });

    Start();
    EXPECT_EQ(Form->width(), 700);
    EXPECT_EQ(Form->height(), 520);
    EXPECT_EQ(Form->x(), bounds.x());
    EXPECT_EQ(Form->y(), bounds.y());
    EXPECT_EQ(Form->LastWorkDir, Root);
    EXPECT_EQ(Form->SearchState().SearchTextHistory, "find\r\n");
    // Start reloads the stored list in the same order, and the reopen submenu gets one item per
    // entry.
    EXPECT_EQ(Form->ReopenList(), QStringList({ToQPath(Root + "/OLD1.kas"), ToQPath(Root + "/new.kas"),
                                               ToQPath(Root + "/old0.kas"), ToQPath(Root + "/old2.kas")}));
    EXPECT_EQ(Form->PopupMenu4->actions().size(), 4);
    EXPECT_TRUE(Form->Reopen1->isEnabled());
}

TEST_F(MainWindow, ReopenListKeepsEveryEntryAtShutDownAndLoadsTwenty)
{
    Start();
    // Twenty-five entries are all written at shut-down, but only the newest twenty, f24 first, are
    // loaded.
    for (int i = 0; i < 25; ++i) Form->ReopenListUpdate(Root + "/f" + IntToStr(i) + ".kas");
    Close();
    WithSettings([](TRegistry &reg) { EXPECT_TRUE(reg.ValueExists("ReOpen24")); });
    Start();
    ASSERT_EQ(Form->ReopenList().size(), 20);
    EXPECT_EQ(Form->ReopenList().front(), ToQPath(Root + "/f24.kas"));
    const Lines body = LogBody();
    EXPECT_NE(std::find(body.begin(), body.end(), "  Reopen history: 20 items."), body.end());
}

TEST_F(MainWindow, MissingReopenEntryIsReportedAndLeavesBothMenus)
{
    const AnsiString there = MakeFile("there.kas");
    Start();
    Form->ReopenListUpdate(Root + "/gone.kas");
    Form->ReopenListUpdate(there);
    MessageBoxRecorder boxes;
    // The list is there, then gone, so item 1 is the missing file.
    Form->ReOpenItemsClick(Form->PopupMenu4->actions().at(1));
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_EQ(boxes.Calls[0].Text, "File \"" + Root + "/gone.kas\" not found!");
    EXPECT_EQ(boxes.Calls[0].Caption, "Quillet");
    EXPECT_EQ(boxes.Calls[0].Flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
    // The missing entry is dropped from the list and from both menus.
    EXPECT_EQ(Form->ReopenList(), QStringList({ToQPath(there)}));
    EXPECT_EQ(Form->PopupMenu4->actions().size(), 1);
    // The Reopen1 submenu holds the same entries, and its first item opens the existing file.
    Form->ReOpenItemsClick(Form->Reopen1->actions().at(0));
    EXPECT_EQ(Captions(), Lines({there}));
}

// A document window that refuses to close.
class StubbornWindow : public QMdiSubWindow
{
protected:
    // Ignoring the close event makes this child refuse every close request.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

TEST_F(MainWindow, ADocumentThatRefusesStopsTheShutDown)
{
    Start();
    Show();
    Form->MdiArea->addSubWindow(new StubbornWindow)->show();
    Form->move(11, 12);
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->isVisible());
    // A refused close skips the settings write, so no bounds are stored.
    WithSettings([](TRegistry &reg) { EXPECT_FALSE(reg.ValueExists("MWinTop")); });
}

TEST_F(MainWindow, ExitActionClosesAndStores)
{
    Start();
    Show();
    Form->FileExit1->trigger();
    EXPECT_FALSE(Form->isVisible());
    // Exit goes through the same close path and stores the bounds.
    WithSettings([](TRegistry &reg) { EXPECT_TRUE(reg.ValueExists("MWinWidth")); });
}

TEST_F(MainWindow, AboutShowsTheAboutBoxAndTheBannerOpensItsPage)
{
    Start();
    // The recorder answers every modal dialog with OK and records its class name.
    ModalRecorder dialogs([](QDialog *) { return mrOk; });
    Form->HelpAbout1->trigger();
    EXPECT_EQ(dialogs.ClassNames, std::vector<AnsiString>({"TAboutBox"}));
    ShellRecording shell;
    Form->BannerClick();
    ASSERT_EQ(shell.Calls().size(), 1u);
    // The banner click makes exactly one shell-open request.
    EXPECT_EQ(shell.Calls()[0].Kind, ShellCall::scShellOpen);
}

TEST_F(MainWindow, ResizeCentresTheBanner)
{
    Start();
    Show();
    Form->resize(900, 700);
    QCoreApplication::processEvents();
    const QWidget *area = Form->MdiArea;
    // The banner is centred in the MDI area, with integer division for odd remainders.
    EXPECT_EQ(Form->BannerPanel->x(), (area->width() - Form->BannerPanel->width()) / 2);
    EXPECT_EQ(Form->BannerPanel->y(), (area->height() - Form->BannerPanel->height()) / 2);
}

TEST_F(MainWindow, SplashOfASecondCopyStaysHiddenAndThatCopyRunsWhenAllowed)
{
    // This process holds the first copy's lock, so the semaphore below finds it already taken.
    HoldLockAsFirstCopy();
    WithSettings([](TRegistry &reg) { reg.WriteBool("AllowOnlyOneCopy", false); });
    TNamedSemaphore second(SemaphoreName, SettingsFile);
    ASSERT_TRUE(second.AlreadyExisted());
    TSplashForm splash;
    // The global splash is set before Start so start-up reports to it, and cleared before the
    // local splash is destroyed.
    SplashForm = &splash;
    splash.ShowForCopy(second.AlreadyExisted());
    EXPECT_EQ(splash.Tag, 1);
    EXPECT_FALSE(splash.isVisible());
    Start();
    SplashForm = nullptr;
    // With more than one copy allowed, the second copy keeps running rather than handing over, and
    // its log completes.
    EXPECT_FALSE(Form->HandedOver());
    EXPECT_EQ(LogBody().back(), "======");
}

TEST_F(MainWindow, SplashOfTheFirstCopyShowsTheSteps)
{
    TSplashForm splash;
    SplashForm = &splash;
    // As the first copy, the splash is shown with its release label and ends at "Done!" once the
    // main window is built.
    splash.ShowForCopy(false);
    EXPECT_EQ(splash.Tag, 0);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.Label2->text().startsWith("Release: "));
    Start();
    SplashForm = nullptr;
    EXPECT_EQ(splash.Label1->text(), "Done!");
    EXPECT_EQ(splash.size(), QSize(300, 250));
}

} // namespace

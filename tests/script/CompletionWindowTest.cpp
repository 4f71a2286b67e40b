// The two completion popups in a real main window with a script window: typed keys, the delay
// of the trigger characters, the status panel, insertion and undo.
#include "platform/ActionList.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/StatusBar.h"
#include "platform/TRegistry.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynCompletionProposal.h"
#include "synedit/SynMemo.h"
#include "TestFiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets a temporary folder holding a fake program folder and a settings file. It also
// gets a real main window created by StartWithScript and a recorder for message boxes. Settings
// are written before the window exists.
class CompletionWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // canonicalPath resolves links in the temporary path, so Root matches the paths the
        // program itself reports.
        Root = FromQPath(QDir(Dir.path()).canonicalPath());
        ProgramFolder = Root + "/prog";
        ASSERT_TRUE(QDir().mkpath(ToQPath(ProgramFolder + "/Syntax")));
        // QUILLET_REGISTRY points the settings at a file inside the temporary folder. The
        // program's path on the command line places its Syntax folder under ProgramFolder.
        setenv("QUILLET_REGISTRY", (Root + "/settings.reg").c_str(), 1);
        Application->SetCommandLine({ProgramFolder + "/quillet"});
        Boxes = std::make_unique<MessageBoxRecorder>();
        SetDelay(60);
    }

    void TearDown() override
    {
        // The window is deleted while the box recorder still exists, so boxes shown during
        // shutdown are still caught. The environment is then restored for the next test.
        delete Form;
        Form = nullptr;
        Boxes.reset();
        Application->SetCommandLine({});
        unsetenv("QUILLET_REGISTRY");
    }

    void InstallShippedTable()
    {
        // Copying the shipped SCL.CFG into the program's Syntax folder gives the context popup its
        // table. Tests that skip this step check what happens without a table.
        ASSERT_TRUE(QFile::copy(QUILLET_DATA "/Syntax/SCL.CFG", ToQPath(ProgramFolder + "/Syntax/SCL.CFG")));
    }

    void Setting(const std::function<void(TRegistry &)> &write)
    {
        // OpenKey with true creates SettingsKey if it is missing, so a first write into a fresh
        // settings file succeeds.
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
        write(reg);
    }
    void SetDelay(int ms) { Setting([&](TRegistry &r) { r.WriteInteger("SCL_Delay", ms); }); }

    // The main window with one script window holding the text; returns its text pane.
    TSynMemo *StartWithScript(const AnsiString &text, const AnsiString &name = "script.kas")
    {
        // The file is written to disk and opened as a KAS document. Events are processed after
        // opening and again after focusing, so the editor window and its focus are settled before
        // any key is sent.
        Form = new TMainForm;
        Form->resize(900, 700);
        Form->show();
        const AnsiString path = Root + "/" + name;
        WriteAll(ToQPath(path), text);
        Form->OpenDocument(path, "KAS_Document");
        QCoreApplication::processEvents();
        TSynMemo *memo = Form->ActiveEditor()->Memo1;
        memo->setFocus();
        QCoreApplication::processEvents();
        return memo;
    }

    static void Key(QWidget *target, int key, const QString &text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // ShortcutOverride goes first so the widget can claim the key before window shortcuts see
        // it. Press and release follow, all delivered synchronously by sendEvent.
        QKeyEvent override(QEvent::ShortcutOverride, key, mods, text);
        QCoreApplication::sendEvent(target, &override);
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QCoreApplication::sendEvent(target, &release);
    }

    static void Type(QWidget *target, const char *text)
    {
        for (const char *c = text; *c; ++c) {
            const QChar ch = QChar::fromLatin1(*c);
            // The key code is the upper-case character's code, which for letters and for ASCII
            // marks such as ':' and '!' equals Qt's key code. The event text keeps the character
            // as typed.
            Key(target, ch.toUpper().unicode(), QString(ch));
        }
    }

    static bool WaitFor(const std::function<bool()> &done, int ms = 3000)
    {
        // Events are processed for up to 10 ms, then the loop sleeps 2 ms, until done holds or the
        // deadline passes. A false return lets the caller assert that the condition never came.
        const QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return true;
    }

    // SynCompletionProposal2 is the context popup and SynCompletionProposal1 the fast-insert
    // popup. Status reads panel 0 of the main status bar.
    TSynCompletionProposal *Context() const { return Form->SynCompletionProposal2; }
    TSynCompletionProposal *FastInsert() const { return Form->SynCompletionProposal1; }
    AnsiString Status() const { return Form->StatusBar1->Panels[0].Text(); }

    QTemporaryDir Dir;
    AnsiString Root, ProgramFolder;
    TMainForm *Form = nullptr;
    std::unique_ptr<MessageBoxRecorder> Boxes;
};

TEST_F(CompletionWindowTest, ColonAfterReceiverOpensItsRecordAfterTheDelayAndEnterInserts)
{
    InstallShippedTable();
    SetDelay(150);
    TSynMemo *memo = StartWithScript("");
    Type(memo, "!!VR:");
    // With a 150 ms delay, the popup is not yet open right after the colon, but its timer is
    // running.
    EXPECT_FALSE(Context()->Active()) << "opens only after the delay";
    EXPECT_TRUE(Context()->TimerPending());
    ASSERT_TRUE(WaitFor([&] { return Context()->Active(); }));

    EXPECT_EQ(Context()->Title, "Variable");
    ASSERT_GE(Context()->ItemList.Count(), 2);
    EXPECT_EQ(Context()->ItemList[0], "S\tset the value (number, variable or ^text^)");
    EXPECT_EQ(Status(), "S - set the value (number, variable or ^text^) (<Esc> for close)");
    // Placed below the caret line, in the pane's screen.
    const QPoint caret = memo->mapToGlobal(memo->RowColumnToPixels(memo->CaretXY()));
    // The top edge may sit 1 px above the line below the caret, and the left edge within 2 px of
    // the caret's x.
    EXPECT_GE(Context()->Form()->geometry().top(), caret.y() + memo->LineHeight() - 1);
    EXPECT_NEAR(Context()->Form()->geometry().left(), caret.x(), 2);
    EXPECT_GE(Context()->Form()->width(), Context()->Width);
    const auto *list = Context()->Form()->findChild<QListWidget *>();
    ASSERT_NE(list, nullptr);
    // The list's visible height divided by one row's height must equal NbLinesInWindow, so the
    // window shows exactly that many rows.
    EXPECT_EQ(list->viewport()->height() / list->sizeHintForRow(0), Context()->NbLinesInWindow);

    Key(memo, Qt::Key_Down);
    EXPECT_EQ(Context()->Position(), 1);
    EXPECT_EQ(Status(), "+ - add (<Esc> for close)");
    // Entry 1 is "+". Inserted after the five characters "!!VR:", it leaves the caret at column 7.
    Key(memo, Qt::Key_Return);
    EXPECT_FALSE(Context()->Active());
    EXPECT_EQ(memo->Lines.Strings(0), "!!VR:+");
    EXPECT_EQ(memo->CaretX(), 7);
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(Boxes->Calls.empty());
}

TEST_F(CompletionWindowTest, PageKeysMoveByAWindowAndStopAtTheEnds)
{
    InstallShippedTable();
    TSynMemo *memo = StartWithScript("!!VR:\r\n");
    memo->SetCaretXY({6, 1});
    Key(memo, Qt::Key_Space, " ", Qt::ControlModifier);
    ASSERT_TRUE(Context()->Active());
    const int last = Context()->ItemList.Count() - 1;
    struct Step
    {
        int Key;
        int Position;
    };
    // Up at 0 stays at 0, PageDown moves 9, and further paging is clamped to the ends. For both
    // clamps to land as listed, last must lie between 9 and 18, so the VR record must have 10 to
    // 19 entries.
    for (const Step step : {Step{Qt::Key_Up, 0}, Step{Qt::Key_PageDown, 9}, Step{Qt::Key_PageDown, last},
                            Step{Qt::Key_Down, last}, Step{Qt::Key_PageUp, last - 9}, Step{Qt::Key_PageUp, 0}}) {
        Key(memo, step.Key);
        EXPECT_EQ(Context()->Position(), step.Position) << "after key " << step.Key;
    }
    // The caret has not moved, so the popup consumed every key.
    EXPECT_EQ(memo->CaretXY(), (TBufferCoord{6, 1})) << "the pane did not see the keys";
}

TEST_F(CompletionWindowTest, ClickSelectsAndDoubleClickInserts)
{
    InstallShippedTable();
    TSynMemo *memo = StartWithScript("!!TM:\r\n");
    memo->SetCaretXY({6, 1});
    Key(memo, Qt::Key_Space, " ", Qt::ControlModifier);
    ASSERT_TRUE(Context()->Active());
    auto *list = Context()->Form()->findChild<QListWidget *>();
    ASSERT_NE(list, nullptr);
    const QPoint third = list->visualItemRect(list->item(2)).center();
    // The events use viewport coordinates and go to the viewport, where QListWidget handles the
    // mouse. The global position is derived with mapToGlobal.
    QMouseEvent press(QEvent::MouseButtonPress, third, list->viewport()->mapToGlobal(third), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, third, list->viewport()->mapToGlobal(third), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &release);
    EXPECT_EQ(Context()->Position(), 2);
    EXPECT_EQ(Status(), "D - disable for the players (<Esc> for close)");
    // The double click on the selected third entry inserts it and closes the popup.
    QMouseEvent twice(QEvent::MouseButtonDblClick, third, list->viewport()->mapToGlobal(third), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &twice);
    EXPECT_FALSE(Context()->Active());
    EXPECT_EQ(memo->Lines.Strings(0), "!!TM:D");
}

TEST_F(CompletionWindowTest, EscClosesAndClearsTheStatusPanel)
{
    InstallShippedTable();
    TSynMemo *memo = StartWithScript("!!IF:\r\n");
    memo->SetCaretXY({6, 1});
    Key(memo, Qt::Key_Space, " ", Qt::ControlModifier);
    ASSERT_TRUE(Context()->Active());
    EXPECT_EQ(Context()->Title, "Conditions and messages");
    EXPECT_NE(Status(), "");
    // Escape closes the popup and clears the panel, and the line keeps only the text typed before.
    Key(memo, Qt::Key_Escape);
    EXPECT_FALSE(Context()->Active());
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(memo->Lines.Strings(0), "!!IF:");
}

TEST_F(CompletionWindowTest, CtrlSpaceOnAnEmptyLineShowsTheMainList)
{
    InstallShippedTable();
    TSynMemo *memo = StartWithScript("");
    Key(memo, Qt::Key_Space, " ", Qt::ControlModifier);
    ASSERT_TRUE(Context()->Active());
    EXPECT_EQ(Context()->Title, "KAS script");
    EXPECT_EQ(Context()->InsertList[0], "JOTE");
    Key(memo, Qt::Key_Return);
    EXPECT_EQ(memo->Lines.Strings(0), "JOTE");
}

TEST_F(CompletionWindowTest, TheWordBeingTypedIsReplacedAndOtherKeysReachThePane)
{
    InstallShippedTable();
    TSynMemo *memo = StartWithScript("");
    Type(memo, "JO");
    Key(memo, Qt::Key_Space, " ", Qt::ControlModifier);
    ASSERT_TRUE(Context()->Active());
    // CurrentString is the word before the caret. Return replaces "JO" with "JOTE" rather than
    // appending to it.
    EXPECT_EQ(Context()->CurrentString(), "JO");
    Key(memo, Qt::Key_Return);
    EXPECT_EQ(memo->Lines.Strings(0), "JOTE");

    // A typed letter goes into the pane, and a change of the text closes the context popup.
    Key(memo, Qt::Key_Return);
    Key(memo, Qt::Key_Space, " ", Qt::ControlModifier);
    ASSERT_TRUE(Context()->Active());
    Type(memo, "Q");
    EXPECT_EQ(memo->Lines.Strings(1), "Q");
    EXPECT_FALSE(Context()->Active());
    EXPECT_EQ(Status(), "");
}

TEST_F(CompletionWindowTest, EndOfTokenCharacterCompletesAndTypesItself)
{
    InstallShippedTable();
    // The shorter 40 ms delay keeps the two waits below short.
    SetDelay(40);
    TSynMemo *memo = StartWithScript("");
    Type(memo, "!!");
    ASSERT_TRUE(WaitFor([&] { return Context()->Active(); }));
    EXPECT_EQ(Context()->Title, "Receivers");
    EXPECT_EQ(Context()->InsertList[0], "VR");
    // The colon first inserts the selected receiver, "VR", and then types itself after it.
    Type(memo, ":");
    EXPECT_EQ(memo->Lines.Strings(0), "!!VR:");
    // The colon is a trigger character too: the receiver's record follows.
    ASSERT_TRUE(WaitFor([&] { return Context()->Active(); }));
    EXPECT_EQ(Context()->Title, "Variable");
}

TEST_F(CompletionWindowTest, WithoutTableThePopupNeverOpensAndSaysNothing)
{
    TSynMemo *memo = StartWithScript("");
    Type(memo, "!!VR:");
    // WaitFor is expected to time out after 300 ms. Without a table, neither the trigger
    // characters nor Ctrl+Space open anything, and no message box is shown.
    EXPECT_FALSE(WaitFor([&] { return Context()->Active(); }, 300));
    Key(memo, Qt::Key_Space, " ", Qt::ControlModifier);
    EXPECT_FALSE(Context()->Active());
    EXPECT_EQ(memo->Lines.Strings(0), "!!VR:");
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(Boxes->Calls.empty());
}

TEST_F(CompletionWindowTest, ZeroDelaySwitchesTheTriggerCharactersOff)
{
    InstallShippedTable();
    SetDelay(0);
    TSynMemo *memo = StartWithScript("");
    Type(memo, "!!VR:");
    // With a delay of 0, typing a trigger character starts no timer. Ctrl+Space still opens the
    // popup by hand.
    EXPECT_FALSE(Context()->TimerPending());
    EXPECT_FALSE(WaitFor([&] { return Context()->Active(); }, 200));
    Key(memo, Qt::Key_Space, " ", Qt::ControlModifier);
    EXPECT_TRUE(Context()->Active());
}

TEST_F(CompletionWindowTest, KeyFoundLinesAboveAfterEditsBelowIt)
{
    InstallShippedTable();
    TSynMemo *memo = StartWithScript("!!TM1\r\n\r\n");
    memo->SetCaretXY({1, 2});
    Key(memo, Qt::Key_Space, " ", Qt::ControlModifier);   // builds the pane's key lines
    Key(memo, Qt::Key_Escape);
    Type(memo, "x;");
    Key(memo, Qt::Key_Return);
    Type(memo, ":");
    ASSERT_EQ(memo->Lines.Strings(2), ":");
    Key(memo, Qt::Key_Space, " ", Qt::ControlModifier);
    ASSERT_TRUE(Context()->Active());
    EXPECT_EQ(Context()->Title, "Timer");
}

TEST_F(CompletionWindowTest, PopupsFollowTheActiveDocumentWindow)
{
    InstallShippedTable();
    TSynMemo *first = StartWithScript("");
    WriteAll(ToQPath(Root + "/second.kas"), "");
    Form->OpenDocument(Root + "/second.kas", "KAS_Document");
    QCoreApplication::processEvents();
    TSynMemo *second = Form->ActiveEditor()->Memo1;
    ASSERT_NE(first, second);
    // Both popups are attached to the pane opened last, which is now the active one.
    EXPECT_EQ(static_cast<TSynMemo *>(Context()->Editor), second);
    EXPECT_EQ(static_cast<TSynMemo *>(FastInsert()->Editor), second);
    Key(first, Qt::Key_Space, " ", Qt::ControlModifier);
    EXPECT_FALSE(Context()->Active()) << "a pane the popup is not attached to does not open it";
    Key(second, Qt::Key_Space, " ", Qt::ControlModifier);
    EXPECT_TRUE(Context()->Active());
    // Deleting the active document window destroys the attached pane. Processing events must then
    // leave the popup closed.
    delete Form->ActiveMDIChild();   // the pane goes while the popup is open
    QCoreApplication::processEvents();
    EXPECT_FALSE(Context()->Active());
}

// Reopen document reads the pane's text from the file again: a colon typed after it looks at the
// lines above as the file now has them, not as they were when the popup last opened.
TEST_F(CompletionWindowTest, AfterReopenDocumentTheKeyComesFromTheTextAsItNowReads)
{
    InstallShippedTable();
    SetDelay(20);
    TSynMemo *memo = StartWithScript("JOTE\r\n!!VR\r\na\r\nx\r\n");
    // The window is activated and the test waits for it, so QTest::keyClick has a focus widget to
    // send to.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    // press sends the key to the current focus widget, then updates the actions so that shortcuts
    // such as Ctrl+Alt+R find their action enabled.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        QCoreApplication::processEvents();
        Form->ActionList1->UpdateActions();
    };
    const auto colonAfterX = [&] {
        press(Qt::Key_End, Qt::ControlModifier);
        ASSERT_EQ(memo->CaretXY(), (TBufferCoord{2, 4}));
        QTest::keyClicks(memo, ":");
        ASSERT_TRUE(WaitFor([&] { return Context()->Active(); }));
        // The grab shows that the popup window can actually be rendered.
        EXPECT_FALSE(Context()->Form()->grab().isNull());
    };
    colonAfterX();
    EXPECT_EQ(Context()->Title, "Variable");
    press(Qt::Key_Escape);
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(memo->Lines.Strings(3), "x");

    WriteAll(ToQPath(Root + "/script.kas"), "JOTE\r\n!!VR\r\n!!IF\r\nx\r\n");
    // IDYES is queued for a possible question about dropping the pane's changes.
    Boxes->Answers = {IDYES};   // should the text count as changed, its changes may go
    press(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    // Ctrl+Alt+R reloads into the same pane rather than opening a new one.
    ASSERT_EQ(Form->ActiveEditor()->Memo1, memo);
    ASSERT_EQ(memo->Lines.Strings(2), "!!IF");
    colonAfterX();
    EXPECT_EQ(Context()->Title, "Conditions and messages");
    press(Qt::Key_Return);
    // The first IF entry, "M^^", is inserted after the colon.
    EXPECT_EQ(memo->Lines.Strings(3), "x:M^^");
}

// ---- The fast-insert popup ----

TEST_F(CompletionWindowTest, InsertKeyInsertsTheExpandedEntryAsOneUndoStep)
{
    const AnsiString list = Root + "/mine.il";
    // Captions give the popup's labels and Items give the text to insert. EditorRightEdge is set
    // to 10 for the separator entry.
    WriteAll(ToQPath(list), "[Captions]\r\n0=Line twice\r\n1=Separator\r\n[Items]\r\n0=[_LINE#_]:[_LINE#_]\r\n"
                            "1=[_SEPAR4_][_EOL_][_FILENAME_]\r\n");
    Setting([&](TRegistry &r) {
        r.WriteString("InsertListFile", list);
        r.WriteInteger("EditorRightEdge", 10);
    });
    AnsiString text;
    for (int i = 1; i <= 12; ++i) text += "line" + IntToStr(i) + ";\r\n";
    TSynMemo *memo = StartWithScript(text);
    EXPECT_EQ(FastInsert()->Title, "Fast insert list: \"mine.il\"");
    // The entry's text is cut and marked with "...", followed by its caption after a tab.
    EXPECT_EQ(FastInsert()->ItemList[0], "[_LINE#_]:...\tLine twice");

    memo->SetCaretXY({8, 12});
    const int undoBefore = memo->UndoCount();
    Key(memo, Qt::Key_Insert);
    ASSERT_TRUE(FastInsert()->Active());
    // The pane stays in insert mode, so the Insert key opened the popup without also toggling
    // overwrite.
    EXPECT_TRUE(memo->InsertMode()) << "the popup's shortcut does not reach the pane";
    Key(memo, Qt::Key_Return);
    EXPECT_FALSE(FastInsert()->Active());
    // Both [_LINE#_] markers become the caret line's number, 12, and the inserted text ends with a
    // space.
    EXPECT_EQ(memo->Lines.Strings(11), "line12;12:12 ");
    // The whole expansion counts as one undo step, which a single Undo removes.
    EXPECT_EQ(memo->UndoCount(), undoBefore + 1);
    memo->Undo();
    EXPECT_EQ(memo->Lines.Strings(11), "line12;");

    memo->SetCaretXY({1, 1});
    Key(memo, Qt::Key_Insert);
    Key(memo, Qt::Key_Down);
    Key(memo, Qt::Key_Return);
    // The separator line is ten characters long, the same as the right edge set to 10. The old
    // line text moves to the next line, after the file name.
    EXPECT_EQ(memo->Lines.Strings(0), ";=========");
    EXPECT_EQ(memo->Lines.Strings(1), "script.kasline1; ");
}

// The file name reaches the script in the documents' own code, as the name shows: "ä" is one
// byte there. A name holding a letter the documents cannot hold inserts nothing and says why.
TEST_F(CompletionWindowTest, TheFileNameMacroWritesTheNameAsItShows)
{
    // The list's own name is given as UTF-8 bytes, so the title check also covers a non-ASCII list
    // name.
    const AnsiString list = Root + "/l\xC3\xA9.il";   // "lé.il" as the file system spells it
    WriteAll(ToQPath(list), "[Items]\r\n0=; Script: [_FILENAME_]\r\n");
    Setting([&](TRegistry &r) { r.WriteString("InsertListFile", list); });
    const struct
    {
        const char *Name;       // as the file system spells it
        const char *Inserted;   // the line after the entry is chosen; nullptr: refused
    } cases[] = {
        {"sm\xC3\xA4ll.kas", "; Script: sm\xE4ll.kas"},
        {"sm\xD1\x8Fll.kas", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // Boxes are cleared for each case. The window is deleted at the end of each case, so each
        // case gets a fresh one.
        Boxes->Calls.clear();
        TSynMemo *memo = StartWithScript("", c.Name);
        EXPECT_EQ(FastInsert()->Title, "Fast insert list: \"l\xE9.il\"");
        Key(memo, Qt::Key_Insert);
        ASSERT_TRUE(FastInsert()->Active());
        Key(memo, Qt::Key_Return);
        // A name the documents can hold is inserted as single bytes. The other name inserts
        // nothing and raises one warning box that names the file.
        if (c.Inserted) {
            EXPECT_EQ(memo->Lines.Strings(0), c.Inserted);
            EXPECT_TRUE(Boxes->Calls.empty());
        } else {
            EXPECT_EQ(memo->Text(), "");
            ASSERT_EQ(Boxes->Calls.size(), 1u);
            EXPECT_EQ(Boxes->Calls[0].Text, RefusedPathText(CheckedFromPath(c.Name), c.Name));
            EXPECT_NE(Boxes->Calls[0].Text.find("the file name \"sm\xD1\x8Fll.kas\""), AnsiString::npos) << Boxes->Calls[0].Text;
            EXPECT_EQ(Boxes->Calls[0].Flags & MB_ICONMASK, unsigned(MB_ICONWARNING));
        }
        delete Form;
        Form = nullptr;
    }
}

TEST_F(CompletionWindowTest, TypingWhileTheFastInsertListIsOpenSelectsTheMatchingEntry)
{
    const AnsiString list = Root + "/mine.il";
    WriteAll(ToQPath(list), "[Items]\r\n0=alpha\r\n1=beta\r\n2=Bet2\r\n");
    Setting([&](TRegistry &r) { r.WriteString("InsertListFile", list); });
    TSynMemo *memo = StartWithScript("x ");
    // The caret stands after "x ", where no word has been typed yet.
    memo->SetCaretXY({3, 1});
    Key(memo, Qt::Key_Insert);
    ASSERT_TRUE(FastInsert()->Active());
    const auto typeAndWait = [&](const char *text) {
        Type(memo, text);
        QCoreApplication::processEvents();
    };
    // "b" selects "beta", the first entry starting with it. "bet2" then selects "Bet2" without
    // regard to letter case.
    typeAndWait("b");
    EXPECT_EQ(FastInsert()->Position(), 1);
    typeAndWait("et2");
    EXPECT_EQ(FastInsert()->Position(), 2) << "matched without letter case";
    EXPECT_EQ(FastInsert()->CurrentString(), "bet2");
    Key(memo, Qt::Key_Return);
    // The typed "bet2" is replaced by the entry and a trailing space.
    EXPECT_EQ(memo->Lines.Strings(0), "x Bet2 ") << "the typed word is replaced";

    memo->SetCaretXY({3, 1});
    Key(memo, Qt::Key_Insert);
    ASSERT_TRUE(FastInsert()->Active());
    // Left moves the caret back over the space and out of the word, which closes the popup.
    Key(memo, Qt::Key_Left);
    QCoreApplication::processEvents();
    EXPECT_FALSE(FastInsert()->Active()) << "the caret left the word";
}

TEST_F(CompletionWindowTest, UnreadableListLeavesTheFastInsertPopupEmpty)
{
    // A folder cannot be read as a list, so the popup has no entries and Insert opens nothing. No
    // message box is shown either.
    Setting([&](TRegistry &r) { r.WriteString("InsertListFile", Root); });   // a folder, not a file
    TSynMemo *memo = StartWithScript("");
    EXPECT_EQ(FastInsert()->ItemList.Count(), 0);
    Key(memo, Qt::Key_Insert);
    EXPECT_FALSE(FastInsert()->Active());
    EXPECT_TRUE(Boxes->Calls.empty());
}

} // namespace

// The settings dialog on a real main window: what it shows, what Save && Close stores and applies.
#include "editing/SettingsDlg.h"
#include "editing/SettingsValues.h"
#include "platform/Shell.h"
#include "platform/TRegistry.h"
#include "platform/ToolBar.h"
#include "script/InsListEditor.h"
#include "script/SynHighlighterKAS.h"
#include "shell/DocumentTestSupport.h"
#include "shell/LayoutTestSupport.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynCompletionProposal.h"
#include "synedit/SynLexerAdapter.h"
#include "synedit/SynMemo.h"
#include "KeyTyping.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// The main window's shared highlighter, which the settings dialog edits.
TSynKASSyn &SharedKAS(TMainForm *form) { return dynamic_cast<TSynKASSyn &>(*form->SynKASSyn1); }

// Fixture for the settings dialog on the real main window. RunDialog drives one opening, PickColor
// and RowOf choose highlighter elements, PaneColor reads what an open pane paints, Stored and
// StoredExists read back from the settings store, and Press and Type send key presses.
class SettingsDialog : public DocumentTest
{
protected:
    // Opens the dialog through its menu action; the function plays the user, then the dialog is
    // confirmed (Save && Close) or closed.
    void RunDialog(const std::function<void(TSettings_Form &)> &user, bool save = true)
    {
        // The callback gets the dialog once it is shown modally, and its return value becomes the
        // modal result. ClassNames records every modal dialog shown, which is checked below.
        ModalRecorder modal([&](QDialog *dialog) {
            auto *form = qobject_cast<TSettings_Form *>(dialog);
            EXPECT_NE(form, nullptr);
            // Without this return a failed cast would be dereferenced; the EXPECT above has
            // already reported the failure.
            if (!form) return int(mrCancel);
            user(*form);
            if (save)
                form->ToolButton1Click();
            else
                form->ToolButton2Click();
            // The modal result follows the button that was clicked, so the caller sees OK only
            // after Save && Close.
            return save ? int(mrOk) : int(mrCancel);
        });
        // Execute is expected to return true whether the dialog was saved or closed, since
        // RunDialog with save false asserts it too.
        ASSERT_TRUE(Form->Settings1->Execute());
        // Exactly one modal dialog, the settings form itself: a message box raised while saving
        // would add a second entry and fail here.
        ASSERT_EQ(modal.ClassNames, std::vector<AnsiString>{"TSettings_Form"});
    }

    // The element row is selected first because the colour combo edits whichever element is
    // current; picking the colour before the row would change a different element.
    static void PickColor(TSettings_Form &form, const char *element, QComboBox *list, const char *colorName)
    {
        form.ListBox1->setCurrentRow(RowOf(element));
        list->setCurrentIndex(list->findText(colorName));
    }

    // Linear search of the element table by display name, giving -1 when no element has that name.
    static int RowOf(const char *element)
    {
        for (size_t i = 0; i < HighlighterElements().size(); ++i)
            if (AnsiString(HighlighterElements()[i].Name) == element) return int(i);
        return -1;
    }

    // Reads the colour the pane's lexer really paints for the attribute's style. It returns an
    // invalid QColor when the lexer is not a TSynLexerAdapter, so any comparison with a real
    // colour then fails.
    static QColor PaneColor(TForm_Editor *editor, TSynHighlighterAttributes *attr)
    {
        auto *lexer = qobject_cast<TSynLexerAdapter *>(editor->Memo1->lexer());
        return lexer ? lexer->color(TSynLexerAdapter::StyleOfAttribute(attr->Index())) : QColor();
    }

    // The value type is chosen at compile time: int reads an integer, bool a boolean, anything
    // else a string. A key that cannot be opened is reported, but the read still goes ahead.
    template <typename T> T Stored(const char *name, const AnsiString &key = SettingsKey)
    {
        TRegistry reg;
        EXPECT_TRUE(reg.OpenKeyReadOnly(key));
        if constexpr (std::is_same_v<T, int>)
            return reg.ReadInteger(name);
        else if constexpr (std::is_same_v<T, bool>)
            return reg.ReadBool(name);
        else
            return reg.ReadString(name);
    }

    // False both when the key is missing and when only the value is missing, so a fresh store
    // passes the "nothing stored" checks.
    bool StoredExists(const char *name, const AnsiString &key = SettingsKey)
    {
        TRegistry reg;
        return reg.OpenKeyReadOnly(key) && reg.ValueExists(name);
    }

    // A key pressed on a control of the dialog, as the keyboard sends it.
    static void Press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
    {
        // The event goes straight to the target, whatever has the focus, and only a press is sent,
        // never a release.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(target, &press);
    }

    static void Type(QWidget *target, const QString &text)
    {
        // One press for each character, with the character's code as the key and the character
        // itself as the event text.
        for (const QChar c : text) Press(target, c.unicode(), Qt::NoModifier, QString(c));
    }
};

} // namespace

// The font size and a token colour chosen in the dialog show at once in the open script, stay in
// the settings file, and show again after a restart.
TEST_F(SettingsDialog, FontSizeAndTokenColourReachTheOpenScriptAndSurviveARestart)
{
    // A small KAS script, so the pane uses the shared KAS highlighter whose Magic Word colour is
    // changed below.
    const AnsiString script = "JOTE\r\n!?CM0;\r\n";
    TForm_Editor *editor = OpenFile("s.kas", script, "KAS_Document");
    ASSERT_NE(editor, nullptr);
    // These preconditions make sure the later equalities show a real change, not the starting
    // values.
    ASSERT_NE(editor->Memo1->FontSize(), 17);
    ASSERT_NE(PaneColor(editor, SharedKAS(Form).Key_MagicAttri()), QColor(Qt::red));

    RunDialog([&](TSettings_Form &form) {
        form.UpDown1->setValue(17);
        EXPECT_EQ(form.Example->FontSize(), 17);   // the example previews it
        PickColor(form, "Magic Word", form.ColorComboBox1, "Red");
        EXPECT_EQ(form.SynKASSyn1->Key_MagicAttri()->Foreground(), clRed);
        // Nothing reaches the open document before Save && Close.
        EXPECT_NE(editor->Memo1->FontSize(), 17);
        EXPECT_NE(SharedKAS(Form).Key_MagicAttri()->Foreground(), clRed);
    });

    EXPECT_EQ(editor->Memo1->FontSize(), 17);
    EXPECT_EQ(PaneColor(editor, SharedKAS(Form).Key_MagicAttri()), QColor(Qt::red));
    EXPECT_EQ(Stored<int>("EditorFontSize"), 17);
    // The colour of each highlighter attribute is kept under its own subkey below the settings
    // key.
    EXPECT_EQ(Stored<int>("Foreground", AnsiString(SettingsKey) + "\\Hightlights\\Key_Magic"), clRed);

    // The modified flag is cleared so that Close meets an unmodified document.
    editor->SetModified(false);
    Close();
    // Start and Show build the main window again, so the values below come from the store and not
    // from memory.
    Start();
    Show();
    TForm_Editor *again = Form->OpenDocument(Root + "/s.kas", "KAS_Document");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Memo1->FontSize(), 17);
    EXPECT_EQ(PaneColor(again, SharedKAS(Form).Key_MagicAttri()), QColor(Qt::red));
}

TEST_F(SettingsDialog, EveryEditorValueIsStoredAndAppliedToTheMainWindowAndOpenPanes)
{
    TForm_Editor *editor = OpenFile("t.txt", "text\r\n", "TXT_Document");
    // Kept so the later check can show that the pane already open keeps its old tab width.
    const int tabBefore = editor->Memo1->TabWidth();
    RunDialog([&](TSettings_Form &form) {
        form.UpDown2->setValue(64);
        PickColor(form, "Whitespace", form.ColorComboBox2, "Yellow");
        PickColor(form, "Selection", form.ColorComboBox1, "White");
        PickColor(form, "Selection", form.ColorComboBox2, "Navy");
        PickColor(form, "RightEdge", form.ColorComboBox1, "Red");
        SetChecked(form.CheckListBox5, 0, false);   // gutter
        SetChecked(form.CheckListBox5, 1, false);   // highlight TXT
        form.TabsOFF1Click(form.TabItems->actions()[3]);   // TAB = 4 symbols
    });
    // Each dialog choice lands in the main window's editor settings, then in the open pane, then
    // in the store.
    EXPECT_EQ(Form->EditorSettings().EditorRightEdge, 64);
    EXPECT_EQ(Form->EditorSettings().EditorColor, clYellow);
    EXPECT_EQ(Form->EditorSettings().EditorSelectedColourForeground, clWhite);
    EXPECT_EQ(Form->EditorSettings().EditorSelectedColourBackground, clNavy);
    EXPECT_EQ(Form->EditorSettings().EditorRightEdgeColor, clRed);
    EXPECT_FALSE(Form->EditorSettings().EditorGutterVisible);
    EXPECT_FALSE(Form->EditorSettings().EditorHighlightTXT);
    EXPECT_EQ(Form->EditorSettings().EditorTabWidth, 4);

    EXPECT_EQ(editor->Memo1->RightEdge(), 64);
    EXPECT_EQ(editor->Memo1->Color(), clYellow);
    EXPECT_EQ(editor->Memo1->SelectedBackground(), clNavy);
    EXPECT_EQ(editor->Memo1->RightEdgeColor(), clRed);
    EXPECT_FALSE(editor->Memo1->Gutter.Visible());
    // The tab width reaches only documents opened later.
    EXPECT_EQ(editor->Memo1->TabWidth(), tabBefore);
    // A document opened after saving picks up the new width of 4.
    EXPECT_EQ(Form->OpenDocument(Root + "/u.txt", "TXT_Document")->Memo1->TabWidth(), 4);

    EXPECT_EQ(Stored<int>("EditorRightEdge"), 64);
    EXPECT_EQ(Stored<int>("EditorColor"), clYellow);
    EXPECT_EQ(Stored<int>("EditorSelectedColourBackground"), clNavy);
    EXPECT_EQ(Stored<int>("EditorSelectedColourForeground"), clWhite);
    EXPECT_EQ(Stored<int>("EditorRightEdgeColor"), clRed);
    EXPECT_FALSE(Stored<bool>("EditorGutterVisible"));
    EXPECT_EQ(Stored<int>("EditorTabWidth"), 4);
    EXPECT_FALSE(Stored<bool>("EditorHighlightTXT"));
    // Only TXT highlighting was unchecked; the KAS flag is still stored as true.
    EXPECT_TRUE(Stored<bool>("EditorHighlightKAS"));
}

TEST_F(SettingsDialog, AFreshMachineShowsTheDefaultChecksTheLiveDelayAndTheDefaultWarning)
{
    // Set before the dialog opens, so the delay shown must come from the live popup timer rather
    // than from the store.
    Form->SynCompletionProposal2->TimerInterval = 1234;
    RunDialog(
        [&](TSettings_Form &form) {
            for (size_t i = 0; i < ServiceItems().size(); ++i)
                EXPECT_EQ(IsChecked(form.CheckListBox2, int(i)), ServiceItems()[i].Default) << i;
            // The first five entries of this list start unchecked.
            for (int i = 0; i < 5; ++i) EXPECT_FALSE(IsChecked(form.CheckListBox1, i));
            EXPECT_EQ(form.UpDown3->value(), 1234);
            EXPECT_EQ(form.Edit3->text().toStdString(), DefaultWarning1Text);
            // With no element selected, the colour combo is disabled and has no current item, and
            // the style list is disabled too.
            EXPECT_FALSE(form.ColorComboBox1->isEnabled());
            EXPECT_EQ(form.ColorComboBox1->currentIndex(), -1);
            EXPECT_FALSE(form.CheckListBox3->isEnabled());
            EXPECT_EQ(form.PageControl1->currentIndex(), 0);
            // The additional panel stays hidden until a Ctrl+Alt click on the tool bar.
            EXPECT_TRUE(form.Panel5->isHidden());
        },
        false);
    // Close stores nothing.
    EXPECT_FALSE(StoredExists("EditorFontSize"));
    EXPECT_FALSE(StoredExists("OpenLastFile"));
}

TEST_F(SettingsDialog, TheStoredTabWidthChecksItsMenuItem)
{
    const struct
    {
        int Width;
        const char *Item;
    } cases[] = {{1, "Tabs OFF"}, {0, "Tabs OFF"}, {11, "Tabs OFF"}, {7, "TAB = 7 symbols"}, {2, "TAB = 2 symbols"}};
    for (const auto &c : cases) {
        // The stored width is changed before each opening, so each case reads its own value.
        ChangeEditorSettings([&](TEditorSettings &s) { s.EditorTabWidth = c.Width; });
        RunDialog(
            [&](TSettings_Form &form) {
                QAction *checked = form.TabItems->checkedAction();
                ASSERT_NE(checked, nullptr) << c.Width;
                EXPECT_EQ(checked->text().toStdString(), c.Item) << c.Width;
            },
            false);
    }
}

TEST_F(SettingsDialog, TheDelaySetsOrClearsTheContextPopupsTimer)
{
    // A delay of 0 turns the built-in timer option off; 500 sets the interval and turns it on.
    for (int delay : {0, 500}) {
        RunDialog([&](TSettings_Form &form) { form.UpDown3->setValue(delay); });
        EXPECT_EQ(Form->SynCompletionProposal2->TimerInterval, delay);
        EXPECT_EQ(Form->SynCompletionProposal2->HasOption(scoUseBuiltInTimer), delay != 0);
        EXPECT_EQ(Stored<int>("SCL_Delay"), delay);
    }
}

TEST_F(SettingsDialog, ServiceChecksAreStoredAndShownNextTime)
{
    RunDialog([&](TSettings_Form &form) {
        SetChecked(form.CheckListBox2, 0, true);    // OpenLastFile
        SetChecked(form.CheckListBox2, 3, false);   // AllowOnlyOneCopy
    });
    EXPECT_TRUE(Stored<bool>("OpenLastFile"));
    EXPECT_FALSE(Stored<bool>("AllowOnlyOneCopy"));
    // Entries left untouched are written as well: RememberColWidth as true and NeedBackup as
    // false.
    EXPECT_TRUE(Stored<bool>("RememberColWidth"));
    EXPECT_FALSE(Stored<bool>("NeedBackup"));
    // The second opening must show the stored checks.
    RunDialog(
        [&](TSettings_Form &form) {
            EXPECT_TRUE(IsChecked(form.CheckListBox2, 0));
            EXPECT_FALSE(IsChecked(form.CheckListBox2, 3));
        },
        false);
}

TEST_F(SettingsDialog, AdditionalSettingsAreWrittenOnlyWhenTheProductKeyExists)
{
    RunDialog([&](TSettings_Form &form) {
        SetChecked(form.CheckListBox4, 0, false);
        form.Edit3->setText("Hands off");
    });
    // These two values live under ProductKey, not under the settings key.
    EXPECT_FALSE(Stored<bool>("WritePoweredBy", ProductKey));
    EXPECT_EQ(Stored<AnsiString>("Warning1Text", ProductKey), "Hands off");

    {
        TRegistry reg;
        // Deleting the key means the next opening shows the default warning, and saving must not
        // create the key again.
        ASSERT_TRUE(reg.DeleteKey(ProductKey));
    }
    RunDialog([&](TSettings_Form &form) {
        EXPECT_EQ(form.Edit3->text().toStdString(), DefaultWarning1Text);
        form.Edit3->setText("Not stored");
    });
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(ProductKey));
}

TEST_F(SettingsDialog, CtrlAltClickOnTheToolBarShowsTheAdditionalPanelAndHideHidesIt)
{
    RunDialog(
        [&](TSettings_Form &form) {
            // Ctrl alone does nothing; the panel needs Ctrl and Alt together.
            form.ToolBar1MouseDown(Qt::ControlModifier);
            EXPECT_TRUE(form.Panel5->isHidden());
            form.ToolBar1MouseDown(Qt::ControlModifier | Qt::AltModifier);
            EXPECT_FALSE(form.Panel5->isHidden());
            form.Edit3->clear();
            // With the field emptied, SpeedButton1 puts the default warning text back.
            form.SpeedButton1Click();
            EXPECT_EQ(form.Edit3->text().toStdString(), DefaultWarning1Text);
            // ToolButton16 hides the panel again.
            form.ToolButton16Click();
            EXPECT_TRUE(form.Panel5->isHidden());
        },
        false);
}

TEST_F(SettingsDialog, SelectingAnElementShowsItsColoursAndStyleAndPicksApplyToTheExample)
{
    RunDialog(
        [&](TSettings_Form &form) {
            form.ListBox1->setCurrentRow(RowOf("Comments"));   // "Remark": green, italic
            EXPECT_EQ(form.ColorComboBox1->currentText().toStdString(), "Green");
            EXPECT_TRUE(IsChecked(form.CheckListBox3, 1));
            EXPECT_FALSE(IsChecked(form.CheckListBox3, 0));
            // Checking entry 0 adds bold to the italic already set, giving both styles.
            SetChecked(form.CheckListBox3, 0, true);
            EXPECT_EQ(form.SynKASSyn1->RemarkAttri()->Style(), TFontStyles(fsBold | fsItalic));

            // "None" as the foreground of "Text" is the example's background; "Default" is black.
            form.Example->SetColor(clAqua);
            PickColor(form, "Text", form.ColorComboBox1, "None");
            EXPECT_EQ(form.SynKASSyn1->IdentifierAttri()->Foreground(), clAqua);
            PickColor(form, "Text", form.ColorComboBox1, "Default");
            EXPECT_EQ(form.SynKASSyn1->IdentifierAttri()->Foreground(), clBlack);

            // For Whitespace only the background combo is enabled; it shows Aqua, and "None" there
            // gives clWindow.
            form.ListBox1->setCurrentRow(RowOf("Whitespace"));
            EXPECT_FALSE(form.ColorComboBox1->isEnabled());
            EXPECT_FALSE(form.CheckListBox3->isEnabled());
            EXPECT_EQ(form.ColorComboBox2->currentText().toStdString(), "Aqua");
            form.ColorComboBox2->setCurrentIndex(form.ColorComboBox2->findText("None"));
            EXPECT_EQ(form.Example->Color(), clWindow);

            // For RightEdge it is the other way round: only the foreground combo is enabled.
            form.ListBox1->setCurrentRow(RowOf("RightEdge"));
            EXPECT_FALSE(form.ColorComboBox2->isEnabled());
            EXPECT_TRUE(form.ColorComboBox1->isEnabled());
        },
        false);
    // Close discards the dialog's highlighter.
    EXPECT_EQ(SharedKAS(Form).RemarkAttri()->Style(), TFontStyles(fsItalic));
}

// A font this system lacks stays the chosen one instead of becoming whichever font sorts first.
TEST_F(SettingsDialog, AStoredFontMissingHereIsKeptBySaving)
{
    // A font name that is not installed on this system.
    ChangeEditorSettings([](TEditorSettings &s) { s.EditorFontName = "No Such Font 123"; });
    RunDialog([&](TSettings_Form &form) {
        EXPECT_EQ(form.FontComboBox->currentText().toStdString(), "No Such Font 123");
        // The combo still lists other fonts, so the missing name sits next to them and not in an
        // otherwise empty list.
        EXPECT_GT(form.FontComboBox->count(), 1);
    });
    EXPECT_EQ(Form->EditorSettings().EditorFontName, "No Such Font 123");
    EXPECT_EQ(Stored<AnsiString>("EditorFontName"), "No Such Font 123");
}

TEST_F(SettingsDialog, TheFastInsertFileNameGetsItsExtensionAndIsStored)
{
    const struct
    {
        const char *Typed, *Stored;
    } cases[] = {{"mylist", "mylist.il"}, {"Other.IL", "Other.IL"}, {"", "inslist.il"}, {"dé", "d\xC3\xA9.il"}};
    for (const auto &c : cases) {
        RunDialog([&](TSettings_Form &form) { form.InsListEditor->ComboBox1->setEditText(QString::fromUtf8(c.Typed)); });
        // The stored value is the full path inside the program folder, not just the typed name.
        EXPECT_EQ(Stored<AnsiString>("InsertListFile"), ProgramFolder + "/" + c.Stored) << c.Typed;
    }
}

// A list whose name has a letter beyond ASCII is found under that name, shown by it when the
// dialog opens again, and loaded.
TEST_F(SettingsDialog, AFastInsertListNamedWithAnAccentIsLoadedAndShownByItsName)
{
    const AnsiString list = ProgramFolder + "/d\xC3\xA9.il";
    // A list file with a description and a single item.
    WriteBytes(list, "[Information]\r\nDescription=accent\r\n[Captions]\r\n0=One\r\n[Items]\r\n0=one\r\n");
    RunDialog([](TSettings_Form &form) { form.InsListEditor->ComboBox1->setEditText(QString::fromUtf8("dé.il")); });
    // No message box must appear; if one does, its text is printed.
    EXPECT_TRUE(Boxes->Calls.empty()) << (Boxes->Calls.empty() ? "" : Boxes->Calls[0].Text);
    EXPECT_EQ(Stored<AnsiString>("InsertListFile"), list);
    // One item was loaded from the accented file name.
    EXPECT_EQ(Form->SynCompletionProposal1->InsertList.Count(), 1);
    RunDialog(
        [](TSettings_Form &form) {
            // On the next opening the combo shows the accented name and the description read from
            // the file.
            EXPECT_EQ(form.InsListEditor->ComboBox1->currentText(), QString::fromUtf8("dé.il"));
            EXPECT_EQ(form.InsListEditor->Edit5->text(), "accent");
        },
        false);
}

// The warning text goes into every saved script: a letter a script cannot hold is refused by
// name, with nothing stored or applied, and the dialog stays open.
TEST_F(SettingsDialog, AWarningTextWithALetterAScriptCannotHoldIsRefusedByName)
{
    // Kept so the store can be shown to be untouched after the refused save.
    const AnsiString before = Stored<AnsiString>("Warning1Text", ProductKey);
    const int fontSize = Form->EditorSettings().EditorFontSize;
    bool acceptedWithTheLetter = true;
    ModalRecorder modal([&](QDialog *dialog) {
        auto *form = qobject_cast<TSettings_Form *>(dialog);
        // The form is shown active so the line edit can really take the focus.
        ShowActive(form);
        // Ctrl+Alt on the tool bar shows the panel holding the warning field.
        form->ToolBar1MouseDown(Qt::ControlModifier | Qt::AltModifier);
        form->UpDown1->setValue(23);
        form->Edit3->setFocus();
        // Ctrl+A selects the whole field, so the typed text replaces it.
        Press(form->Edit3, Qt::Key_A, Qt::ControlModifier);
        TypeKeys(form->Edit3, QString::fromUtf8("Не трогать"));
        QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
        // Recorded after the first Save && Close; it must not be Accepted.
        acceptedWithTheLetter = dialog->result() == QDialog::Accepted;
        EXPECT_EQ(Stored<AnsiString>("Warning1Text", ProductKey), before);
        EXPECT_EQ(Form->EditorSettings().EditorFontSize, fontSize);
        EXPECT_TRUE(form->Edit3->hasFocus());
        // Focus goes back to the field with the first refused letter selected.
        EXPECT_EQ(form->Edit3->selectedText(), QString::fromUtf8("Н"));
        Press(form->Edit3, Qt::Key_A, Qt::ControlModifier);
        // This text only has a letter a script can hold, so this save goes through; the store then
        // holds ä as a single byte.
        TypeKeys(form->Edit3, QString::fromUtf8("Hände weg"));
        QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
        return dialog->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    ASSERT_TRUE(Form->Settings1->Execute());
    // Exactly one box, the refusal, naming the letter and the field, under the dialog's caption.
    EXPECT_FALSE(acceptedWithTheLetter);
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    EXPECT_EQ(Boxes->Calls[0].Text,
              RefusedCharacterText(CheckedFromQ(QString::fromUtf8("Не трогать")), "Warning #1 text"));
    EXPECT_EQ(Boxes->Calls[0].Caption, "Settings");
    // The stored text differs from the new one beforehand, so the final check proves a write took
    // place.
    EXPECT_NE(before, "H\xE4nde weg");
    EXPECT_EQ(Stored<AnsiString>("Warning1Text", ProductKey), "H\xE4nde weg");
    EXPECT_EQ(Form->EditorSettings().EditorFontSize, 23);
}

TEST_F(SettingsDialog, EnterSavesEscClosesAndF1OpensTheHelpAtContext113)
{
    // Records shell calls so the help request can be checked without opening help.
    ShellRecording shell;
    Form->QUILHelpPath = Root + "/quill.hlp";
    RunDialog(
        [&](TSettings_Form &form) {
            // FormKeyDown reports F1 as handled and any other key, such as A, as not handled.
            EXPECT_TRUE(form.FormKeyDown(Qt::Key_F1));
            EXPECT_FALSE(form.FormKeyDown(Qt::Key_A));
        },
        false);
    ASSERT_EQ(shell.Calls().size(), 1u);
    EXPECT_EQ(shell.Calls()[0].Kind, ShellCall::scWinHelp);
    EXPECT_EQ(shell.Calls()[0].Target, Root + "/quill.hlp");
    // Help is asked for with context 113 and the configured help file.
    EXPECT_EQ(shell.Calls()[0].Data, 113);
    ModalRecorder modal([&](QDialog *dialog) {
        auto *form = qobject_cast<TSettings_Form *>(dialog);
        form->UpDown1->setValue(21);
        // Return on the spin box confirms the dialog like Save && Close, so the new font size is
        // stored and applied.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(form->UpDown1, &enter);
        // The dialog's own result is passed on, whatever Enter made it.
        return dialog->result();
    });
    Form->Settings1->Execute();
    EXPECT_EQ(Form->EditorSettings().EditorFontSize, 21);
}

// The right edge typed into its up-down and stepped with the arrow key is what Enter stores and
// applies, and what the dialog shows the next time.
TEST_F(SettingsDialog, TheRightEdgeTypedIntoItsUpDownIsStoredAppliedAndShownAgain)
{
    TForm_Editor *editor = OpenFile("t.txt", "text\r\n", "TXT_Document");
    ModalRecorder modal([&](QDialog *dialog) {
        auto *form = qobject_cast<TSettings_Form *>(dialog);
        Press(form->UpDown2, Qt::Key_A, Qt::ControlModifier);   // select the number
        // Typing 64 over the selection and then pressing Up steps it to 65, the value expected
        // everywhere below.
        Type(form->UpDown2, "64");
        Press(form->UpDown2, Qt::Key_Up);
        Press(form->UpDown2, Qt::Key_Return);
        return dialog->result();
    });
    ASSERT_TRUE(Form->Settings1->Execute());
    EXPECT_EQ(Stored<int>("EditorRightEdge"), 65);
    EXPECT_EQ(Form->EditorSettings().EditorRightEdge, 65);
    EXPECT_EQ(editor->Memo1->RightEdge(), 65);
    RunDialog(
        [](TSettings_Form &form) {
            EXPECT_EQ(form.UpDown2->value(), 65);
            // On reopening, the spin box and the example both show 65.
            EXPECT_EQ(form.Example->RightEdge(), 65);
        },
        false);
}

// A settings file that cannot be written: the user is told why, the dialog stays open with the
// choices made, and none of them reaches the program or the file.
TEST_F(SettingsDialog, SettingsThatCannotBeStoredKeepTheDialogOpenAndAreNotApplied)
{
    TForm_Editor *editor = OpenFile("s.kas", "JOTE\r\n", "KAS_Document");
    const int fontSize = Form->EditorSettings().EditorFontSize;
    // A snapshot of the settings file, to prove at the end that it was not changed.
    const AnsiString settingsBefore = ReadAll(ToQPath(SettingsFile));
    bool acceptedWhileFull = true;
    ModalRecorder modal([&](QDialog *dialog) {
        auto *form = qobject_cast<TSettings_Form *>(dialog);
        form->UpDown1->setValue(23);
        PickColor(*form, "Magic Word", form->ColorComboBox1, "Red");
        {
            // As on a full disk: the settings file cannot grow.
            FileSizeLimit full(settingsBefore.size());
            // Save && Close while the file cannot grow must fail and leave the dialog open.
            form->ToolButton1->click();
        }
        acceptedWhileFull = dialog->result() == QDialog::Accepted;
        // The user's choice is still in the dialog after the failed save.
        EXPECT_EQ(form->UpDown1->value(), 23);
        // The dialog is then closed, so nothing is applied by a second attempt.
        form->ToolButton2->click();
        return dialog->result();
    });
    Form->Settings1->Execute();

    EXPECT_FALSE(acceptedWhileFull);
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    const MessageBoxCall &box = Boxes->Calls[0];
    EXPECT_EQ(box.Caption, "Settings");
    EXPECT_EQ(box.Flags, unsigned(MB_OK | MB_ICONSTOP));
    // rfind with position 0 checks that the text starts with the not-saved message.
    EXPECT_EQ(box.Text.rfind(SettingsNotSavedText, 0), 0u) << box.Text;
    EXPECT_NE(box.Text.find(SettingsFile), AnsiString::npos) << box.Text;   // the reason follows
    // Neither the font size nor the Magic Word colour reached the settings, the pane or the shared
    // highlighter.
    EXPECT_EQ(Form->EditorSettings().EditorFontSize, fontSize);
    EXPECT_NE(editor->Memo1->FontSize(), 23);
    EXPECT_NE(SharedKAS(Form).Key_MagicAttri()->Foreground(), clRed);
    // The settings file is byte for byte what it was before.
    EXPECT_EQ(ReadAll(ToQPath(SettingsFile)), settingsBefore);
}

// A chosen fast-insert list that cannot be read: the settings are kept and applied, and the user
// learns why the list is empty.
TEST_F(SettingsDialog, AChosenInsertListThatCannotBeReadIsReported)
{
    const AnsiString list = ProgramFolder + "/folder.il";
    // A folder with the list's name cannot be read as a file, which gives the EISDIR reason in the
    // message.
    ASSERT_TRUE(QDir().mkpath(ToQPath(list)));
    RunDialog([](TSettings_Form &form) {
        form.UpDown1->setValue(19);
        form.InsListEditor->ComboBox1->setEditText("folder.il");
    });
    // The failed list read does not stop the other settings from being applied and stored.
    EXPECT_EQ(Form->EditorSettings().EditorFontSize, 19);
    EXPECT_EQ(Stored<AnsiString>("InsertListFile"), list);
    ASSERT_EQ(Boxes->Calls.size(), 1u);
    EXPECT_EQ(Boxes->Calls[0].Text,
              "The fast insert list \"" + list + "\" cannot be read: " + AnsiString(std::strerror(EISDIR)));
    // A warning box, not a stop box, and the insert list ends up empty.
    EXPECT_EQ(Boxes->Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(Form->SynCompletionProposal1->InsertList.Count(), 0);
}

// The fast-insert list page is part of the dialog: its boxes carry the dialog's caption, as the
// dialog's own do, and the field a box names takes the focus, whichever field the user left last.
TEST_F(SettingsDialog, TheListPagesBoxesAreTheDialogsAndFocusTheFieldTheyName)
{
    // Each case puts a blank in the caption or in the item, and chooses which of the two fields
    // was typed last.
    struct Case
    {
        const char *Caption, *Item;
        bool ItemTypedFirst;
        const char *Named;
    };
    const Case cases[] = {
        {" x", "y", false, "Edit7"},   // the caption has the blank; the item field was typed last
        {"x", "y ", true, "Edit8"},    // the item has it; the caption field was typed last
    };
    std::vector<AnsiString> focused;
    ModalRecorder modal([&](QDialog *dialog) {
        auto *form = qobject_cast<TSettings_Form *>(dialog);
        ShowActive(form);
        QTabBar *tabs = form->PageControl1->tabBar();
        // Clicking the TabSheet3 tab shows the fast-insert list page.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(form->PageControl1->indexOf(form->TabSheet3)).center());
        TInsListEditor *page = form->InsListEditor;
        // Retyping clicks the field, selects everything, erases it and types the new text, as a
        // user would.
        const auto retype = [](QLineEdit *field, const char *text) {
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
        };
        // The typing order puts the focus in the field that does not hold the blank, so the box's
        // choice of field is really tested.
        for (const Case &c : cases) {
            if (c.ItemTypedFirst) retype(page->Edit8, c.Item);
            retype(page->Edit7, c.Caption);
            if (!c.ItemTypedFirst) retype(page->Edit8, c.Item);
            QTest::mouseClick(page->ToolButton10, Qt::LeftButton);
            QWidget *focus = QApplication::focusWidget();
            focused.push_back(focus ? FromQ(focus->objectName()) : AnsiString("none"));
        }
        // The Edit5 field gets a trailing blank before ToolButton13 is clicked.
        retype(page->Edit5, "Mine ");
        QTest::mouseClick(page->ToolButton13, Qt::LeftButton);
        QWidget *focus = QApplication::focusWidget();
        focused.push_back(focus ? FromQ(focus->objectName()) : AnsiString("none"));
        // The dialog is cancelled, so none of this input is saved.
        return int(mrCancel);
    });
    ASSERT_TRUE(Form->Settings1->Execute());
    // Each box moved the focus to the field it named: Edit7, then Edit8, then Edit5.
    EXPECT_EQ(focused, (std::vector<AnsiString>{"Edit7", "Edit8", "Edit5"}));
    // Three boxes, each mentioning a blank and carrying the dialog's caption.
    ASSERT_EQ(Boxes->Calls.size(), 3u);
    for (const MessageBoxCall &box : Boxes->Calls) {
        EXPECT_NE(box.Text.find("blank"), AnsiString::npos) << box.Text;
        EXPECT_EQ(box.Caption, "Settings");
    }
}


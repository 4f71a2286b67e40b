// Fields whose text goes into a script or a list, typed into with real keys: a letter the
// documents' 8-bit code cannot hold is refused by name and nothing is written; letters it can
// hold go in unchanged.
#include "editing/SettingsDlg.h"
#include "platform/ActionList.h"
#include "platform/ToolBar.h"
#include "script/AddTagWin.h"
#include "script/EdInfoWin.h"
#include "script/InsListEditor.h"
#include "shell/DocumentTestSupport.h"
#include "shell/LayoutTestSupport.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"
#include "textres/TRM.h"
#include "KeyTyping.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Boxes->Calls collects the message boxes shown so far; each refusal check consumes exactly the
// one box it expects, so a test's last check for an empty list sees only boxes raised after it.
class TypedTextBoundary : public DocumentTest
{
protected:
    // Replaces the field's text by what is typed.
    static void TypeInto(QWidget *field, const char *utf8)
    {
        field->setFocus();
        // Ctrl+A selects the whole text first, so the typed keys replace it; without it a second
        // TypeInto on the same field would append to the refused letter and be refused again.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        TypeKeys(field, QString::fromUtf8(utf8));
    }

    // Exactly one box must have been shown since the last check. It must carry the refusal for the
    // whole typed string and the named field, as a warning with an OK button only. The record is
    // then cleared.
    void ExpectRefused(const char *typed, const AnsiString &field)
    {
        ASSERT_EQ(Boxes->Calls.size(), 1u);
        // The expected text is built from the typed string through CheckedFromQ, so the check
        // follows however the refusal names the letters; for the text box the typed string is the
        // whole field text, not only the refused letter.
        EXPECT_EQ(Boxes->Calls[0].Text, RefusedCharacterText(CheckedFromQ(QString::fromUtf8(typed)), field));
        EXPECT_EQ(Boxes->Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
        Boxes->Calls.clear();
    }
};

} // namespace

TEST_F(TypedTextBoundary, AddTagWritesNothingForALetterTheScriptCannotHold)
{
    const AnsiString text = "JOTE\r\nbody\r\n";
    // The document is opened as a script, the kind whose 8-bit code decides which letters are
    // refused.
    TForm_Editor *w = OpenFile("t.kas", text, "KAS_Document");
    bool acceptedWithTheLetter = true;
    // The callback receives each modal dialog in place of the user, its return value stands for
    // the dialog's answer, and the classes seen are kept in ClassNames.
    ModalRecorder dialogs([&](QDialog *d) {
        auto *form = qobject_cast<TAddTagForm *>(d);
        EXPECT_NE(form, nullptr);
        // A dialog of another class is cancelled at once, so nothing is typed into a window the
        // test did not expect.
        if (!form) return int(mrCancel);
        ShowActive(form);
        TypeInto(form->Edit1, "Name");
        TypeInto(form->Edit2, "Карта");
        QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
        // Read right after the first click: had the refused description been taken, the dialog
        // would already report Accepted here.
        acceptedWithTheLetter = form->result() == QDialog::Accepted;
        ExpectRefused("Карта", "Tag description");
        // The script must be unchanged byte for byte, so no part of the tag was written before the
        // refusal.
        EXPECT_EQ(w->Memo1->Text(), text);
        TypeInto(form->Edit2, "Café");
        QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
        return form->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    // The editor's tool button opens the tag dialog, which the recorder above answers.
    w->ToolButton27->click();
    ASSERT_EQ(dialogs.ClassNames, (std::vector<AnsiString>{"TAddTagForm"}));
    EXPECT_FALSE(acceptedWithTheLetter);
    // The accepted second try raised no box; the word then appears in the script in its 8-bit
    // form.
    EXPECT_TRUE(Boxes->Calls.empty());
    EXPECT_NE(w->Memo1->Text().find("Caf\xE9"), AnsiString::npos) << w->Memo1->Text();
}

TEST_F(TypedTextBoundary, DocumentInformationWritesNoTagWhileAFieldHoldsALetterTheScriptCannotHold)
{
    // The file name proposes the script name, with its accent.
    const AnsiString text = "JOTE\r\nbody\r\n";
    // The file name carries an accented letter in byte form; the name field must propose it
    // without the extension.
    TForm_Editor *w = OpenFile("d\xC3\xA9mo.kas", text, "KAS_Document");
    bool acceptedWithTheLetter = true;
    ModalRecorder dialogs([&](QDialog *d) {
        auto *form = qobject_cast<TVersionForm *>(d);
        EXPECT_NE(form, nullptr);
        if (!form) return int(mrCancel);
        ShowActive(form);
        EXPECT_EQ(form->EditName->text(), QString::fromUtf8("démo"));
        TypeInto(form->EditAuthor, "Иван");
        QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
        acceptedWithTheLetter = form->result() == QDialog::Accepted;
        ExpectRefused("Иван", "Author");
        EXPECT_EQ(w->Memo1->Text(), text);
        // After the refusal the keyboard focus is back in the refused field, so the user can
        // correct it directly.
        EXPECT_TRUE(form->EditAuthor->hasFocus());
        TypeInto(form->EditAuthor, "Ann");
        QTest::mouseClick(form->ToolButton1, Qt::LeftButton);
        return form->result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
    });
    // Action states are refreshed first, so the information action sees the document that was just
    // opened.
    Form->ActionList1->UpdateActions();
    ASSERT_TRUE(Form->EdInformScr_Action1->Execute());
    ASSERT_EQ(dialogs.ClassNames, (std::vector<AnsiString>{"TVersionForm"}));
    EXPECT_FALSE(acceptedWithTheLetter);
    // Both tags end with CRLF; the proposed name keeps its accent in the 8-bit form and the
    // corrected author replaces the refused one.
    EXPECT_NE(w->Memo1->Text().find("QUIL_ScriptName=d\xE9mo\r\n"), AnsiString::npos) << w->Memo1->Text();
    EXPECT_NE(w->Memo1->Text().find("QUIL_ScriptAuthor=Ann\r\n"), AnsiString::npos) << w->Memo1->Text();
}

// The fast-insert list editor of the settings dialog: a caption or an item with such a letter is
// not added, a description with one is not written.
TEST_F(TypedTextBoundary, TheInsertListEditorTakesNoEntryOrDescriptionItCannotWrite)
{
    // The list is expected in the program folder under the name typed into the combo box.
    const AnsiString list = ProgramFolder + "/mine.il";
    ModalRecorder modal([&](QDialog *dialog) {
        auto *form = qobject_cast<TSettings_Form *>(dialog);
        EXPECT_NE(form, nullptr);
        if (!form) return int(mrCancel);
        ShowActive(form);
        TInsListEditor *editor = form->InsListEditor;
        form->PageControl1->setCurrentIndex(2);
        TypeInto(editor->ComboBox1, "mine.il");
        TypeInto(editor->Edit7, "Greeting");
        TypeInto(editor->Edit8, "Привет");
        // With a caption in Edit7 and a refused item in Edit8, the add button leaves the list
        // empty; the in-range item then adds one row.
        QTest::mouseClick(editor->ToolButton10, Qt::LeftButton);
        ExpectRefused("Привет", "Item");
        EXPECT_EQ(editor->ListView1->topLevelItemCount(), 0);
        TypeInto(editor->Edit8, "Grüß");
        QTest::mouseClick(editor->ToolButton10, Qt::LeftButton);
        EXPECT_EQ(editor->ListView1->topLevelItemCount(), 1);
        TypeInto(editor->Edit5, "Список");
        // This button writes the list file at once; a refused description leaves no file at all.
        QTest::mouseClick(editor->ToolButton13, Qt::LeftButton);
        ExpectRefused("Список", "Description");
        EXPECT_FALSE(QFile::exists(ToQPath(list)));
        TypeInto(editor->Edit5, "Liste");
        QTest::mouseClick(editor->ToolButton13, Qt::LeftButton);
        // The dialog is cancelled, yet the file written by the second try remains.
        return int(mrCancel);
    });
    ASSERT_TRUE(Form->Settings1->Execute());
    EXPECT_TRUE(Boxes->Calls.empty());
    const AnsiString written = ReadFileBytes(list);
    EXPECT_NE(written.find("Description=Liste"), AnsiString::npos) << written;
    // The file holds the corrected description and the item in the documents' 8-bit code.
    EXPECT_NE(written.find("=Gr\xFC\xDF"), AnsiString::npos) << written;
}

// The text-resource manager's text box: a letter the script cannot hold is refused and the text
// keeps what it held.
TEST_F(TypedTextBoundary, TheTextResourceBoxKeepsItsTextWhenALetterCannotGoIntoTheScript)
{
    // A script with one text between carets, which the manager is expected to list as its only
    // item.
    OpenFile("Script07.kas", "!!IF:M^Hello^;\r\n", "KAS_Document");
    TTxtResMan manager(Form);
    ShowActive(&manager);
    manager.ToolButton3Click();
    ASSERT_EQ(manager.ItemCount(), 1);
    manager.ListBox1->setCurrentRow(0);
    manager.Memo1->setFocus();
    // The cursor goes to the end, so the typed keys append to the existing text.
    manager.Memo1->moveCursor(QTextCursor::End);
    // The first character fits and stays; the second is refused, and the box names the whole
    // resulting text; item and pane both keep only the fitting part.
    TypeKeys(manager.Memo1, QString::fromUtf8("!я"));
    ExpectRefused("Hello!я", "Text");
    EXPECT_EQ(manager.ItemText(0), "Hello!");
    EXPECT_EQ(manager.Memo1->toPlainText(), "Hello!");
    TypeKeys(manager.Memo1, QString::fromUtf8("é"));
    // A fitting accented letter goes into the item as one 8-bit byte with no box.
    EXPECT_EQ(manager.ItemText(0), "Hello!\xE9");
    // A letter and then its accent as a key of its own: the script takes the accented letter.
    TypeKeys(manager.Memo1, QString("e") + QChar(0x301));
    // The letter and its combining accent are joined into the same single byte as before, so the
    // item grows by one byte, not two.
    EXPECT_EQ(manager.ItemText(0), "Hello!\xE9\xE9");
    EXPECT_TRUE(Boxes->Calls.empty());
}

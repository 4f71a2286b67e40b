/*
 * Builds the Go to dialog, which moves the active editor's caret to a line or selects one
 * character. The field only ever holds a number that CheckedGoToText accepts. Each change of the
 * text is checked and replaced by "1" when it fails. Go, Enter from the keyboard or the toolbar
 * button, acts on the active editor and then closes the dialog.
 */
#include "editing/GoToDlg.h"

#include "common/Utils.h"
#include "platform/GuardedConnect.h"
#include "platform/ToolBar.h"
#include "shell/DocumentCommands.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

// Anything empty, non-numeric, longer than nine digits or starting with a zero becomes "1". So
// "0", "12a" and "1234567890" all give "1". Nine digits always fit in an int.
AnsiString CheckedGoToText(const AnsiString &text)
{
    // IsNumber fails on empty text, so text[0] is read only when there is a character.
    if (text.size() > 9 || !IsNumber(text, false) || text[0] == '0') return "1";
    return text;
}

TGoToForm::TGoToForm(TMainForm *owner) : QDialog(owner), Main(owner)
{
    setObjectName("GoToForm");
    setWindowTitle("Go to...");
    ToolBar1 = DialogToolBar(this);
    ToolButton1 = DialogButton(ToolBar1, "Go!", "Go! (Enter)", QStyle::SP_ArrowRight);
    ToolButton2 = DialogButton(ToolBar1, "Cancel", "Close window (Esc)", QStyle::SP_DialogCancelButton);
    ToolButton3 = DialogButton(ToolBar1, "Help", "Get help about this window (F1)", QStyle::SP_DialogHelpButton);
    ToolButton1->OnClick = [this] { ToolButton1Click(); };
    ToolButton2->OnClick = [this] { close(); };
    ToolButton3->OnClick = [this] { ShowContextHelp(109, this); };

    Image1 = new QLabel(this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    RadioGroup1 = new QGroupBox(" Line or Symbol ", this);
    LineItem = new QRadioButton("Line", RadioGroup1);
    SymbolItem = new QRadioButton("Symbol", RadioGroup1);
    auto *radios = new QHBoxLayout(RadioGroup1);
    radios->addWidget(LineItem);
    radios->addWidget(SymbolItem);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    GuardedConnect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });

    auto *fields = new QVBoxLayout;
    fields->addWidget(RadioGroup1);
    auto *edit = new QHBoxLayout;
    edit->setContentsMargins(5, 0, 5, 0);
    edit->addWidget(Edit1);
    fields->addLayout(edit);
    auto *body = new QHBoxLayout;
    body->addWidget(Image1);
    body->addLayout(fields, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addLayout(body);
    FormCreate();
}

void TGoToForm::FormCreate()
{
    setMinimumWidth(200);
    // The fixed size constraint keeps the dialog at its layout's size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    SetItemIndex(0);
    Edit1->setText("1");
    Edit1->selectAll();
    Edit1->setFocus();
}

int TGoToForm::ItemIndex() const { return SymbolItem->isChecked() ? 1 : 0; }

void TGoToForm::SetItemIndex(int index) { (index == 1 ? SymbolItem : LineItem)->setChecked(true); }

// A rejected text is replaced by "1" and selected, so the next key typed replaces it. The new text
// passes the check, so setText does not start another round.
void TGoToForm::Edit1Change()
{
    const AnsiString text = FromQ(Edit1->text());
    const AnsiString checked = CheckedGoToText(text);
    if (checked != text) {
        Edit1->setText(ToQ(checked));
        Edit1->selectAll();
    }
}

void TGoToForm::ToolButton1Click()
{
    TForm_Editor *editor = Main->ActiveEditor();
    if (editor) {
        TSynMemo *pane = editor->Memo1;
        // std::stoi cannot throw here, since the checked text is at most nine digits.
        const int number = std::stoi(CheckedGoToText(FromQ(Edit1->text())));
        if (ItemIndex() == 0) {
            // The line is kept between 1 and the line count, so a number past the end goes to the
            // last line.
            pane->SetCaretY(std::min(number, std::max(1, pane->Lines.Count())));
        } else {
            // Characters count from 1 in the field: 1 (and a typed 0, which the field turns
            // into 1) selects the first character of the text.
            pane->SetSelStart(number - 1);
            // Start number-1 to end number selects exactly one character.
            pane->SetSelEnd(number);
        }
        pane->ensureCursorVisible();
        editor->Memo1Click();
    }
    // The dialog closes whether or not there is an editor to act on.
    close();
}

void TGoToForm::keyPressEvent(QKeyEvent *event)
{
    // Enter, Esc and F1 act as the Go, Cancel and Help buttons. Other keys go to the normal dialog
    // handling.
    const bool handled = RunDialogKey(
        event->key(), [this] { ToolButton1Click(); }, [this] { close(); }, [this] { ShowContextHelp(109, this); });
    if (!handled) QDialog::keyPressEvent(event);
}

/*
 * Shows syntax-check results for the active editor. It has a read-only message pane, a list of
 * error rows (line number and message) with a detail pane below, and an About page for the checker
 * library's version and description. Selecting a row shows its text in the detail pane and, in a
 * text document, moves the editor to that line and places one error mark there, replacing the mark
 * placed before. CheckSyntaxExecute counts the editor's marks, shows the dialog modally (reporting
 * a missing library first) and afterwards trims the marks back to that count, so marks the dialog
 * added do not outlive it.
 */
#include "script/SyntaxCheck.h"

#include "common/Utils.h"
#include "platform/Files.h"
#include "platform/Dialogs.h"
#include "platform/GuardedConnect.h"
#include "platform/ToolBar.h"
#include "shell/DocumentCommands.h"
#include "shell/DocumentFiles.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TCS_Form::TCS_Form(TMainForm *owner) : QDialog(owner), Main(owner)
{
    setObjectName("CS_Form");
    setWindowTitle("Check syntax");
    ToolBar1 = DialogToolBar(this);
    ToolButton1 = DialogButton(ToolBar1, "Close", "Close window (Esc)", QStyle::SP_DialogCloseButton);
    ToolButton2 = DialogButton(ToolBar1, "Help", "Get help about this window (F1)", QStyle::SP_DialogHelpButton);
    ToolButton1->OnClick = [this] { ToolButton1Click(); };
    ToolButton2->OnClick = [this] { ToolButton2Click(); };

    PageControl1 = new QTabWidget(this);
    Splitter1 = new QSplitter(Qt::Vertical);
    // Memo1 and Panel1 are the two parts of Splitter1; ShowLibraryMissing hides the panel and the
    // handle between them so only the message remains.
    Memo1 = new TSynMemo(Splitter1);
    Memo1->SetReadOnly(true);
    Memo1->Gutter.SetVisible(false);
    Memo1->SetRightEdge(0);
    Panel1 = new QWidget(Splitter1);
    Splitter2 = new QSplitter(Qt::Vertical, Panel1);
    ListView1 = new QTreeWidget(Splitter2);
    ListView1->setObjectName("ListView1");
    ListView1->setHeaderLabels({"Line #", "Error"});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSortingEnabled(false);
    ListView1->header()->resizeSection(0, 70);
    ListView1->header()->setStretchLastSection(true);
    Memo2 = new TSynMemo(Splitter2);
    Memo2->SetReadOnly(true);
    Memo2->Gutter.SetVisible(false);
    Memo2->SetRightEdge(0);
    Memo2->setMinimumHeight(50);
    Splitter2->setSizes({162, 50});
    (new QVBoxLayout(Panel1))->addWidget(Splitter2);
    Panel1->layout()->setContentsMargins(0, 0, 0, 0);
    Splitter1->setSizes({200, 212});
    PageControl1->addTab(Splitter1, "Results");

    auto *about = new QWidget;
    auto *form = new QFormLayout(about);
    Label1 = new QLabel("DLL version:");
    Label2 = new QLabel;
    Label3 = new QLabel("Description:");
    Label4 = new QLabel;
    Label4->setWordWrap(true);
    form->addRow(Label1, Label2);
    form->addRow(Label3, Label4);
    PageControl1->addTab(about, "About");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addWidget(PageControl1, 1);
    GuardedConnect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1SelectItem(); });
    // Runs after every widget exists, so it can size the dialog and clear the mark flag.
    FormCreate();
}

void TCS_Form::FormCreate()
{
    resize(520, 480);
    // No error mark exists yet, so the first MarkErrorLine deletes none.
    ErrorMarkPlaced = false;
}

void TCS_Form::ShowLibraryMissing(const AnsiString &libraryPath)
{
    Memo1->SetText("File \"" + PathInMessage(libraryPath) + "\" not found.");
    Panel1->hide();
    // Handle 1 lies between Memo1 and Panel1; QSplitter never shows handle 0.
    Splitter1->handle(1)->hide();
    Label2->setText("- - -");
    Label4->setText("- - -");
}

void TCS_Form::AddErrorRow(const AnsiString &lineText, const AnsiString &errorText)
{
    // Created with ListView1 as its parent, the item is appended to the list, which owns it.
    new QTreeWidgetItem(ListView1, {ToQ(lineText), ToQ(errorText)});
}

void TCS_Form::ListView1SelectItem()
{
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    if (selected.isEmpty()) return;
    const AnsiString lineText = FromQ(selected.first()->text(0));
    Memo2->SetText("Line #" + lineText + ":\r\n" + FromQ(selected.first()->text(1)));

    TForm_Editor *editor = Main->ActiveEditor();
    // The jump needs an active text editor and a first column that IsNumber accepts with at most 9
    // characters; 9 digits stay below 2^31, so std::stoi cannot leave the int range.
    if (!editor || !IsTextKind(editor->DocumentKind) || !IsNumber(lineText, false) || lineText.size() > 9) return;
    const int line = std::stoi(lineText);
    TSynMemo *pane = editor->Memo1;
    // A line past the document's last line is ignored.
    if (line > pane->Lines.Count()) return;
    MarkErrorLine(pane, line);
}

void TCS_Form::MarkErrorLine(TSynMemo *pane, int line)
{
    pane->SetTopLine(std::max(0, line - 1));
    pane->SetCaretXY({1, line});
    // Once an error mark has been placed, the pane's last mark is deleted as that one. Any mark on
    // the caret's line is then cleared, so the new mark stands alone there.
    if (ErrorMarkPlaced && pane->Marks.Count() > 0) pane->Marks.Delete(pane->Marks.Count() - 1);
    pane->Marks.ClearLine(pane->CaretY());
    TSynEditMark mark;
    mark.SetLine(pane->CaretY());
    mark.Char = pane->CaretX();
    mark.SetImageIndex(ErrorMarkImage);
    mark.SetVisible(true);
    mark.InternalImage = false;
    mark.BookmarkNumber = -1;
    pane->Marks.Place(mark);
    ErrorMarkPlaced = true;
}

void TCS_Form::ToolButton1Click() { close(); }

void TCS_Form::ToolButton2Click() { ShowContextHelp(103, this); }

void TCS_Form::keyPressEvent(QKeyEvent *event)
{
    // Esc and F1 act as the Close and Help buttons; every other key gets the dialog's usual
    // handling.
    if (event->key() == Qt::Key_Escape)
        ToolButton1Click();
    else if (event->key() == Qt::Key_F1)
        ToolButton2Click();
    else
        QDialog::keyPressEvent(event);
}

// Deletes marks from the end until at most count remain, with a negative count treated as 0.
void TrimMarks(TSynMemo *pane, int count)
{
    while (pane->Marks.Count() > std::max(0, count)) pane->Marks.Delete(pane->Marks.Count() - 1);
}

// ---------------------------------------------------------------------------------------------
// The main window's command; its action stays disabled (nothing checks scripts yet).

// Created disabled, and nothing enables it: no checker is called yet.
void TMainForm::ConnectSyntaxCheckAction()
{
    BindAction(CheckSyntax, &TMainForm::CheckSyntaxExecute, &TMainForm::CheckSyntaxUpdate);
}

void TMainForm::CheckSyntaxExecute()
{
    TForm_Editor *editor = ActiveEditor();
    if (!editor) return;
    // The marks are counted before the dialog can add an error mark, so the trim afterwards
    // removes exactly the marks appended after this point.
    const int marks = editor->Memo1->Marks.Count();
    TCS_Form form(this);
    const AnsiString library = ProgramFolder + "/" + SyntaxCheckerLibrary;
    // A missing library only changes what the dialog shows; the dialog opens either way.
    if (!FileExists(library)) form.ShowLibraryMissing(library);
    ShowModal(&form);
    TrimMarks(editor->Memo1, marks);
}

void TMainForm::CheckSyntaxUpdate() {}

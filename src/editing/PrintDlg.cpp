/*
 * Prints the active editor's text pane through the SynEditPrint1 print engine onto a
 * high-resolution QPrinter, with six check options in a list. Each option change copies the pane's
 * font, highlighter, lines and the checked flags into the engine, and then shows the new page and
 * line count in the window title. The Print button builds the footer, shows the progress panel and
 * runs the engine. The engine's line callback moves the bar and pumps events, and its end status
 * sets PrintDone and closes the dialog, so the destructor reports the finished print. With no
 * active editor Pane is not set, and printing and recounting do nothing.
 */
#include "editing/PrintDlg.h"

#include "common/Utils.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/GuardedConnect.h"
#include "platform/TStringList.h"
#include "platform/ToolBar.h"
#include "shell/DocumentCommands.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The position of each caption is its row in the list, and Checked and SetChecked use a TOption's
// integer value as that row, so this order must follow the TOption values.
const char *const OptionCaptions[] = {"Add lines numbers", "Highlight", "Selected only",
                                      "Word wrap", "Colour printing", "Add page numbers"};

// TStringList breaks the text at its line breaks, and the vector is built from the list's range.
std::vector<AnsiString> SplitAtLineBreaks(const AnsiString &text)
{
    TStringList list;
    list.SetText(text);
    return {list.begin(), list.end()};
}

} // namespace

// The selection is used only when "Selected only" is on and something is selected; otherwise every
// line of the pane is copied. For example, a 3-line document with no selection gives 3 lines even
// with the option on.
std::vector<AnsiString> LinesToPrint(TSynMemo *pane, bool selectedOnly)
{
    if (selectedOnly && pane->SelAvail()) return SplitAtLineBreaks(pane->SelText());
    std::vector<AnsiString> lines;
    const int count = pane->Lines.Count();
    lines.reserve(size_t(count));
    for (int i = 0; i < count; ++i) lines.push_back(pane->Lines[i]);
    return lines;
}

TPrintForm::TPrintForm(TMainForm *owner)
    : QDialog(owner), Main(owner), PrinterDevice(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName("PrintForm");
    setWindowTitle("Print");
    ToolBar1 = DialogToolBar(this);
    ToolButton1 = DialogButton(ToolBar1, "Print", "Print current document (Enter)", QStyle::SP_DialogOkButton);
    ToolButton2 = DialogButton(ToolBar1, "Help", "Get help about this window (F1)", QStyle::SP_DialogHelpButton);
    ToolButton3 = DialogButton(ToolBar1, "Exit", "Close window (Esc)", QStyle::SP_DialogCloseButton);
    ToolButton1->OnClick = [this] { ToolButton1Click(); };
    ToolButton2->OnClick = [this] { ShowContextHelp(112, this); };
    ToolButton3->OnClick = [this] { close(); };

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName("CheckListBox1");
    for (const char *caption : OptionCaptions) {
        auto *item = new QListWidgetItem(caption, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    Panel1 = new QWidget(this);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ProgressBar1);
    Panel1->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ToolBar1);
    layout->addWidget(CheckListBox1, 1);
    layout->addWidget(Panel1);

    // The status callback's second argument is dropped; only the status itself is looked at.
    SynEditPrint1.OnPrintLine = [this](int line) { SynEditPrint1PrintLine(line); };
    SynEditPrint1.OnPrintStatus = [this](TSynPrintStatus status, int) { SynEditPrint1PrintStatus(status); };
    // Runs after the engine callbacks are set and before the itemChanged connection below, so the
    // SetChecked calls inside it do not fire CheckListBox1ClickCheck.
    FormCreate();
    GuardedConnect(CheckListBox1, &QListWidget::itemChanged, this, [this] { CheckListBox1ClickCheck(); });
}

// PrintDone is set only by the end status, so closing without printing, or after a failed print,
// shows nothing. The message is parented to the application window because this dialog is being
// destroyed.
TPrintForm::~TPrintForm()
{
    if (PrintDone)
        MessageBox(ApplicationWindow(), "Document \"" + SynEditPrint1.Title + "\": Printing done.", "Quillet",
                   MB_OK | MB_ICONINFORMATION);
}

bool TPrintForm::Checked(TOption option) const
{
    return CheckListBox1->item(int(option))->checkState() == Qt::Checked;
}

void TPrintForm::SetChecked(TOption option, bool on)
{
    CheckListBox1->item(int(option))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TPrintForm::FormCreate()
{
    resize(300, 150 + ToolBar1->sizeHint().height());
    for (TOption o : {poLineNumbers, poHighlight, poWordWrap, poColours, poPageNumbers}) SetChecked(o, true);
    SetChecked(poSelectedOnly, false);
    SynEditPrint1.BackgroundColor = clWhite;
    SynEditPrint1.Header.Font = QFont("Arial");
    SynEditPrint1.Footer.Font = QFont("Arial");
    TForm_Editor *editor = Main->ActiveEditor();
    if (!editor) return;
    Pane = editor->Memo1;
    SynEditPrint1.Title = PathInMessage(ExtractFileName(editor->Caption()));
    SynEditPrint1.DocTitle = "Quillet: printing \"" + SynEditPrint1.Title + "\"";
    SynEditPrint1.Header.Clear();
    SynEditPrint1.Header.Add("$TITLE$", Qt::AlignRight, 0);
    SynEditPrint1.Header.Add("$DATETIME$", Qt::AlignRight, 1);
    ApplyOptions();
    RecountCaption();
}

// Font, highlighter and lines are read from the pane on every call, so a selection or font that
// changed since the dialog opened is picked up at the next option click or print.
void TPrintForm::ApplyOptions()
{
    if (!Pane) return;
    SynEditPrint1.Font = Pane->Font();
    SynEditPrint1.Header.Font = Pane->Font();
    SynEditPrint1.Footer.Font = Pane->Font();
    SynEditPrint1.Highlighter = Pane->Highlighter();
    SynEditPrint1.LineNumbers = Checked(poLineNumbers);
    SynEditPrint1.Highlight = Checked(poHighlight);
    SynEditPrint1.Lines = LinesToPrint(Pane, Checked(poSelectedOnly));
    SynEditPrint1.Wrap = Checked(poWordWrap);
    SynEditPrint1.Colors = Checked(poColours);
}

// The page count is taken against PrinterDevice, so it depends on that printer's page. For
// example, the title reads "Print: pages - 3; lines - 120".
void TPrintForm::RecountCaption()
{
    setWindowTitle(ToQ("Print: pages - " + IntToStr(SynEditPrint1.PageCount(*PrinterDevice)) + "; lines - " +
                       IntToStr((long long)SynEditPrint1.Lines.size())));
}

void TPrintForm::CheckListBox1ClickCheck()
{
    ApplyOptions();
    if (Pane) RecountCaption();
}

void TPrintForm::ToolButton1Click()
{
    if (!Pane || Printing) return;
    ApplyOptions();
    SynEditPrint1.Footer.Clear();
    SynEditPrint1.Footer.Add("Quillet v. " + GetFileVersionText(ParamStr(0)), Qt::AlignRight, 0);
    if (Checked(poPageNumbers)) SynEditPrint1.Footer.Add("Page: $PAGENUM$/$PAGECOUNT$", Qt::AlignRight, 1);
    // The maximum is kept at 1 or more; for example, an empty selection with 0 lines still gives
    // the range 0..1.
    ProgressBar1->setMaximum(std::max(1, int(SynEditPrint1.Lines.size())));
    ProgressBar1->setValue(0);
    Panel1->show();
    Printing = true;
    const bool printed = SynEditPrint1.Print(*PrinterDevice);
    Printing = false;
    if (!printed) {
        Panel1->hide();
        // A printer that fails must never look like a finished print.
        MessageBox(this, "Document \"" + SynEditPrint1.Title + "\": Printing failed.\r\n" + SynEditPrint1.ErrorText(),
                   FromQ(windowTitle()), MB_OK | MB_ICONSTOP);
    }
}

// A line number at or past the line count resets the bar to 0. ProcessMessages repaints the bar
// and keeps the dialog responsive while Print runs.
void TPrintForm::SynEditPrint1PrintLine(int line)
{
    ProgressBar1->setValue(line >= int(SynEditPrint1.Lines.size()) ? 0 : line);
    Application->ProcessMessages();
}

// Only the end status acts; every other status is ignored.
void TPrintForm::SynEditPrint1PrintStatus(TSynPrintStatus status)
{
    if (status != psEnd) return;
    PrintDone = true;
    close();
}

// Enter prints, Esc closes and F1 shows help, as the button tips say. Any key RunDialogKey does
// not handle goes on to QDialog.
void TPrintForm::keyPressEvent(QKeyEvent *event)
{
    const bool handled = RunDialogKey(
        event->key(), [this] { ToolButton1Click(); }, [this] { close(); }, [this] { ShowContextHelp(112, this); });
    if (!handled) QDialog::keyPressEvent(event);
}

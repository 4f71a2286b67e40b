/*
 * Puts the texts of a KAT table back into the active KAS script. The constructor builds the
 * widgets and FormCreate loads the two options; Edit2Change enables Start only for an existing
 * .kat file. ToolButton1Click disables the buttons and runs DeKattify, which finds or opens the
 * KAT window, asks about repeated indexes, optionally backs up the script, then calls ExpandRows
 * and RestoreScript and optionally DeleteKat. Each step that lets events run is followed by a
 * fresh check of the two QPointer windows. The buttons are enabled again before the dialog closes.
 */
#include "textres/ReKatWin.h"

#include "common/Utils.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/GuardedConnect.h"
#include "platform/Shell.h"
#include "platform/StatusBar.h"
#include "platform/TRegistry.h"
#include "platform/TStringGrid.h"
#include "platform/ToolBar.h"
#include "shell/DocumentCommands.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"
#include "textres/KatIndexing.h"
#include "textres/TRM.h"

#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QVBoxLayout>

namespace {

// Each name is indexed by its row in CheckListBox1, so this order must match the captions added in
// CreateComponents. FormCreate and CheckListBox1Click both walk the two in step.
const char *const OptionValueNames[2] = {"ReKATWin_CreateKASBackup", "ReKATWin_DeleteKAT"};

// The caller must pass an existing row. Any state other than Qt::Checked counts as unchecked.
bool Checked(QListWidget *list, int i) { return list->item(i)->checkState() == Qt::Checked; }

} // namespace

// CreateComponents must run first, because FormCreate sets the check states of the list's items
// and the text of Edit1.
TREKATForm::TREKATForm(TMainForm *owner) : QDialog(owner), Main(owner)
{
    setObjectName("REKATForm");
    setWindowTitle("De-KATtify script");
    CreateComponents();
    FormCreate();
}

// The dialog has a small fixed size: the groups keep their margins tight.
static void Tighten(QLayout *layout) { layout->setContentsMargins(8, 4, 8, 4); }

void TREKATForm::CreateComponents()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 4);
    layout->setSpacing(4);

    auto *scriptGroup = new QGroupBox(" KAS document (destination) ");
    auto *scriptLayout = new QHBoxLayout(scriptGroup);
    Edit1 = new QLineEdit;
    Edit1->setReadOnly(true);
    scriptLayout->addWidget(Edit1);
    Tighten(scriptLayout);
    layout->addWidget(scriptGroup);

    auto *katGroup = new QGroupBox(" KATdocument (source) ");
    auto *katLayout = new QHBoxLayout(katGroup);
    Edit2 = new QLineEdit;
    katLayout->addWidget(Edit2, 1);
    auto *browseBar = new TToolBar;
    ToolButton3 = browseBar->AddButton("...");
    ToolButton3->SetHint("Select KAT document");
    katLayout->addWidget(browseBar);
    Tighten(katLayout);
    layout->addWidget(katGroup);

    auto *settingsGroup = new QGroupBox(" Settings ");
    auto *settingsLayout = new QVBoxLayout(settingsGroup);
    CheckListBox1 = new QListWidget;
    for (const char *caption : {"Create backup for KAS document", "Delete KAT document"}) {
        auto *item = new QListWidgetItem(caption, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The height fits exactly the two option rows, so no scroll bar appears. For example, with
    // rows of 18 px and a 1 px frame, the height is 2*18 + 2*1 + 2 = 40.
    CheckListBox1->setFixedHeight(2 * CheckListBox1->sizeHintForRow(0) + 2 * CheckListBox1->frameWidth() + 2);
    settingsLayout->addWidget(CheckListBox1);
    Tighten(settingsLayout);
    layout->addWidget(settingsGroup);

    auto *progressGroup = new QGroupBox(" Progress ");
    auto *progressLayout = new QHBoxLayout(progressGroup);
    ProgressBar1 = new TProgressBar;
    ProgressBar1->SetMin(0);
    ProgressBar1->setTextVisible(false);
    progressLayout->addWidget(ProgressBar1, 1);
    Label1 = new QLabel(" KAT index: ");
    progressLayout->addWidget(Label1);
    Label2 = new QLabel("0");
    Label2->setMinimumWidth(120);
    progressLayout->addWidget(Label2);
    Tighten(progressLayout);
    layout->addWidget(progressGroup);

    ToolBar1 = new TToolBar;
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->SetShowCaptions(true);
    ToolButton1 = ToolBar1->AddButton("Start");
    ToolButton1->SetHint("Start de-KATfication (Enter)");
    // Start stays disabled until Edit2Change sees an existing file with a .kat extension.
    ToolButton1->SetEnabled(false);
    ToolButton2 = ToolBar1->AddButton("Close");
    ToolButton2->SetHint("Close dialogue (Esc)");
    ToolBar1->AddSeparator();
    ToolButton9 = ToolBar1->AddButton("Help");
    ToolButton9->SetHint("Get help about this dialogue (F1)");
    layout->addWidget(ToolBar1);

    // ToolButton1Click disables every button first. If it throws, the handler must enable them
    // again, or closeEvent would refuse to close the dialog for good.
    ToolButton1->OnClick = [this] {
        try {
            ToolButton1Click();
        } catch (const std::exception &e) {
            EnableButtons(true);
            ShowHandlerException(e, "Rekatwin", "TREKATForm::ToolButton1Click");
        }
    };
    ToolButton2->OnClick = [this] { ToolButton2Click(); };
    ToolButton3->OnClick = [this] { ToolButton3Click(); };
    ToolButton9->OnClick = [this] { ToolButton9Click(); };
    GuardedConnect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
    // Every check change writes both options at once, not only the one that changed.
    GuardedConnect(CheckListBox1, &QListWidget::itemChanged, this, [this] { CheckListBox1Click(); });
}

void TREKATForm::FormCreate()
{
    setFixedSize(426, 272);
    ScriptWindow = Main ? Main->ActiveEditor() : nullptr;
    // These are the defaults (backup on, delete off). They stay in force when the settings key
    // cannot be opened, and otherwise each is handed to ReadBoolOr as the fallback.
    bool options[2] = {true, false};
    TRegistry reg;
    if (reg.OpenKey(SettingsKey, true)) {
        for (int i = 0; i < 2; ++i) options[i] = ReadBoolOr(reg, OptionValueNames[i], options[i]);
        reg.CloseKey();
    }
    // Signals are blocked so that loading the saved states does not fire itemChanged, which would
    // write them straight back through CheckListBox1Click.
    CheckListBox1->blockSignals(true);
    for (int i = 0; i < 2; ++i) CheckListBox1->item(i)->setCheckState(options[i] ? Qt::Checked : Qt::Unchecked);
    CheckListBox1->blockSignals(false);
    // With no active editor Edit1 stays empty, and both Start and the browse button return at
    // once.
    if (ScriptWindow) Edit1->setText(ToQPath(ScriptWindow->Caption()));
}

void TREKATForm::Edit2Change()
{
    const AnsiString path = FromQPath(Edit2->text());
    // The extension is compared in upper case, so both "a.kat" and "A.KAT" enable Start while
    // "a.txt" does not. A path set by the browse dialog passes through here as well.
    ToolButton1->SetEnabled(FileExists(path) && AnsiUpperCase(ExtractFileExt(path)) == ".KAT");
}

void TREKATForm::ToolButton3Click()
{
    if (!Main || !ScriptWindow) return;
    TOpenDialog &dialog = Main->OpenDialog;
    dialog.Title = "Select KAT document";
    dialog.InitialDir = Main->LastWorkDir;
    dialog.Filter = "KAT documents (*.kat)|*.kat";
    const AnsiString script = ScriptWindow->Caption();
    // The suggested name is the script's caption without its last four characters, plus ".kat",
    // with the folder dropped. For example, "D:\w\quest.kas" becomes "quest.kat". An unsaved
    // script gets no suggestion.
    dialog.FileName = FileExists(script) ? ExtractFileName(script.substr(0, script.size() - 4)) + ".kat" : AnsiString();
    if (dialog.Execute()) Edit2->setText(ToQPath(dialog.FileName));
}

void TREKATForm::CheckListBox1Click()
{
    TRegistry reg;
    // If the key cannot be opened, the change is kept only on screen and nothing is reported.
    if (!reg.OpenKey(SettingsKey, true)) return;
    reg.BeginUpdate();
    for (int i = 0; i < 2; ++i) reg.WriteBool(OptionValueNames[i], Checked(CheckListBox1, i));
    reg.EndUpdate();
    reg.CloseKey();
}

void TREKATForm::ToolButton9Click()
{
    ShowContextHelp(119);
}

void TREKATForm::ToolButton2Click() { close(); }

void TREKATForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes through OnClick rather than calling ToolButton1Click directly, so it gets the
        // same exception handling as the button. While Start is disabled, Enter does nothing.
        if (ToolButton1->Enabled()) ToolButton1->OnClick();
        return;
    case Qt::Key_Escape:
        // Esc closes the dialog only while Close is enabled, that is, never during a run.
        if (ToolButton2->Enabled()) ToolButton2Click();
        return;
    case Qt::Key_F1: ToolButton9Click(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void TREKATForm::closeEvent(QCloseEvent *event)
{
    // Pending events are handled first. The dialog then refuses to close, by the title bar as
    // well, while EnableButtons(false) holds during a run.
    Application->ProcessMessages();
    if (!ToolButton2->Enabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TREKATForm::EnableButtons(bool on)
{
    // The key handler and closeEvent read these enabled states. The repaint shows the change at
    // once, because the run itself handles no events in between.
    for (TToolButton *b : {ToolButton1, ToolButton2, ToolButton9}) b->SetEnabled(on);
    repaint();
}

QPointer<TForm_Editor> TREKATForm::FindOrOpenKat(const AnsiString &path)
{
    // The QPointer is taken before events run, so if the window closes meanwhile the caller gets
    // null rather than a dangling pointer.
    if (TForm_Editor *w = Main->FindDocumentWindow(path)) {
        QPointer<TForm_Editor> found = w;
        Main->MdiArea->setActiveSubWindow(w);
        w->FormActivate();
        Application->ProcessMessages();
        return found;
    }
    // Otherwise the file is opened as a KAT document. The result may be null.
    return Main->OpenDocument(path, "KAT_Document");
}

// A script that was never saved is saved through the Save As dialog instead.
bool TREKATForm::BackUpScript()
{
    // A failed backup has already been reported, and returning false stops the run. The Save As
    // branch returns true whether or not the user saved.
    if (FileExists(ScriptWindow->Caption())) return MakeBackupOrReport(ScriptWindow->Caption(), this);
    Main->MdiArea->setActiveSubWindow(ScriptWindow);
    Main->FileSaveAs1Execute();
    return true;
}

// Pass 1: texts that name other rows' texts ("%Z" + index) get them in place.
void TREKATForm::ExpandRows()
{
    // All index cells (column 0) and text cells (column 1) are copied, so the pass works on plain
    // vectors rather than on the grid.
    TStringGrid *grid = KatWindow->StringGrid1;
    std::vector<AnsiString> indexes, texts;
    for (int r = 0; r < grid->RowCount(); ++r) {
        indexes.push_back(grid->Cells(0, r));
        texts.push_back(grid->Cells(1, r));
    }
    // Label2 shows "%Z" while this pass runs.
    Label2->setText("%Z");
    const std::vector<bool> sources = ExpandKatReferences(indexes, texts);
    const AnsiString today = TodayShortDate();
    grid->BeginUpdate();
    for (int r = 0; r < grid->RowCount(); ++r) {
        // Only cells whose text actually changed are written back.
        if (texts[size_t(r)] != grid->Cells(1, r)) grid->SetCell(1, r, texts[size_t(r)]);
        if (sources[size_t(r)]) {
            // A row flagged in sources gets today's date in column 3, and the KAT window is marked
            // modified.
            grid->SetCell(3, r, today);
            KatWindow->SetModified(true);
        }
    }
    grid->EndUpdate();
    // Setting the position to the row count fills the first quarter of the bar, whose maximum
    // DeKattify set to four times the row count.
    ProgressBar1->SetPosition(grid->RowCount());
}

// Pass 2: the references in the script become the texts again, as one edit of the script;
// each restored row is marked with "#" so that another run leaves it alone. The progress bar is
// repainted, not the windows' events run: the search reads the script's text in place.
void TREKATForm::RestoreScript()
{
    // The cells are read again, because ExpandRows may have changed the texts.
    TStringGrid *grid = KatWindow->StringGrid1;
    std::vector<AnsiString> indexes, texts;
    for (int r = 0; r < grid->RowCount(); ++r) {
        indexes.push_back(grid->Cells(0, r));
        texts.push_back(grid->Cells(1, r));
    }
    TSynMemo *script = ScriptWindow->Memo1;
    const int rows = grid->RowCount();
    const RestoreResult result =
        RestoreKatReferences(script->TextView(), indexes, texts, [this, rows](size_t done, size_t total) {
            // The scan fills the remaining three quarters of the bar. For example, with 100 rows,
            // 50 done of 200 gives 100 + 3*100*0.25 = 175 of 400. The max(1, total) guard avoids
            // division by zero.
            ProgressBar1->SetPosition(rows + int(3.0 * rows * double(done) / double(std::max<size_t>(1, total))));
            ProgressBar1->repaint();
        });
    // Each restored row gets "#" before its index. The last such row is remembered for the label.
    int last = -1;   // the last row restored
    grid->BeginUpdate();
    for (int r = 0; r < rows; ++r) {
        if (!result.Restored[size_t(r)]) continue;
        grid->SetCell(0, r, "#" + indexes[size_t(r)]);
        last = r;
    }
    grid->EndUpdate();
    // When nothing was restored, the script is left alone and neither window is marked modified.
    if (last < 0) return;
    Label2->setText(ToQ(indexes[size_t(last)] + " (KAS: \"z\")"));
    // All replacements go in only after the scan has finished with the script's text view.
    ApplyScriptEdits(script, result.Edits);
    ScriptWindow->SetModified(true);
    KatWindow->SetModified(true);
}

// Rows of one index cannot all come back: the user decides, before anything changes, whether the
// first row of each is put back or nothing is done (Esc answers No).
bool TREKATForm::AcceptsRepeatedIndexes()
{
    const TStringGrid *grid = KatWindow->StringGrid1;
    std::vector<AnsiString> indexes;
    // Only column 0 is needed to find indexes that occur more than once.
    indexes.reserve(size_t(grid->RowCount()));
    for (int r = 0; r < grid->RowCount(); ++r) indexes.push_back(grid->Cells(0, r));
    const std::vector<AnsiString> repeated = RepeatedKatIndexes(indexes);
    // With no repeated index the user is not asked. Otherwise Esc counts as No.
    return repeated.empty() || MessageBox(this, RepeatedKatIndexesQuestion(repeated), FromQ(windowTitle()),
                                          MB_YESNO | MB_ICONQUESTION | MB_ESCAPENO) == IDYES;
}

// The script where the command was given comes back to the front.
void TREKATForm::ShowScriptWindow()
{
    Main->MdiArea->setActiveSubWindow(ScriptWindow);
    ScriptWindow->FormActivate();
}

void TREKATForm::DeleteKat()
{
    // The path is taken from the window's caption before the file is removed.
    const AnsiString path = KatWindow->Caption();
    QFile file(ToQPath(path));
    // If the removal fails, the reason is shown, but the KAT window is still closed.
    if (!file.remove())
        MessageBox(this, WithReason("Error at deleting file \"" + PathInMessage(path) + "\"!", FromQ(file.errorString())),
                   FromQ(windowTitle()), MB_OK | MB_ICONSTOP);
    // KatWindow is checked again after the message box, because the window may have been closed in
    // the meantime.
    if (KatWindow) KatWindow->close();
}

// The run ends early, changing nothing more, when the backup fails or a window it works on is
// closed while the windows' events run.
void TREKATForm::DeKattify(const AnsiString &katPath)
{
    KatWindow = FindOrOpenKat(katPath);
    if (!KatWindow || !ScriptWindow) return;
    TStringGrid *grid = KatWindow->StringGrid1;
    // The editor moves to the first non-fixed cell.
    KatWindow->ShowCellInEditor(grid->FixedCols(), grid->FixedRows());
    // Stopped before anything changed: the script where the command was given is in front again.
    if (!AcceptsRepeatedIndexes()) {
        if (ScriptWindow) ShowScriptWindow();
        return;
    }
    // The question may have let events run, so both windows are checked again.
    if (!KatWindow || !ScriptWindow) return;
    if (Checked(CheckListBox1, 0) && !BackUpScript()) {
        if (ScriptWindow) ShowScriptWindow();
        return;
    }
    if (!KatWindow || !ScriptWindow) return;
    // One quarter of the bar is for ExpandRows and three quarters for RestoreScript. For example,
    // 25 rows give a maximum of 100. The floor of 1 keeps an empty table from giving a zero
    // maximum.
    ProgressBar1->SetMax(std::max(1, 4 * KatWindow->StringGrid1->RowCount()));
    ExpandRows();
    RestoreScript();
    // The KAT file is deleted only when option 1 is checked and its window is still open.
    if (KatWindow && Checked(CheckListBox1, 1)) DeleteKat();
}

void TREKATForm::ToolButton1Click()
{
    if (!Main || !ScriptWindow) return;
    EnableButtons(false);
    const AnsiString path = FromQPath(Edit2->text());
    // A file that has vanished since it was chosen clears Edit2, and Edit2Change then disables
    // Start again.
    if (!FileExists(path))
        Edit2->clear();
    else
        DeKattify(path);
    // The buttons are enabled before close, because closeEvent refuses while Close is disabled.
    EnableButtons(true);
    close();
}

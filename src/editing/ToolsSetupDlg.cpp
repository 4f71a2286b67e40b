/*
 * Edits the main form's four parallel tool lists (file names, titles, command lines, macros)
 * directly, so every change shows in those lists before any save. The list box shows the titles;
 * choosing a row copies entry k of each list into field k, and Add or Modify write the four fields
 * back through PutFields. FormCreate snapshots the lists when the dialog opens. Save writes them
 * to the settings and rebuilds the tools menu; Close, Esc and the close box restore the snapshot
 * and then re-read whatever the settings hold. Index k means the same kind of entry in Lists(),
 * Fields(), IsSystemText and ToolFieldEntry.
 */
#include "editing/ToolsSetupDlg.h"

#include "editing/UserTools.h"
#include "platform/Dialogs.h"
#include "platform/FieldText.h"
#include "platform/FileDialogs.h"
#include "platform/GuardedConnect.h"
#include "platform/Shell.h"
#include "platform/TRegistry.h"
#include "platform/ToolBar.h"
#include "shell/DocumentCommands.h"
#include "shell/Main.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Tool tips shown by UpdateHints while the matching field is empty.
constexpr const char *EmptyTitleHint = "Write title";
constexpr const char *EmptyCommandLineHint = "Write command line (Parameter is possible to not fill)";
constexpr const char *EmptyMacroHint = "Write macro (Parameter is possible to not fill)";

} // namespace

// CreateComponents must run first: FormCreate uses the list box, buttons and fields it builds.
TForm_SetupTools::TForm_SetupTools(TMainForm *owner) : QDialog(owner), Main(owner)
{
    setObjectName("Form_SetupTools");
    CreateComponents();
    FormCreate();
}

void TForm_SetupTools::CreateComponents()
{
    setWindowTitle("Tools setup");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // Edit4 holds the application, Edit2 the title, Edit3 the command line and Edit1 the macro;
    // Fields() returns them in that order.
    Edit4 = new QLineEdit;
    Edit4->setObjectName("Edit4");
    Edit2 = new QLineEdit;
    Edit2->setObjectName("Edit2");
    Edit3 = new QLineEdit;
    Edit3->setObjectName("Edit3");
    Edit1 = new QLineEdit;
    Edit1->setObjectName("Edit1");

    auto *appBar = new TToolBar;
    appBar->setIconSize(QSize(0, 0));
    BrowseButton = appBar->AddButton("...", "Select executable file", [this] { BrowseClick(); });
    FolderMacroButton = appBar->AddButton("Dir", "Insert directory macro", nullptr);
    FolderMacroMenu = new QMenu(this);
    const std::pair<const char *, const char *> folders[] = {
        {"Quillet directory", "[QUILDIR]"}, {"Windows directory", "[WINDOWSDIR]"},
        {"Tarrowmere directory", "[TARROWDIR]"}};
    // Each folder entry replaces the whole application text with its token rather than inserting
    // it.
    for (const auto &[caption, token] : folders) {
        const QString text = token;
        GuardedConnect(FolderMacroMenu->addAction(caption), &QAction::triggered, this, [this, text] { Edit4->setText(text); });
    }
    FolderMacroButton->SetDropdownMenu(FolderMacroMenu);
    FolderMacroButton->setPopupMode(QToolButton::InstantPopup);

    auto *macroBar = new TToolBar;
    MacroButton = macroBar->AddButton("Macro", "Add macro", nullptr);
    MacroMenu = new QMenu(this);
    // Clearing empties the macro field; every other macro entry appends its token to the end of
    // the current text.
    GuardedConnect(MacroMenu->addAction("[Clear all macros]"), &QAction::triggered, this, [this] { Edit1->clear(); });
    MacroMenu->addSeparator();
    for (const ToolMacro &m : ToolMacros()) {
        const QString token = m.Token;
        GuardedConnect(MacroMenu->addAction(m.Caption), &QAction::triggered, this,
                [this, token] { Edit1->setText(Edit1->text() + token); });
    }
    MacroButton->SetDropdownMenu(MacroMenu);
    MacroButton->setPopupMode(QToolButton::InstantPopup);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(2, 2, 2, 2);
    fields->addWidget(new QLabel("Application:"), 0, 0);
    fields->addWidget(Edit4, 0, 1);
    fields->addWidget(appBar, 0, 2);
    fields->addWidget(new QLabel("Title:"), 1, 0);
    fields->addWidget(Edit2, 1, 1, 1, 2);
    fields->addWidget(new QLabel("Command line:"), 2, 0);
    fields->addWidget(Edit3, 2, 1, 1, 2);
    fields->addWidget(new QLabel("Macro:"), 3, 0);
    fields->addWidget(Edit1, 3, 1);
    fields->addWidget(macroBar, 3, 2);
    fields->setColumnStretch(1, 1);

    ListBox1 = new QListWidget;
    ListBox1->setObjectName("ListBox1");
    ListBox1->setMinimumHeight(140);

    // Buttons are not auto-default, so a focused button ignores Enter and the key reaches
    // keyPressEvent, which saves; each click calls the given member function on this dialog.
    const auto button = [this](const char *caption, void (TForm_SetupTools::*click)()) {
        auto *b = new QPushButton(caption);
        b->setAutoDefault(false);
        GuardedConnect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
        return b;
    };
    AddButton = button("Add", &TForm_SetupTools::AddClick);
    ModifyButton = button("Modify", &TForm_SetupTools::ModifyClick);
    RemoveButton = button("Remove", &TForm_SetupTools::RemoveClick);
    UpButton = button("Up", &TForm_SetupTools::UpClick);
    DownButton = button("Down", &TForm_SetupTools::DownClick);
    ClearAllButton = button("Clear All", &TForm_SetupTools::ClearAllClick);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {AddButton, ModifyButton, RemoveButton, UpButton, DownButton}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ClearAllButton);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(ListBox1, 1);
    listRow->addLayout(buttons);

    ToolBar1 = new TToolBar;
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->SetShowCaptions(true);
    SaveButton = ToolBar1->AddButton("Save && Close", "Save changes and close dialogue (Enter)", [this] { SaveClick(); });
    CloseButton = ToolBar1->AddButton("Close", "Close dialogue without saving changes (Esc)", [this] { CloseClick(); });
    ToolBar1->AddSeparator();
    HelpButton = ToolBar1->AddButton("Help", "Get help about this window (F1)", [this] { HelpClick(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(fields);
    layout->addLayout(listRow, 1);
    layout->addWidget(ToolBar1);

    // Only the application and the title decide whether Add and Modify are enabled, so only they
    // re-check it; the other two fields just refresh their hints.
    GuardedConnect(Edit4, &QLineEdit::textChanged, this, [this] { FieldsChange(); });
    GuardedConnect(Edit2, &QLineEdit::textChanged, this, [this] { FieldsChange(); });
    GuardedConnect(Edit3, &QLineEdit::textChanged, this, [this] { UpdateHints(); });
    GuardedConnect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateHints(); });
    GuardedConnect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    // Both signals load the fields: currentRowChanged covers keyboard moves, and itemClicked
    // reloads the current row when it is clicked again, which replaces any unsaved edits in the
    // fields.
    GuardedConnect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });

    setFixedWidth(400);
    // The height is fixed to what the finished layout asks for.
    setFixedHeight(sizeHint().height());
}

// The main form's own lists, not copies; index k matches Fields()[k].
std::array<TStringList *, 4> TForm_SetupTools::Lists() const
{
    return {Main->TC_FileNames, Main->TC_Titles, Main->TC_CommandLines, Main->TC_Macros};
}

std::array<QLineEdit *, 4> TForm_SetupTools::Fields() const { return {Edit4, Edit2, Edit3, Edit1}; }

// The program and its command line go to the system as they are: file-system text, any letter.
// The title and the macro are the program's own 8-bit texts.
bool TForm_SetupTools::IsSystemText(size_t list) { return list == 0 || list == 2; }

QString TForm_SetupTools::ToolFieldText(size_t list, const AnsiString &entry)
{
    // File names and command lines go through the path conversion, titles and macros through the
    // 8-bit text conversion.
    return IsSystemText(list) ? ToQPath(entry) : ToQ(entry);
}

std::optional<AnsiString> TForm_SetupTools::ToolFieldEntry(size_t list) const
{
    // An empty result means DocumentTextOf refused the title or macro text; the two system fields
    // always yield a value here.
    QLineEdit *field = Fields()[list];
    if (IsSystemText(list)) return FromQPath(field->text());
    return DocumentTextOf(field, list == 1 ? "Title" : "Macro");
}

void TForm_SetupTools::FormCreate()
{
    // Snapshot that CloseClick restores when the edits are discarded.
    for (size_t i = 0; i < Opened.size(); ++i) Opened[i].Assign(*Lists()[i]);
    ReloadList();
    // No row is current at start, so the selection buttons and Add start disabled; FieldsChange
    // then enables Add and Modify when the fields are already complete, and ModifyClick itself
    // returns while no row is current.
    SetSelectionButtons(false);
    AddButton->setEnabled(false);
    FieldsChange();
}

AnsiString TForm_SetupTools::ExpandedApplication() const
{
    // The application field with its folder macros expanded from the program folder, the game
    // folder and the Windows folder.
    return ExpandFolderMacros(FromQPath(Edit4->text()), {Main->ProgramFolder, Main->GameFolder, WindowsFolder()});
}

void TForm_SetupTools::UpdateHints()
{
    // The application tip always shows the expanded path, even when the field is empty.
    Edit4->setToolTip("Application: " + ToQPath(ExpandedApplication()));
    // An empty field keeps the hint that asks for it.
    const auto hint = [](QLineEdit *field, const char *prefix, const char *empty) {
        field->setToolTip(field->text().isEmpty() ? QString(empty) : prefix + field->text());
    };
    hint(Edit2, "Title: ", EmptyTitleHint);
    hint(Edit3, "Command line: ", EmptyCommandLineHint);
    hint(Edit1, "Macro: ", EmptyMacroHint);
}

void TForm_SetupTools::FieldsChange()
{
    // Ready only when FindToolProgram finds the expanded application and the title is not empty.
    const bool ready = !FindToolProgram(ExpandedApplication()).empty() && !Edit2->text().isEmpty();
    AddButton->setEnabled(ready);
    ModifyButton->setEnabled(ready);
    UpdateHints();
}

void TForm_SetupTools::ReloadList(int selected)
{
    // Blocked so that clearing and refilling does not fire currentRowChanged and overwrite the
    // fields through ListBox1Click.
    const QSignalBlocker block(ListBox1);
    ListBox1->clear();
    const TStringList &titles = *Main->TC_Titles;
    for (int i = 0; i < titles.Count(); ++i) ListBox1->addItem(ToolFieldText(1, titles[i]));
    // An index out of range leaves no row current; for example, ReloadList(3) with three titles
    // selects nothing.
    if (selected >= 0 && selected < ListBox1->count()) ListBox1->setCurrentRow(selected);
}

void TForm_SetupTools::SetSelectionButtons(bool on)
{
    RemoveButton->setEnabled(on);
    ModifyButton->setEnabled(on);
    const int i = ListBox1->currentRow();
    // With three rows, row 0 enables only Down, row 2 only Up, and row 1 both.
    UpButton->setEnabled(on && i >= 1);
    DownButton->setEnabled(on && i < ListBox1->count() - 1);
}

void TForm_SetupTools::ListBox1Click()
{
    const int i = ListBox1->currentRow();
    if (i < 0) {
        SetSelectionButtons(false);
        return;
    }
    // A list shorter than the titles yields these values; a missing file name gives a single
    // space, the same text ResetFields writes.
    const char *const missing[] = {" ", "", "", ""};   // a missing file name shows as a blank
    for (size_t k = 0; k < 4; ++k) {
        const TStringList &list = *Lists()[k];
        Fields()[k]->setText(ToolFieldText(k, i < list.Count() ? list[i] : AnsiString(missing[k])));
    }
    SetSelectionButtons(true);
}

namespace {

// Entry i of a list that may be shorter than the tool count: the list grows with empty entries.
void PutEntry(TStringList &list, int i, const AnsiString &text)
{
    while (list.Count() <= i) list.Add("");
    // For example, a list of 2 entries written at index 4 first gets empty entries 2, 3 and 4.
    list.SetString(i, text);
}

} // namespace

bool TForm_SetupTools::PutFields(int i)
{
    // All four fields are read before any list is written, so a refused field leaves every list
    // unchanged.
    std::array<AnsiString, 4> texts;
    for (size_t k = 0; k < 4; ++k) {
        const std::optional<AnsiString> text = ToolFieldEntry(k);
        if (!text) return false;
        texts[k] = *text;
    }
    // The lists are parallel: a shorter one first gets the missing entries.
    for (size_t k = 0; k < 4; ++k) PutEntry(*Lists()[k], i, texts[k]);
    return true;
}

void TForm_SetupTools::AddClick()
{
    // The new tool goes after the last file name; the list then shows no current row.
    if (PutFields(Main->TC_FileNames->Count())) ReloadList();
}

void TForm_SetupTools::ModifyClick()
{
    const int i = ListBox1->currentRow();
    // After a change the row stays current, but Remove and Modify are disabled until a row is
    // chosen again.
    if (i < 0 || !PutFields(i)) return;
    ReloadList(i);
    RemoveButton->setEnabled(false);
    ModifyButton->setEnabled(false);
}

void TForm_SetupTools::RemoveClick()
{
    const int i = ListBox1->currentRow();
    if (i < 0) return;
    // Only lists long enough lose entry i, which keeps the rows behind it aligned.
    for (TStringList *list : Lists())
        if (i < list->Count()) list->Delete(i);
    ReloadList();
    SetSelectionButtons(false);
    ResetFields();
}

void TForm_SetupTools::ResetFields()
{
    // The single space matches the blank that ListBox1Click shows for a missing file name.
    Edit4->setText(" ");
    Edit2->clear();
    Edit3->clear();
    Edit1->clear();
}

void TForm_SetupTools::MoveEntry(int from, int to)
{
    for (TStringList *list : Lists()) {
        while (list->Count() <= std::max(from, to)) list->Add("");
        list->Exchange(from, to);
    }
    // The moved row becomes current, so repeated Up or Down keeps moving the same tool.
    ReloadList(to);
    SetSelectionButtons(true);
}

void TForm_SetupTools::UpClick()
{
    const int i = ListBox1->currentRow();
    if (i >= 1) MoveEntry(i, i - 1);
}

void TForm_SetupTools::DownClick()
{
    const int i = ListBox1->currentRow();
    if (i >= 0 && i + 1 < Main->TC_FileNames->Count()) MoveEntry(i, i + 1);
}

void TForm_SetupTools::ClearAllClick()
{
    // The lists are emptied in place; Close can still bring them back from the snapshot.
    for (TStringList *list : Lists()) list->Clear();
    ReloadList();
    SetSelectionButtons(false);
}

void TForm_SetupTools::SaveClick()
{
    // A failure while writing is shown in the error box; the menu is rebuilt and the dialog
    // accepted in every case.
    try {
        TRegistry reg;
        // When the key cannot be opened, nothing is written, but the dialog still closes as saved.
        if (reg.OpenKey(SettingsKey, true)) {
            WriteToolLists(reg, {Main->TC_FileNames, Main->TC_Titles, Main->TC_CommandLines, Main->TC_Macros});
            reg.CloseKey();
        }
    } catch (const std::exception &e) {
        ShowHandlerException(e, "ToolsSetupDlg", "TForm_SetupTools::SaveClick");
    }
    Main->BuildToolsMenu();
    accept();
}

void TForm_SetupTools::CloseClick()
{
    // What the settings hold wins; a list never stored gets back what it held when the dialog
    // opened, so Close discards every edit.
    for (size_t i = 0; i < Opened.size(); ++i) Lists()[i]->Assign(Opened[i]);
    TRegistry reg;
    // When the settings key cannot be opened, the lists keep the snapshot.
    if (reg.OpenKeyReadOnly(SettingsKey)) {
        ReadToolLists(reg, {Main->TC_FileNames, Main->TC_Titles, Main->TC_CommandLines, Main->TC_Macros});
        reg.CloseKey();
    }
    // Calls the base reject directly, because this class's reject calls CloseClick again.
    QDialog::reject();
}

void TForm_SetupTools::HelpClick() { ShowContextHelp(108, this); }

void TForm_SetupTools::BrowseClick()
{
    TOpenDialog dialog;
    dialog.Title = "Select executable file";
    dialog.InitialDir = Main->ProgramFolder;
    // Programs here carry no ".exe"; the second filter shows them.
    dialog.Filter = "Executable files (*.exe)|*.exe|All files (*)|*";
    dialog.FilterIndex = 2;
    // The chosen file replaces the application text, converted as a path.
    if (dialog.Execute()) Edit4->setText(ToQPath(dialog.FileName));
}

void TForm_SetupTools::keyPressEvent(QKeyEvent *event)
{
    // Enter saves and Esc discards wherever the focus is; F1 opens the help.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: SaveClick(); return;
    case Qt::Key_Escape: CloseClick(); return;
    case Qt::Key_F1: HelpClick(); return;
    // Every other key gets the dialog's normal handling.
    default: QDialog::keyPressEvent(event);
    }
}

// The window's close box discards like "Close".
void TForm_SetupTools::reject() { CloseClick(); }

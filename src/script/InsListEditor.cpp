/*
 * A settings page for editing the fast-insert list files in the program folder. The editable combo
 * names the file; changing its text clears the fields and, when a file of that name exists, loads
 * its description and entries into the table. Entries are built in the Caption and Item fields,
 * optionally from the Auto presets menu, and become rows through Add or Change. Write saves the
 * description and every row through WriteInsList. Label5 marks a file with changes not yet
 * written, and Label6 marks field text not yet added or changed into a row. Button states follow
 * RowChosen, the row count and whether the fields are storable.
 */
#include "script/InsListEditor.h"

#include "platform/Dialogs.h"
#include "platform/FieldText.h"
#include "platform/Files.h"
#include "platform/GuardedConnect.h"
#include "platform/TIniFile.h"
#include "platform/ToolBar.h"
#include "script/InsListFiles.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// One entry of the Auto presets menu: the token is what goes into Item, and the caption is what
// Replace mode puts into Caption.
struct Preset
{
    const char *Group;     // the sub-menu; nullptr: the menu itself
    const char *MenuCaption;
    const char *Token;
    const char *Caption;
    bool SeparatorBefore = false;
};

// In menu order.
const Preset Presets[] = {
    {"KAS", "Begining of the scrypt (JOTE)", "JOTE", "Begining of the scrypt"},
    {"KAS", "Instruction (!#)", "!#", "Instruction"},
    {"KAS", "Trigger (!?)", "!?", "Trigger"},
    {"KAS", "post-Trigger (!$)", "!$", "post-Trigger"},
    {"KAS", "Receiver (!!)", "!!", "Receiver"},
    {"KAS", "Textual constant (^^)", "^^", "Textual constant"},
    {"KAS", "Macro ($$)", "$$", "Macro"},
    {"KAS", "Flag pointer (&&)", "&", "Flag pointer"},
    {"KAS", "\"Gold\" text ({})", "{}", "\"Gold\" text", true},
    {"Separators", "Separator (-); macro = [_SEPAR1_]", "[_SEPAR1_]", "Separator (-----)"},
    {"Separators", "Separator (*); macro = [_SEPAR2_]", "[_SEPAR2_]", "Separator (*****)"},
    {"Separators", "Separator (/); macro = [_SEPAR3_]", "[_SEPAR3_]", "Separator (/////)"},
    {"Separators", "Separator (=); macro = [_SEPAR4_]", "[_SEPAR4_]", "Separator (=====)"},
    {"Separators", "Separator (#); macro = [_SEPAR5_]", "[_SEPAR5_]", "Separator (#####)"},
    {"Separators", "Separator (+); macro = [_SEPAR6_]", "[_SEPAR6_]", "Separator (+++++)"},
    {"Separators", "Separator (:); macro = [_SEPAR7_]", "[_SEPAR7_]", "Separator (:::::)"},
    {nullptr, "Line number; macro = [_LINE#_]", "[_LINE#_]", "Line number", true},
    {nullptr, "File name; macro = [_FILENAME_]", "[_FILENAME_]", "File name"},
    {nullptr, "Current date; macro = [_CURDATE_]", "[_CURDATE_]", "Current date"},
    {nullptr, "Current time; macro = [_CURTIME_]", "[_CURTIME_]", "Current time"},
    {"WWW && mail", "QAL in WWW #1; macro = [_QALWWW1_]", "[_QALWWW1_]", "QAL in WWW #1", true},
    {"WWW && mail", "QAL in WWW #2; macro = [_QALWWW2_]", "[_QALWWW2_]", "QAL in WWW #2"},
    {"WWW && mail", "QAL mail #1; macro = [_QALMAIL1_]", "[_QALMAIL1_]", "QAL mail #1"},
    {"WWW && mail", "QAL mail #2; macro = [_QALMAIL2_]", "[_QALMAIL2_]", "QAL mail #2"},
    {nullptr, "QUILL version; macro = [_QuVER_]", "[_QuVER_]", "QUILL version", true},
    {nullptr, "QUILL author; macro = [_QuAUTHOR_]", "[_QuAUTHOR_]", "QUILL author"},
    {nullptr, "End of line; macro = [_EOL_]", "[_EOL_]", "End of line", true},
};

// The click handler is assigned by the caller through OnClick.
TToolButton *HintedButton(TToolBar *bar, const char *caption, const char *hint)
{
    TToolButton *button = bar->AddButton(caption);
    button->SetHint(hint);
    return button;
}

// Reminders start hidden; the handlers show them while something is unsaved.
QLabel *Reminder(const char *text, const char *hint)
{
    auto *label = new QLabel(text);
    label->setToolTip(hint);
    label->setStyleSheet("color: #c00000; font-weight: bold;");
    label->hide();
    return label;
}

} // namespace

TInsListEditor::TInsListEditor(const AnsiString &programFolder, QWidget *parent)
    : QWidget(parent), ProgramFolder(programFolder)
{
    setObjectName("TabSheet3");
    // CreateComponents only builds the widgets; FormCreate has to be called afterwards to fill the
    // combo and load a file.
    CreateComponents();
}

void TInsListEditor::CreateComponents()
{
    ToolBar2 = new TToolBar;
    ToolBar2->setObjectName("ToolBar2");
    ToolBar2->SetShowCaptions(true);
    ToolBar2->addWidget(new QLabel("  File:  "));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    // Typed names are not added to the drop-down list, which only RefillFileList fills.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumContentsLength(22);
    ToolBar2->addWidget(ComboBox1);
    ToolButton13 = HintedButton(ToolBar2, "Write", "Create file & write settings");
    ToolButton13->OnClick = [this] { ToolButton13Click(); };
    ToolButton7 = HintedButton(ToolBar2, "Delete", "Delete file");
    ToolButton7->OnClick = [this] { ToolButton7Click(); };
    // The reminders sit beside the tool bars: a tool bar shows its widgets by its own rules.
    Label5 = Reminder(" <- Save file!", "Saving is required");

    Edit5 = new QLineEdit;
    Edit5->setObjectName("Edit5");
    auto *panel6 = new QHBoxLayout;
    panel6->addWidget(new QLabel(" Description:  "));
    panel6->addWidget(Edit5, 1);

    ListView1 = new QTreeWidget;
    ListView1->setObjectName("ListView1");
    ListView1->setColumnCount(2);
    ListView1->setHeaderLabels({"Caption", "Item"});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSortingEnabled(false);
    ListView1->header()->setSectionsClickable(false);
    ListView1->header()->resizeSection(0, 180);

    // Both fields start right of the wider label and fill the width (the grid does both).
    Edit7 = new QLineEdit;
    Edit7->setObjectName("Edit7");
    Edit8 = new QLineEdit;
    Edit8->setObjectName("Edit8");
    ToolBar4 = new TToolBar;
    ToolBar4->setObjectName("ToolBar4");
    ToolBar4->SetShowCaptions(true);
    ToolButton14 = HintedButton(ToolBar4, "Clear", "Delete all items");
    ToolButton14->OnClick = [this] { ToolButton14Click(); };
    ToolButton8 = HintedButton(ToolBar4, "Delete", "Delete selected item");
    ToolButton8->OnClick = [this] { ToolButton8Click(); };
    ToolButton9 = HintedButton(ToolBar4, "Change", "Change selected item");
    ToolButton9->OnClick = [this] { ToolButton9Click(); };
    ToolButton10 = HintedButton(ToolBar4, "Add", "Add new item");
    ToolButton10->OnClick = [this] { ToolButton10Click(); };
    ToolButton12 = HintedButton(ToolBar4, "Auto presets", "Auto presets");
    CreatePresetMenu();
    ToolButton12->SetDropdownMenu(PopupMenu4);
    // Pressing the button opens the menu at once; the button itself has no click action.
    ToolButton12->setPopupMode(QToolButton::InstantPopup);
    Label6 = Reminder(" <- Add/Change item!",
                      "Saving is required (\"Add new item\" or \"Change selected item\" buttons)");
    // All four list buttons start disabled; ListView1Change and row selection enable them later.
    SetListButtons(false);

    auto *panel8 = new QGridLayout;
    panel8->setHorizontalSpacing(4);
    panel8->addWidget(new QLabel("Caption:"), 0, 0);
    panel8->addWidget(Edit7, 0, 1);
    panel8->addWidget(new QLabel("Item:"), 1, 0);
    panel8->addWidget(Edit8, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ToolBar4);
    buttons->addWidget(Label6);
    buttons->addStretch();
    panel8->addLayout(buttons, 2, 0, 1, 2);
    // Column 1 stretches, so both fields take the remaining width.
    panel8->setColumnStretch(1, 1);

    auto *edit = new QVBoxLayout;
    auto *file = new QHBoxLayout;
    file->addWidget(ToolBar2);
    file->addWidget(Label5);
    file->addStretch();
    edit->addLayout(file);
    edit->addLayout(panel6);
    edit->addWidget(ListView1, 1);
    edit->addLayout(panel8);
    auto *group = new QGroupBox(" Edit \"fast insert list\" <INS hotkey> ");
    group->setLayout(edit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);

    // editTextChanged fires on typing and also on setEditText, which is why every place that sets
    // the text in code blocks the combo's signals first.
    GuardedConnect(ComboBox1, &QComboBox::editTextChanged, this, [this] { ComboBox1Change(); });
    GuardedConnect(Edit7, &QLineEdit::textChanged, this, [this] { Edit7Change(); });
    // Both fields share one handler, because the button states depend on the two together.
    GuardedConnect(Edit8, &QLineEdit::textChanged, this, [this] { Edit7Change(); });
    GuardedConnect(Edit5, &QLineEdit::textChanged, this, [this] { Edit5Change(); });
    // Only the first selected item is used; a change that leaves nothing selected is not passed
    // on.
    GuardedConnect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
        if (!selected.isEmpty()) ListView1SelectItem(selected.first());
    });
}

void TInsListEditor::CreatePresetMenu()
{
    PopupMenu4 = new QMenu(this);
    QMenu *settings = PopupMenu4->addMenu("Settings");
    Replacemode1 = settings->addAction("Replace mode");
    Insertmode1 = settings->addAction("Insert mode");
    for (QAction *mode : {Replacemode1, Insertmode1}) mode->setCheckable(true);
    // Replace mode starts checked; from then on the two handlers keep exactly one mode checked.
    Replacemode1->setChecked(true);
    // The menu flips a checkable item by itself; the handlers do the flipping, so it is undone first.
    GuardedConnect(Replacemode1, &QAction::triggered, this, [this](bool checked) {
        // Example: clicking the checked Replace item makes Qt uncheck it (checked false); it is
        // re-checked here, then Replacemode1Click finds it checked and switches to Insert.
        Replacemode1->setChecked(!checked);
        Replacemode1Click();
    });
    GuardedConnect(Insertmode1, &QAction::triggered, this, [this](bool checked) {
        Insertmode1->setChecked(!checked);
        Insertmode1Click();
    });
    PopupMenu4->addSeparator();

    QMenu *group = nullptr;
    const char *groupName = nullptr;
    for (const Preset &p : Presets) {
        // A new sub-menu opens only when the group differs from the previous entry's, so the
        // entries of one group must be adjacent. An entry without a group ends the current
        // sub-menu.
        const bool sameGroup = p.Group && groupName && AnsiString(p.Group) == groupName;
        if (!sameGroup) {
            // A separator goes into the top menu when a group starts, and inside the sub-menu
            // otherwise.
            if (p.SeparatorBefore) PopupMenu4->addSeparator();
            group = p.Group ? PopupMenu4->addMenu(p.Group) : nullptr;
            groupName = p.Group;
        } else if (p.SeparatorBefore) {
            group->addSeparator();
        }
        QMenu *menu = group ? group : PopupMenu4;
        const AnsiString token = p.Token, caption = p.Caption;
        GuardedConnect(menu->addAction(p.MenuCaption), &QAction::triggered, this,
                [this, token, caption] { PresetClick(token, caption); });
    }
}

AnsiString TInsListEditor::PathOf(const AnsiString &name) const { return ProgramFolder + "/" + name; }

// Signals are blocked while the name is set, so ComboBox1Change runs exactly once, through the
// direct call.
void TInsListEditor::FormCreate(const AnsiString &currentFileName)
{
    RefillFileList();
    const QSignalBlocker block(ComboBox1);
    ComboBox1->setEditText(ToQPath(currentFileName));
    ComboBox1Change();
}

// Keeps the typed text across clear(), which would otherwise blank it; signals are blocked so
// nothing reloads.
void TInsListEditor::RefillFileList()
{
    const QSignalBlocker block(ComboBox1);
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    for (const AnsiString &name : ListFilesOf(ProgramFolder)) ComboBox1->addItem(ToQPath(name));
    ComboBox1->setEditText(text);
}

// ---------------------------------------------------------------------------------------------
// The table

int TInsListEditor::RowCount() const { return ListView1->topLevelItemCount(); }
AnsiString TInsListEditor::RowCaption(int row) const { return FromQ(ListView1->topLevelItem(row)->text(0)); }
AnsiString TInsListEditor::RowItem(int row) const { return FromQ(ListView1->topLevelItem(row)->text(1)); }

// Adding a row resets the selection state through ListView1Change, which disables Add until the
// fields change again.
void TInsListEditor::AppendRow(const AnsiString &caption, const AnsiString &item)
{
    new QTreeWidgetItem(ListView1, {ToQ(caption), ToQ(item)});
    ListView1Change();
}

void TInsListEditor::SetListButtons(bool on)
{
    // Clear, Delete, Change and Add.
    for (TToolButton *b : {ToolButton14, ToolButton8, ToolButton9, ToolButton10}) b->SetEnabled(on);
}

void TInsListEditor::ComboBox1Change()
{
    Edit7->clear();
    Edit8->clear();
    SavedDescription.clear();
    Edit5->clear();
    // The reminder is shown by default; only a name that matches an existing file hides it below.
    Label5->show();

    const AnsiString typed = FromQPath(ComboBox1->currentText());
    // If cleaning changes the name, the combo text is replaced without a signal and the cursor
    // kept in range: a cursor at 8 with a 5-character clean name lands at 5.
    const AnsiString name = CleanListFileName(typed);
    if (name != typed) {
        const QSignalBlocker block(ComboBox1);
        const int cursor = ComboBox1->lineEdit()->cursorPosition();
        ComboBox1->setEditText(ToQPath(name));
        ComboBox1->lineEdit()->setCursorPosition(std::min(cursor, int(name.size())));
    }
    UpdateFileButtons();
    // With an empty name or no file of that name, the table keeps its rows, so they can be written
    // under the new name.
    if (name.empty()) return;

    const AnsiString path = PathOf(name);
    if (!QFile::exists(ToQPath(path))) return;
    // An existing file has nothing unsaved yet, so the reminder is hidden before loading.
    Label5->hide();
    ListView1->clear();
    ListView1Change();
    AnsiString error;
    const InsList list = ReadInsList(path, error);
    // Saved as it is shown, the list would replace the file's entries with none. (A folder of that
    // name is no list: it reads as empty.)
    if (!error.empty() && QFileInfo(ToQPath(path)).isFile())
        Tell(WithReason("Cannot read the file \"" + PathInMessage(path) + "\".", error));
    for (const TFastInsertEntry &entry : list.Entries) AppendRow(entry.Caption, entry.Item);
    // SavedDescription is set before setText, so the Edit5Change that setText triggers sees no
    // difference and shows no reminder.
    SavedDescription = list.Description;
    Edit5->setText(ToQ(list.Description));
}

void TInsListEditor::ToolButton13Click()
{
    // An empty optional stops the write before the name or the file is touched.
    const std::optional<AnsiString> description = DocumentTextOf(Edit5, "Description");
    if (!description) return;
    // The name is shown with its extension before writing; signals are blocked so the table is not
    // reloaded.
    const AnsiString name = ListFileNameWithExtension(FromQPath(ComboBox1->currentText()));
    {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setEditText(ToQPath(name));
    }
    const AnsiString path = PathOf(name);
    InsList list;
    list.Description = *description;
    // The description is checked before anything is written; a problem moves the focus to Edit5.
    if (const AnsiString problem = ListTextProblem("description", list.Description); !problem.empty()) {
        Tell(problem, Edit5);
        return;
    }
    // Rows are written in table order.
    for (int row = 0; row < RowCount(); ++row) list.Entries.push_back({RowCaption(row), RowItem(row)});
    try {
        WriteInsList(path, list);
    } catch (const std::exception &e) {
        // The reminder stays: the list is not in the file.
        Tell(WithReason("Cannot write the file \"" + PathInMessage(path) + "\".", e.what()));
        return;
    }
    // After a successful write, the file list is refreshed so it includes a new file, Delete can
    // be enabled, and the reminder is hidden.
    SavedDescription = list.Description;
    RefillFileList();
    UpdateFileButtons();
    Label5->hide();
}

void TInsListEditor::ToolButton7Click()
{
    const AnsiString path = PathOf(FromQPath(ComboBox1->currentText()));
    // IsListFile requires an existing regular file with the suffix "il" in any case, so a folder
    // named like a list does not pass.
    if (!IsListFile(path)) return;   // nothing but a list file is ever deleted
    // The table and fields are cleared before the removal is tried, so they stay cleared even if
    // it fails.
    ListView1->clear();
    ListView1Change();
    Edit7->clear();
    Edit8->clear();
    SetListButtons(false);
    QFile file(ToQPath(path));
    if (!file.remove())
        Tell(WithReason("Cannot delete the file \"" + PathInMessage(path) + "\".", FromQ(file.errorString())));
    {
        const QSignalBlocker block(ComboBox1);
        // The combo is emptied without a signal, so ComboBox1Change does not run and the
        // description field keeps its text.
        ComboBox1->setEditText("");
    }
    RefillFileList();
    UpdateFileButtons();
}

// A box of the window the page lies in (the settings dialog), with its caption; the field it names,
// when it names one, takes the focus for the user to mend it.
void TInsListEditor::Tell(const AnsiString &text, QWidget *field)
{
    QWidget *owner = window();
    const QString caption = owner->windowTitle();
    // A fallback caption is used when the window has no title.
    MessageBox(owner, text, caption.isEmpty() ? AnsiString("Quillet") : FromQ(caption), MB_ICONSTOP);
    if (field) {
        field->setFocus(Qt::OtherFocusReason);
        // Selecting the whole text lets the user retype a rejected field at once.
        if (auto *edit = qobject_cast<QLineEdit *>(field)) edit->selectAll();
    }
}

bool TInsListEditor::IsListFile(const AnsiString &path)
{
    const QFileInfo info(ToQPath(path));
    // Example: "a.IL" passes, while a folder "x.il" or a file "x.txt" does not.
    return info.isFile() && info.suffix().compare("il", Qt::CaseInsensitive) == 0;
}

// Writing needs a name; deleting an existing list file of that name.
void TInsListEditor::UpdateFileButtons()
{
    // The combo text is used as it stands here; ComboBox1Change cleans it before it calls this.
    const AnsiString name = FromQPath(ComboBox1->currentText());
    ToolButton13->SetEnabled(!name.empty());
    ToolButton7->SetEnabled(IsListFile(PathOf(name)));
}

// ---------------------------------------------------------------------------------------------
// Entries

void TInsListEditor::ToolButton10Click()
{
    const std::optional<AnsiString> caption = DocumentTextOf(Edit7, "Caption");
    // Item is read only when Caption succeeded, then the storable and as-typed checks run in
    // order, so just the first problem is reported.
    const std::optional<AnsiString> item = caption ? DocumentTextOf(Edit8, "Item") : std::nullopt;
    if (!item || !FieldsStorable() || !FieldsKeptAsTyped()) return;
    // AppendRow disables Add through ListView1Change, so the same fields cannot be added twice
    // without being edited again.
    AppendRow(*caption, *item);
    ToolButton14->SetEnabled(true);
    Label5->show();
    Label6->hide();
}

void TInsListEditor::ToolButton9Click()
{
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    if (selected.isEmpty()) {
        // Without a selection, Change only disables Delete and then goes on to the common reset
        // below.
        ToolButton8->SetEnabled(false);
    } else {
        const std::optional<AnsiString> caption = DocumentTextOf(Edit7, "Caption");
        const std::optional<AnsiString> item = caption ? DocumentTextOf(Edit8, "Item") : std::nullopt;
        if (!item || !FieldsStorable() || !FieldsKeptAsTyped()) return;
        // Selection is single, so the first selected row is the chosen one; ListView1Change then
        // clears RowChosen.
        selected.first()->setText(0, ToQ(*caption));
        selected.first()->setText(1, ToQ(*item));
        ListView1Change();
    }
    RowChosen = false;
    ToolButton9->SetEnabled(false);
    ToolButton14->SetEnabled(false);
    Label5->show();
    Label6->hide();
}

void TInsListEditor::ToolButton8Click()
{
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    if (!selected.isEmpty()) {
        // Deleting the item removes it from the tree.
        delete selected.first();
        ListView1Change();
    }
    ToolButton8->SetEnabled(false);
    ToolButton9->SetEnabled(false);
    Edit7->clear();
    Edit8->clear();
    // Clear stays enabled as long as rows remain.
    if (RowCount() == 0) ToolButton14->SetEnabled(false);
    Label5->show();
    Label6->hide();
}

void TInsListEditor::ToolButton14Click()
{
    ListView1->clear();
    ListView1Change();
    Edit7->clear();
    Edit8->clear();
    SetListButtons(false);
    Label5->show();
    Label6->hide();
}

// Add and Change store the fields under one rule: both halves must be kept by the file, or the
// entry would be empty there and end the list for the reader.
bool TInsListEditor::FieldsStorable() const
{
    return IsStorableListEntry(FromQ(Edit7->text()), FromQ(Edit8->text()));
}

// A text that the file would give back changed is not stored; the user is told why.
bool TInsListEditor::FieldsKeptAsTyped()
{
    // Caption is checked before Item; the first problem is reported and the focus goes to that
    // field.
    for (const auto &[field, what] : {std::pair{Edit7, "caption"}, std::pair{Edit8, "item"}}) {
        const AnsiString problem = ListTextProblem(what, FromQ(field->text()));
        if (problem.empty()) continue;
        Tell(problem, field);
        return false;
    }
    return true;
}

void TInsListEditor::Edit7Change()
{
    const bool storable = FieldsStorable();
    ToolButton10->SetEnabled(storable);
    // Change needs storable fields and a row chosen from the table. Once shown, the reminder is
    // not hidden here when the fields stop being storable.
    ToolButton9->SetEnabled(storable && RowChosen);
    if (storable) Label6->show();
}

void TInsListEditor::ListView1SelectItem(QTreeWidgetItem *Item)
{
    ToolButton8->SetEnabled(true);
    RowChosen = true;
    // setText fires Edit7Change on its own; the explicit call after it covers fields whose text
    // did not change.
    Edit7->setText(Item->text(0));
    Edit8->setText(Item->text(1));
    Edit7Change();
    Label5->hide();
    // Both reminders are hidden, because the fields now match a row.
    Label6->hide();
}

void TInsListEditor::ListView1Change()
{
    // Any change to the table forgets the chosen row and disables Delete, Change and Add; Clear
    // depends only on whether rows remain.
    RowChosen = false;
    ToolButton8->SetEnabled(false);
    ToolButton9->SetEnabled(false);
    ToolButton10->SetEnabled(false);
    ToolButton14->SetEnabled(RowCount() > 0);
}

void TInsListEditor::Edit5Change()
{
    const AnsiString text = FromQ(Edit5->text());
    // Shown only for a non-empty text that differs from the last description loaded or written;
    // clearing the field does not hide it.
    if (!text.empty() && text != SavedDescription) Label5->show();
}

void TInsListEditor::Replacemode1Click()
{
    // A click inverts the item's mark, so clicking the checked mode switches to the other one.
    const bool replace = !Replacemode1->isChecked();
    Replacemode1->setChecked(replace);
    Insertmode1->setChecked(!replace);
}

void TInsListEditor::Insertmode1Click()
{
    const bool insert = !Insertmode1->isChecked();
    Insertmode1->setChecked(insert);
    Replacemode1->setChecked(!insert);
}

void TInsListEditor::PresetClick(const AnsiString &token, const AnsiString &caption)
{
    // Insert mode appends the token to Item and keeps Caption: "x" becomes "x[_EOL_]". Replace
    // mode sets both fields from the preset.
    if (Insertmode1->isChecked()) {
        Edit8->setText(Edit8->text() + ToQ(token));
    } else {
        Edit8->setText(ToQ(token));
        Edit7->setText(ToQ(caption));
    }
}

// Text resources: the manager window, KATtify, and the main window's commands of this area.
#include "textres/TRM.h"

#include "common/Utils.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/FieldText.h"
#include "platform/Files.h"
#include "platform/GuardedConnect.h"
#include "platform/Shell.h"
#include "platform/StatusBar.h"
#include "platform/TRegistry.h"
#include "platform/TStringGrid.h"
#include "platform/ToolBar.h"
#include "shell/DocumentCommands.h"
#include "shell/DocumentFiles.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"
#include "textres/KatGenSetsWin.h"
#include "textres/KatIndexing.h"
#include "textres/ReKatWin.h"
#include "textres/TextScanner.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const char *const OwnCaption = "Text resource manager";
const char *const UnpairedQuotesText = "The error is detected: unpaired quotes (\"^\").";
const char *const PasteListNeedsSeparatorsText =
    "Attention! The \"Paste List\" function can work only with the text divided into the separate messages.";
// The exact bytes of a text are stored under this role. The item's shown text has its line breaks
// replaced, so ItemText reads only this role.
constexpr int TextRole = Qt::UserRole;   // an item's text as 8-bit bytes

QString ShownItemText(const AnsiString &text)
{
    // Each CR LF pair becomes a single return-arrow character, so a text with several lines stays
    // on one list row. For example, "a\r\nb" is shown as "a↵b".
    return ToQ(text).replace(QLatin1String("\r\n"), QString(QChar(0x21B5)));
}

// The manager's text editor shows line breaks as the widget's own; the texts keep CR LF.
AnsiString FromEditor(const QString &text)
{
    // A CR is inserted before every LF. For example, the editor's "a\nb" becomes "a\r\nb".
    AnsiString s = FromQ(text), out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

QString ToEditor(const AnsiString &text) { return ToQ(text).replace(QLatin1String("\r\n"), QLatin1String("\n")); }

// An empty string gives 0. std::atoi also gives 0 for text without leading digits and reads "12x"
// as 12.
int ToInt(const AnsiString &decimal) { return decimal.empty() ? 0 : std::atoi(decimal.c_str()); }

// It returns the same object when the key opens and null otherwise, so callers can test it in a
// condition.
TRegistry *OpenSettingsKey(TRegistry &reg) { return reg.OpenKey(SettingsKey, true) ? &reg : nullptr; }

// A panel with a bold title and a count at the right over what the panel shows; returns the
// layout that takes the panel's content.
QVBoxLayout *CreateTitledPanel(QWidget *&panel, const char *title, QLabel *&count)
{
    panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    auto *titleLabel = new QLabel(title);
    titleLabel->setStyleSheet("font-weight: bold");
    header->addWidget(titleLabel);
    header->addStretch(1);
    // The count stays blank ("Count: ") until ShowListCount or ShowTextCount sets a number.
    count = new QLabel("Count: ");
    header->addWidget(count);
    layout->addLayout(header);
    return layout;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared helpers

bool MakeBackupOrReport(const AnsiString &path, QWidget *dialog)
{
    AnsiString reason;
    // MakeBackupCopy fills reason on failure, and the message box shows it. Returning false lets
    // each caller stop before it changes anything.
    if (MakeBackupCopy(path, &reason)) return true;
    MessageBox(dialog,
               WithReason("Error at making backup copy of file \"" + PathInMessage(path) +
                              "\"! Nothing has been changed.", reason),
               FromQ(dialog->windowTitle()), MB_OK | MB_ICONSTOP);
    return false;
}

void ApplyScriptEdits(TSynMemo *pane, const std::vector<ScriptEdit> &edits)
{
    // With no edits the pane is never touched.
    if (edits.empty()) return;
    std::vector<TSynMemo::TReplacement> ranges;
    ranges.reserve(edits.size());
    // Every edit becomes one range, and all of them go to the pane in a single ReplaceRanges call.
    for (const ScriptEdit &edit : edits) ranges.push_back({long(edit.Start), long(edit.End), edit.Text});
    pane->ReplaceRanges(ranges);
}

// ---------------------------------------------------------------------------------------------
// Creation

TTxtResMan::TTxtResMan(TMainForm *owner) : QDialog(owner), Main(owner)
{
    setObjectName("TxtResMan");
    setWindowTitle(OwnCaption);
    // CreateMenus attaches its menus to buttons that CreateComponents made. FormCreate then reads
    // and changes those menu items, so the three calls must run in this order.
    CreateComponents();
    CreateMenus();
    FormCreate();
}

// On destruction the Right arrange choice is saved.
TTxtResMan::~TTxtResMan() { FormDestroy(); }

void TTxtResMan::CreateComponents()
{
    QWidget *listPanel = nullptr;
    QVBoxLayout *listLayout = CreateTitledPanel(listPanel, "Text resources list", Panel22Count);
    ListBox1 = new QListWidget;
    ListBox1->setObjectName("ListBox1");
    ListBox1->setUniformItemSizes(true);
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(ListBox1);

    QWidget *textPanel = nullptr;
    QVBoxLayout *textLayout = CreateTitledPanel(textPanel, "Text", Panel5Count);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setTabChangesFocus(true);   // texts hold no TABs: Tab goes on to the next control
    textLayout->addWidget(Memo1);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(listPanel);
    splitter->addWidget(textPanel);
    // The list takes three parts of the height and the text editor one.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(" Line #:"));
    Label3 = new QLabel;
    Label3->setMinimumWidth(60);
    status->addWidget(Label3);
    status->addWidget(new QLabel(" Text coord.:"));
    Label4 = new QLabel;
    Label4->setMinimumWidth(110);
    status->addWidget(Label4);
    ProgressBar1 = new TProgressBar;
    ProgressBar1->SetMin(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedWidth(150);
    // The bar stays hidden until BeginProgress shows it.
    ProgressBar1->hide();
    status->addWidget(ProgressBar1);
    status->addStretch(1);

    ToolBar1 = new TToolBar;
    ToolBar1->setOrientation(Qt::Vertical);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->SetShowCaptions(true);
    const auto button = [this](const char *caption, const char *hint, bool enabled) {
        TToolButton *b = ToolBar1->AddButton(caption);
        b->SetHint(hint);
        b->SetEnabled(enabled);
        b->setMinimumWidth(100);
        return b;
    };
    ToolButton3 = button("Search", "Search text resources in current script", true);
    // Stop is enabled only while a search is running.
    ToolButton5 = button("Stop", "Stop searching", false);
    ToolBar1->AddSeparator();
    ToolButton2 = button("Copy list", "Copy all text resources in clipboard as list", false);
    ToolButton8 = button("Settings", "Settings", true);
    ToolButton7 = button("Paste list", "Paste text resources from clipboard", false);
    ToolButton1 = button("Apply selected", "Apply selected...", false);
    ToolBar1->AddSeparator();
    ToolButton10 = button("Help", "Get help about this window (F1)", true);
    ToolButton4 = button("Exit", "Close window (Esc)", true);

    auto *body = new QHBoxLayout;
    body->addWidget(splitter, 1);
    body->addWidget(ToolBar1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(status);

    ToolButton3->OnClick = [this] { ToolButton3Click(); };
    ToolButton5->OnClick = [this] { ToolButton5Click(); };
    ToolButton2->OnClick = [this] { ToolButton2Click(); };
    ToolButton7->OnClick = [this] { ToolButton7Click(); };
    ToolButton10->OnClick = [this] { ToolButton10Click(); };
    ToolButton4->OnClick = [this] { ToolButton4Click(); };
    // A cleared list reports row -1, which is ignored.
    GuardedConnect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) ListBox1Click();
    });
    // A click on the current item selects its text in the script again.
    GuardedConnect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    GuardedConnect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Memo1Change(); });
}

void TTxtResMan::CreateMenus()
{
    PopupMenu1 = new QMenu(this);
    Toseparatethemessages1 = PopupMenu1->addAction("Separate messages");
    Toseparatethemessages1->setStatusTip("To separate or not messages at copying in clipboard");
    Toseparatethemessages1->setCheckable(true);
    Toseparatethemessages1->setChecked(true);
    RightArrange = PopupMenu1->addAction("Right arrange");
    RightArrange->setStatusTip("To arrange window on the right");
    RightArrange->setCheckable(true);
    PopupMenu1->addSeparator();
    KATsetup1 = PopupMenu1->addAction("KATfication setup ...");
    KATsetup1->setStatusTip("KATfication setup dialogue");
    // The Settings button opens this menu on a single press.
    ToolButton8->SetDropdownMenu(PopupMenu1);
    ToolButton8->setPopupMode(QToolButton::InstantPopup);

    PopupMenu2 = new QMenu(this);
    SelectAll1 = PopupMenu2->addAction("Select all");
    UnselectAll1 = PopupMenu2->addAction("Unselect all");
    PopupMenu2->addSeparator();
    InvertSelection1 = PopupMenu2->addAction("Invert selection");

    PopupMenu3 = new QMenu(this);
    Exportchangesincurrentdocument1 = PopupMenu3->addAction("To current document");
    Exportchangesincurrentdocument1->setStatusTip("Export changes to current document");
    ExportchangesinKATdocument1 = PopupMenu3->addAction("KATtify  current document");
    ExportchangesinKATdocument1->setStatusTip("KATtify  current document");
    ToolButton1->SetDropdownMenu(PopupMenu3);
    ToolButton1->setPopupMode(QToolButton::InstantPopup);

    // Menu items report a failure in the error box, as every event handler does.
    const auto guarded = [this](QAction *item, void (TTxtResMan::*handler)(), const char *name) {
        GuardedConnect(item, &QAction::triggered, this, [this, handler, name] {
            try {
                (this->*handler)();
            } catch (const std::exception &e) {
                ShowHandlerException(e, "TRM", name);
            }
        });
    };
    // These handlers run without the try/catch that guarded adds.
    GuardedConnect(Toseparatethemessages1, &QAction::triggered, this, [this] { Toseparatethemessages1Click(); });
    GuardedConnect(RightArrange, &QAction::triggered, this, [this] { RightArrangeClick(); });
    GuardedConnect(KATsetup1, &QAction::triggered, this, [this] { KATsetup1Click(); });
    GuardedConnect(SelectAll1, &QAction::triggered, this, [this] { SetAllChecks(ccSelect); });
    GuardedConnect(UnselectAll1, &QAction::triggered, this, [this] { SetAllChecks(ccUnselect); });
    GuardedConnect(InvertSelection1, &QAction::triggered, this, [this] { SetAllChecks(ccInvert); });
    guarded(Exportchangesincurrentdocument1, &TTxtResMan::Exportchangesincurrentdocument1Click,
            "TTxtResMan::Exportchangesincurrentdocument1Click");
    guarded(ExportchangesinKATdocument1, &TTxtResMan::ExportchangesinKATdocument1Click,
            "TTxtResMan::ExportchangesinKATdocument1Click");
    // The request gives viewport coordinates, which are mapped to the screen for the popup.
    GuardedConnect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu2->popup(ListBox1->viewport()->mapToGlobal(p)); });
}

void TTxtResMan::FormCreate()
{
    Document = Main ? Main->ActiveEditor() : nullptr;

    TRegistry reg;
    if (OpenSettingsKey(reg)) {
        // A missing value leaves the menu item unchecked.
        if (reg.ValueExists("TRMRightArrange")) RightArrange->setChecked(ReadBoolOr(reg, "TRMRightArrange", false));
        // Each flag keeps its built-in default when its value is missing.
        for (size_t i = 0; i < KatOptionFlags.size(); ++i)
            if (reg.ValueExists(KatOptionValueNames[i]))
                KatOptionFlags[i] = ReadBoolOr(reg, KatOptionValueNames[i], KatOptionFlags[i]);
        reg.CloseKey();
    }

    const AnsiString caption = Document ? Document->Caption() : AnsiString();
    ResetIndexSettings(ScriptNumberOf(caption));
    // The window is at least 600 pixels wide and 450 pixels high.
    resize(std::max(sizeHint().width(), 600), 450);

    // A script with no file at its caption, or one that is not a KAS document, cannot be
    // KATtified. The title says why, while "To current document" stays available.
    if (!Document || !FileExists(caption)) {
        setWindowTitle(OwnCaption + QString(": Document \"") + ToQPath(caption) + "\" was not saved!");
        ExportchangesinKATdocument1->setEnabled(false);
    } else if (Document->DocumentKind != "KAS_Document") {
        setWindowTitle(ToQ(AnsiString(OwnCaption) + ": Current document is not KAS-type!"));
        ExportchangesinKATdocument1->setEnabled(false);
    }
    // Without a document, Search stays disabled, so the list can never be filled.
    if (!Document) ToolButton3->SetEnabled(false);
}

void TTxtResMan::FormDestroy()
{
    TRegistry reg;
    if (OpenSettingsKey(reg)) {
        try {
            // Only a registry exception is caught here; anything else still propagates.
            reg.WriteBool("TRMRightArrange", RightArrange->isChecked());
        } catch (const ERegistryException &) {
            // an unwritable settings file only loses the window's placement
        }
        reg.CloseKey();
    }
}

void TTxtResMan::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TTxtResMan::FormShow()
{
    // This runs on every show, but DockAtMainRight does nothing while Docked is set.
    if (RightArrange->isChecked()) DockAtMainRight();
}

void TTxtResMan::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TTxtResMan::FormClose()
{
    // StopSearch ends a scan that is handling events through its progress hook. Undocking gives
    // the main window back its size and position.
    StopSearch = true;
    UndockFromMain();
}

void TTxtResMan::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        ToolButton4Click();
        return;
    }
    if (event->key() == Qt::Key_F1) {
        ToolButton10Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Docking at the main window's right edge

void TTxtResMan::DockAtMainRight()
{
    // Docked keeps a second call from saving the already shrunk main width over the true one.
    if (!Main || Docked) return;
    SavedMainWidth = Main->width();
    SavedMainLeft = Main->x();
    const int screen = ScreenWidth();
    int left = SavedMainLeft + SavedMainWidth;
    move(left, Main->y());
    // When the dialog overflows the screen, it is pulled back and the main window moves left. For
    // example, with a 1920 px screen, the main window at x=100 and 1400 wide, and the dialog 600
    // wide: left = 1500, and 2100 > 1920, so left becomes 1320 and mainLeft = -80. The main window
    // is then placed at 0 and narrowed to 1320.
    if (screen < left + width()) {
        left = screen - width();
        move(left, Main->y());
        int mainLeft = left - SavedMainWidth;
        if (mainLeft < 0) {
            Main->move(0, Main->y());
            Main->resize(screen - width(), Main->height());
        } else {
            Main->move(mainLeft, Main->y());
        }
    }
    Docked = true;
}

void TTxtResMan::UndockFromMain()
{
    if (!Main || !Docked) return;
    // Only the saved width and left edge are restored; the height and top stay as they are.
    Main->resize(SavedMainWidth, Main->height());
    Main->move(SavedMainLeft, Main->y());
    Docked = false;
}

void TTxtResMan::RightArrangeClick()
{
    // The item checks itself when clicked.
    if (RightArrange->isChecked())
        DockAtMainRight();
    else
        UndockFromMain();
}

// ---------------------------------------------------------------------------------------------
// List state

int TTxtResMan::ItemCount() const { return ListBox1->count(); }

AnsiString TTxtResMan::ItemText(int i) const
{
    const QByteArray b = ListBox1->item(i)->data(TextRole).toByteArray();
    // The size is passed explicitly, so zero bytes inside a text survive.
    return AnsiString(b.constData(), size_t(b.size()));
}

void TTxtResMan::SetItemText(int i, const AnsiString &text)
{
    QListWidgetItem *item = ListBox1->item(i);
    item->setData(TextRole, QByteArray(text.data(), qsizetype(text.size())));
    // The stored bytes and the shown text are updated together.
    item->setText(ShownItemText(text));
}

std::vector<KatItem> TTxtResMan::Items() const
{
    // TextKinds, TextLetters, TextStarts and TextEnds run in parallel with the list, one entry per
    // row. Only ToolButton3Click fills them, so they match the list's count.
    std::vector<KatItem> items(static_cast<size_t>(ItemCount()));
    for (int i = 0; i < ItemCount(); ++i) {
        KatItem &item = items[size_t(i)];
        // An empty kind or letter becomes '-'.
        item.Kind = TextKinds[i].empty() ? '-' : TextKinds[i][0];
        item.Letter = TextLetters[i].empty() ? '-' : TextLetters[i][0];
        item.Start = ToInt(TextStarts[i]);
        item.End = ToInt(TextEnds[i]);
        item.Text = ItemText(i);
        item.Checked = ListBox1->item(i)->checkState() == Qt::Checked;
    }
    return items;
}

void TTxtResMan::StoreItemPositions(const std::vector<KatItem> &items)
{
    // The loop stops at the shorter of the two, so it never writes past the stored positions.
    for (size_t i = 0; i < items.size() && int(i) < TextStarts.Count(); ++i) {
        TextStarts.SetString(int(i), IntToStr(items[i].Start));
        TextEnds.SetString(int(i), IntToStr(items[i].End));
    }
}

void TTxtResMan::ShowListCount(int count)
{
    // A negative count leaves the label without a number.
    Panel22Count->setText(count < 0 ? QString("Count: ") : QString("Count: %1").arg(count));
}

void TTxtResMan::ShowTextCount(int length)
{
    Panel5Count->setText(length < 0 ? QString("Count: ") : QString("Count: %1").arg(length));
}

void TTxtResMan::BeginProgress(int max)
{
    // The maximum never drops below 1, even for an empty list.
    ProgressBar1->SetMax(std::max(1, max));
    ProgressBar1->SetPosition(0);
    ProgressBar1->show();
}

void TTxtResMan::EndProgress()
{
    ProgressBar1->SetPosition(0);
    ProgressBar1->hide();
}

void TTxtResMan::SetAllChecks(TCheckChange change)
{
    for (int i = 0; i < ItemCount(); ++i) {
        QListWidgetItem *item = ListBox1->item(i);
        const bool checked = item->checkState() == Qt::Checked;
        // Invert flips each item. Otherwise Select turns every item on and Unselect turns every
        // item off.
        const bool on = change == ccInvert ? !checked : change == ccSelect;
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// ---------------------------------------------------------------------------------------------
// The text scanner and the list's commands

void TTxtResMan::ToolButton3Click()
{
    if (!Document) return;
    StopSearch = false;
    ToolButton5->SetEnabled(true);
    Label3->clear();
    // Updating keeps Memo1Change from writing the cleared editor into an item.
    Updating = true;
    Memo1->clear();
    Updating = false;
    ListBox1->clear();
    // The parallel lists are cleared together with the list to keep them in step.
    for (TStringList *list : {&TextKinds, &TextLetters, &TextStarts, &TextEnds}) list->Clear();
    ToolButton1->SetEnabled(false);
    ToolButton3->SetEnabled(false);
    Label4->clear();
    ShowListCount(-1);
    ShowTextCount(-1);

    const AnsiString text = Document->Memo1->Text();
    BeginProgress(CountScanLines(text));
    // Events are handled so that the cleared window shows before the scan starts.
    Application->ProcessMessages();

    ScanHooks hooks;
    hooks.Progress = [this](int lines, int found) {
        ProgressBar1->SetPosition(lines);
        ShowListCount(found);
        // Events are handled at each report, so Stop, Exit or closing the window can set
        // StopSearch in the middle of a scan.
        Application->ProcessMessages();
    };
    hooks.StopRequested = [this] { return StopSearch; };
    const ScanResult result = ScanTexts(text, hooks);

    // Repaints are held off while the whole result is added.
    ListBox1->setUpdatesEnabled(false);
    for (const FoundText &found : result.Texts) {
        TextKinds.Add(AnsiString(1, found.Kind));
        TextLetters.Add(AnsiString(1, found.Letter));
        TextStarts.Add(IntToStr(found.Start));
        TextEnds.Add(IntToStr(found.End));
        auto *item = new QListWidgetItem(ShownItemText(found.Text));
        item->setData(TextRole, QByteArray(found.Text.data(), qsizetype(found.Text.size())));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Every found text starts checked.
        item->setCheckState(Qt::Checked);
        ListBox1->addItem(item);
    }
    ListBox1->setUpdatesEnabled(true);

    EndProgress();
    ToolButton3->SetEnabled(true);
    ToolButton5->SetEnabled(false);
    ShowListCount(ItemCount());
    // The editor stays read-only until an item is chosen; ListBox1Click then makes it writable.
    Memo1->setReadOnly(true);
    // Apply is enabled even for an empty list, while Copy list and Paste list need at least one
    // item.
    ToolButton1->SetEnabled(true);
    if (ItemCount() > 0) {
        ToolButton2->SetEnabled(true);
        ToolButton7->SetEnabled(true);
    }
    if (result.Unpaired) MessageBox(this, UnpairedQuotesText, FromQ(windowTitle()), MB_OK | MB_ICONWARNING);
}

void TTxtResMan::ToolButton5Click()
{
    StopSearch = true;
    ToolButton5->SetEnabled(false);
}

void TTxtResMan::ToolButton4Click()
{
    StopSearch = true;
    close();
}

void TTxtResMan::ToolButton10Click()
{
    ShowContextHelp(116);
}

void TTxtResMan::ListBox1Click()
{
    const int i = ListBox1->currentRow();
    // Besides a row past the parallel lists, a missing document also stops the click.
    if (i < 0 || i >= TextStarts.Count() || !Document) return;
    const AnsiString text = ItemText(i);
    Updating = true;
    // Updating keeps Memo1Change from writing the converted text back into the item.
    Memo1->setPlainText(ToEditor(text));
    Updating = false;
    Label4->setText(ToQ("(" + TextStarts[i] + ";" + TextEnds[i] + ") "));
    TSynMemo *script = Document->Memo1;
    // The stored positions are one above the script's zero-based selection offsets. For example, a
    // stored start of "15" selects from offset 14.
    script->SetSelStart(ToInt(TextStarts[i]) - 1);
    script->SetSelEnd(ToInt(TextEnds[i]) - 1);
    script->setFocus();
    // The caret's line is scrolled to the top of the script pane.
    script->SetTopLine(script->CaretY());
    ShowTextCount(int(text.size()));
    Memo1->setReadOnly(false);
    Label3->setText(QString("%1 ").arg(i + 1));
}

void TTxtResMan::Memo1Change()
{
    const int i = ListBox1->currentRow();
    // Changes made by the code itself, and changes with no item chosen, are ignored.
    if (Updating || i < 0) return;
    const QString typed = Memo1->toPlainText();
    const TCheckedText checked = CheckedFromQ(typed);
    if (!checked.Ok()) {
        // The text keeps what it held; the user learns which character the script cannot hold.
        MessageBoxUtf8(this, RefusedCharacterText(checked, "Text"), FromQ(windowTitle()), MB_OK | MB_ICONWARNING);
        Updating = true;
        Memo1->setPlainText(ToEditor(ItemText(i)));
        Updating = false;
        QTextCursor cursor = Memo1->textCursor();
        // The cursor is placed where the refused character was, but never past the end of the
        // restored text.
        cursor.setPosition(int(std::min<qsizetype>(checked.RefusedAt, Memo1->toPlainText().size())));
        Memo1->setTextCursor(cursor);
        return;
    }
    const AnsiString text = FromEditor(ToQ(checked.Text));   // composed as checked
    SetItemText(i, text);
    ShowTextCount(int(text.size()));
}

void TTxtResMan::ToolButton2Click()
{
    // Pending events are handled before the list is read.
    Application->ProcessMessages();
    BeginProgress(ItemCount());
    std::vector<AnsiString> texts;
    texts.reserve(size_t(ItemCount()));
    for (int i = 0; i < ItemCount(); ++i) texts.push_back(ItemText(i));
    ProgressBar1->SetPosition(ItemCount());
    QApplication::clipboard()->setText(
        ToQ(JoinMessageList(texts, Toseparatethemessages1->isChecked(), MessageSeparator)));
    EndProgress();
}

void TTxtResMan::ToolButton7Click()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (data && data->hasText()) {
        const std::optional<AnsiString> pasted = DocumentTextOfClipboard(this);
        // If the clipboard's text cannot be taken, the editor and the count below are left as they
        // are.
        if (!pasted) return;
        BeginProgress(ItemCount());
        std::vector<AnsiString> texts;
        for (int i = 0; i < ItemCount(); ++i) texts.push_back(ItemText(i));
        // PasteMessageList changes the copies in place, and only the items that differ are written
        // back.
        PasteMessageList(*pasted, MessageSeparator, texts);
        for (int i = 0; i < ItemCount(); ++i)
            if (texts[size_t(i)] != ItemText(i)) SetItemText(i, texts[size_t(i)]);
        EndProgress();
    }
    // The editor and the list's count label are cleared even when the clipboard held no text.
    Updating = true;
    Memo1->clear();
    Updating = false;
    Panel22Count->clear();
}

// The item has already changed its check state, so the warning shows only when separation is
// turned off.
void TTxtResMan::Toseparatethemessages1Click()
{
    // The item checks itself when clicked.
    if (!Toseparatethemessages1->isChecked())
        MessageBox(this, PasteListNeedsSeparatorsText, FromQ(windowTitle()), MB_OK | MB_ICONINFORMATION);
}

void TTxtResMan::KATsetup1Click()
{
    // The setup dialog is owned by the main window and shown modally.
    TKATGenSetsForm dialog(Main);
    ShowModal(&dialog);
}

// "To current document": the edited texts go into the script as one edit; the clipboard is not
// used, so whatever the user keeps there stays.
void TTxtResMan::Exportchangesincurrentdocument1Click()
{
    if (!Document) return;
    BeginProgress(ItemCount());
    Application->ProcessMessages();
    if (!Document) return EndProgress();   // closed meanwhile
    TSynMemo *script = Document->Memo1;
    // The selection is saved because the replacements move it. It is set back after them.
    const int selStart = script->SelStart(), selEnd = script->SelEnd();
    std::vector<KatItem> items = Items();
    ApplyScriptEdits(script, WriteBackTexts(script->TextView(), items, "\r\n"));
    // The positions in items after WriteBackTexts are stored, so later list clicks select the
    // right text in the changed script.
    StoreItemPositions(items);
    ProgressBar1->SetPosition(ItemCount());
    EndProgress();
    script->SetSelStart(selStart);
    script->SetSelEnd(selEnd);
}

// ---------------------------------------------------------------------------------------------
// KATtify

// A backup that was asked for and failed stops KATtify before anything is deleted or changed.
bool TTxtResMan::MakeKatBackups(const AnsiString &katPath)
{
    // No backup is made when the KAT file does not exist yet or backups are off. The KAT file is
    // backed up first, and if that fails the script is not backed up.
    if (!FileExists(katPath) || !KatOptionFlags[KatMakeBackups]) return true;
    return MakeBackupOrReport(katPath, this) && MakeBackupOrReport(Document->Caption(), this);
}

void TTxtResMan::DeleteOldKatFile(const AnsiString &katPath)
{
    QFile file(ToQPath(katPath));
    if (!file.remove())
        MessageBox(this, WithReason("Error at deleting file \"" + PathInMessage(katPath) + "\"!", FromQ(file.errorString())),
                   FromQ(windowTitle()), MB_OK | MB_ICONSTOP);
}

// Creates the KAT file with one empty row when it does not exist. It is made whole or not at all,
// so a failed write leaves no file (nothing of the row reached it).
void TTxtResMan::SeedKatFile(const AnsiString &katPath, int line)
{
    if (FileExists(katPath)) return;
    const FileWriteResult written = WriteFileSafely(katPath, "\t\t\r\n");
    if (!written.Opened) {
        MessageBox(this, WithReason("Error at creating file \"" + PathInMessage(katPath) + "\"!", written.ErrorText),
                   FromQ(windowTitle()), MB_OK | MB_ICONSTOP);
        return;
    }
    // The file was opened but not fully written. The warning includes the number the caller passed
    // in.
    if (!written.Ok())
        MessageBox(this,
                   WithReason("Error writing to the file (4/0); file: \"TRM\", line: " + IntToStr(line) + ".", written.ErrorText),
                   FromQ(windowTitle()), MB_OK | MB_ICONWARNING);
}

// The window that receives the rows: the open KAT window, or one opened (or made) for the file.
// Null when it was closed while the window's events ran.
QPointer<TForm_Editor> TTxtResMan::KatTargetWindow(const AnsiString &katPath)
{
    TForm_Editor *open = Main->FindDocumentWindow(katPath);
    const bool openOld = KatOptionFlags[KatOpenOldDoc];
    // An open window whose file is missing is used as it is, whatever the option says.
    if (open && !FileExists(katPath)) return open;
    // With the option to open the old document, the open window is brought to the front. The
    // QPointer is taken before events run.
    if (open && openOld) {
        QPointer<TForm_Editor> target = open;
        Main->MdiArea->setActiveSubWindow(open);
        open->FormActivate();
        Application->ProcessMessages();
        return target;
    }
    // Without that option, an existing file is deleted so the table starts anew from a seeded
    // file.
    if (FileExists(katPath) && !openOld) DeleteOldKatFile(katPath);
    SeedKatFile(katPath, open ? 599 : 569);
    QPointer<TForm_Editor> target = Main->OpenDocument(katPath, "KAT_Document");
    Application->ProcessMessages();
    return target;
}

// Calls row(index cell, text cell) for every row of the KAT table as it stands: that of the open KAT
// window, or else of its file.
void TTxtResMan::ForEachOldKatRow(const AnsiString &katPath,
                                  const std::function<void(const AnsiString &, const AnsiString &)> &row)
{
    if (TForm_Editor *open = Main->FindDocumentWindow(katPath)) {
        const TStringGrid *grid = open->StringGrid1;
        // The open window's grid is read instead of the file, so unsaved rows count too.
        for (int r = 0; r < grid->RowCount(); ++r) row(grid->Cells(0, r), grid->Cells(1, r));
        return;
    }
    if (!FileExists(katPath)) return;
    // A file that cannot be read opens as an empty table, which holds no index.
    const TableReadResult read = ReadTableFile(katPath, KAT_Document);
    for (int r = 0; r < read.Table.RowCount; ++r) row(read.Table.Cell(0, r), read.Table.Cell(1, r));
}

// The rows the run's rows join: with the old document opened, those of the open KAT window or else
// of its file; without, the run starts the table anew from row 1 and keeps none.
KatTakenIndexes TTxtResMan::IndexesOfTargetTable(const AnsiString &katPath)
{
    KatTakenIndexes taken;
    // Without the option, the taken set stays empty.
    if (KatOptionFlags[KatOpenOldDoc])
        ForEachOldKatRow(katPath, [&](const AnsiString &index, const AnsiString &text) { taken.AddRow(index, text); });
    return taken;
}

// Without the old document opened, the run starts a new table in place of the old one. When the
// script still names rows of the old table, the user decides whether to go on.
bool TTxtResMan::AcceptsNewTable(const AnsiString &katPath, std::string_view script,
                                 const std::vector<ScriptEdit> &edits)
{
    if (KatOptionFlags[KatOpenOldDoc]) return true;
    std::vector<AnsiString> indexes;
    ForEachOldKatRow(katPath, [&](const AnsiString &index, const AnsiString &) { indexes.push_back(index); });
    const std::vector<AnsiString> named = KatRowsNamedIn(script, edits, indexes);
    if (named.empty()) return true;
    // No is the default button, so Enter as well as Esc declines.
    return MessageBox(this, KatRowsStillNamedQuestion(PathInMessage(katPath), named), FromQ(windowTitle()),
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_ESCAPENO) == IDYES;
}

// Row 0 becomes this script's header; other content there moves down one row first.
void TTxtResMan::WriteKatHeader(TForm_Editor *target, const AnsiString &scriptPath)
{
    TStringGrid *grid = target->StringGrid1;
    bool empty = true;
    // Row 0 counts as empty only if every cell is empty. The loop stops at the first filled cell.
    for (int c = 0; c < grid->ColCount() && empty; ++c) empty = grid->Cells(c, 0).empty();
    // A row that is already this script's header stays where it is. Any other content moves down
    // to row 1.
    if (!empty && !IsKatHeaderOf(grid->Cells(0, 0), grid->Cells(1, 0), scriptPath)) grid->InsertRow(0);
    grid->SetCell(0, 0, "#");
    grid->SetCell(1, 0, KatHeaderText(scriptPath));
}

// The rows from firstRow on; the table ends after them.
void TTxtResMan::WriteKatRows(TStringGrid *grid, int firstRow, const std::vector<KatRow> &rows, const AnsiString &version)
{
    const AnsiString today = TodayShortDate();
    const int end = firstRow + int(rows.size());
    grid->BeginUpdate();
    // The grid grows first so every cell written below exists.
    if (end > grid->RowCount()) grid->SetRowCount(end);
    int r = firstRow;
    for (const KatRow &row : rows) {
        grid->SetCell(0, r, row.Index);
        grid->SetCell(1, r, row.Cell);
        // Column 2 is rebuilt from its old content, the row's type and the version, each included
        // according to its option.
        grid->SetCell(2, r, KatComment(grid->Cells(2, r), row.Type, KatOptionFlags[KatWriteStringType], version,
                                       KatOptionFlags[KatWriteScriptVersion]));
        grid->SetCell(3, r, today);
        ++r;
    }
    // The table is cut to end after the last written row. For example, firstRow 1 with 3 rows
    // leaves 4 rows.
    grid->SetRowCount(end);
    grid->EndUpdate();
}

// What can fail or stop the command comes first: the numbering (a setting that is no number ends
// the command), a run that moves nothing, the question before a new table takes the place of rows
// the script names, and the backups. Only then is the old KAT file deleted or the table and the
// script changed.
void TTxtResMan::ExportchangesinKATdocument1Click()
{
    if (!Document || !Main) return;
    const AnsiString scriptPath = Document->Caption();
    // The last four characters of the script's path are replaced by ".kat". For example, "q.kas"
    // gives "q.kat", and a path shorter than four characters gives just ".kat".
    const AnsiString katPath = scriptPath.substr(0, scriptPath.size() >= 4 ? scriptPath.size() - 4 : 0) + ".kat";
    // The header row names the script in the table's own code.
    const std::optional<AnsiString> scriptName = DocumentTextOfPath(ExtractFileName(scriptPath), this);
    if (!scriptName) return;
    BeginProgress(ItemCount());
    Application->ProcessMessages();
    if (!Document) return EndProgress();   // closed meanwhile
    // This is a view into the script's buffer, so everything that reads it runs before the script
    // is edited.
    const std::string_view text = Document->Memo1->TextView();
    // Kattify works on copies of the settings. They are stored back only once the KAT window is
    // known, so a stopped run leaves them unchanged.
    std::array<TStringList, 6> types = TypeIndexSettings;
    TStringList common = CommonIndexSettings;
    KattifyResult result;
    try {
        result = Kattify(text, Items(), types, common, IndexesOfTargetTable(katPath), [this](int done) {
            // The bar moves only every 1024 steps: 0, 1024, 2048 and so on.
            if (done % 1024 == 0) ProgressBar1->SetPosition(done);
        });
    } catch (...) {
        EndProgress();
        // The bar is hidden before the exception goes on to the handler that guarded installed.
        throw;
    }
    if (result.Rows.empty()) {
        // Nothing to move: no backup, no table, no change, and the user learns why.
        EndProgress();
        // The warning icon is used when any count of texts left in the script is above zero.
        const bool stayed = std::any_of(result.Stayed.begin(), result.Stayed.end(), [](int n) { return n > 0; });
        MessageBox(this, KatNothingMovedMessage(result.Stayed), FromQ(windowTitle()),
                   MB_OK | (stayed ? MB_ICONWARNING : MB_ICONINFORMATION));
        return;
    }
    const AnsiString version = ScriptVersionIn(text);
    // The question comes first, then a check that the script is still open, then the backups. Any
    // of them failing ends the command with the bar hidden.
    if (!AcceptsNewTable(katPath, text, result.Edits) || !Document || !MakeKatBackups(katPath)) return EndProgress();

    // The manager is modal: while the KAT window opens, the script can be closed but not edited.
    const QPointer<TForm_Editor> target = KatTargetWindow(katPath);
    if (!target || !Document) return EndProgress();
    TypeIndexSettings = std::move(types);
    CommonIndexSettings = std::move(common);
    TStringGrid *grid = target->StringGrid1;
    WriteKatHeader(target, *scriptName);
    target->ShowCellInEditor(grid->FixedCols(), grid->FixedRows());

    TSynMemo *script = Document->Memo1;
    const int selStart = script->SelStart(), selEnd = script->SelEnd();
    // With the old document opened, the rows are appended after the existing ones. Otherwise they
    // start at row 1, just below the header, and replace the rest.
    WriteKatRows(grid, KatOptionFlags[KatOpenOldDoc] ? grid->RowCount() : 1, result.Rows, version);
    target->SetModified(true);
    // The script is edited only after the table holds its rows.
    ApplyScriptEdits(script, result.Edits);

    EndProgress();
    script->SetSelStart(selStart);
    script->SetSelEnd(selEnd);
    // Row and column are shown one-based with their totals. For example, row 0 of 12 rows reads
    // "1/12".
    target->StatusBar2->Panels[2].SetText(IntToStr(grid->Row() + 1) + "/" + IntToStr(grid->RowCount()));
    target->StatusBar2->Panels[5].SetText(IntToStr(grid->Col() + 1) + "/" + IntToStr(grid->ColCount()));

    // The script is searched again, so the list shows only the texts still left in it.
    ToolButton3Click();
    // The search handles events, so the document may have closed meanwhile.
    if (Document) ShowKattifiedWindow();
    const AnsiString stayed = KatStayedMessage(result.Stayed);
    if (!stayed.empty()) MessageBox(this, stayed, FromQ(windowTitle()), MB_OK | MB_ICONWARNING);
}

// The script comes to the front when texts are left in it; else the KAT window stays in front.
void TTxtResMan::ShowKattifiedWindow()
{
    if (ItemCount() > 0) {
        Main->MdiArea->setActiveSubWindow(Document);
        Document->FormActivate();
        return;
    }
    // The columns are sized only when the KAT window is the one in front to show them.
    TRegistry reg;
    if (OpenSettingsKey(reg)) {
        const bool autosize = ReadBoolOr(reg, "AutoAutosizeAllCollsForKATTab", false);
        reg.CloseKey();
        // The columns are autosized only when the saved setting is true.
        if (autosize) Main->AutosizingCols->Execute();
    }
}

// ---------------------------------------------------------------------------------------------
// The main window's commands of this area

void TMainForm::ConnectTextResourceActions()
{
    BindAction(TextresourcemanagerAction1, &TMainForm::TextresourcemanagerAction1Execute,
               &TMainForm::TextresourcemanagerAction1Update);
    BindAction(ReKATtifyAction, &TMainForm::ReKATtifyActionExecute, &TMainForm::ReKATtifyActionUpdate);
    BindAction(GoToKATIndexAction, &TMainForm::GoToKATIndexActionExecute, &TMainForm::GoToKATIndexActionUpdate);
}

void TMainForm::TextresourcemanagerAction1Update()
{
    TForm_Editor *editor = ActiveEditor();
    // The command needs an active editor whose text pane is visible.
    TextresourcemanagerAction1->SetEnabled(editor && !editor->Memo1->isHidden());
}

void TMainForm::TextresourcemanagerAction1Execute()
{
    TTxtResMan manager(this);
    ShowModal(&manager);
}

void TMainForm::ReKATtifyActionUpdate()
{
    TForm_Editor *editor = ActiveEditor();
    ReKATtifyAction->SetEnabled(editor && editor->DocumentKind == "KAS_Document");
}

void TMainForm::ReKATtifyActionExecute()
{
    TREKATForm dialog(this);
    ShowModal(&dialog);
}

void TMainForm::GoToKATIndexActionUpdate()
{
    TForm_Editor *editor = ActiveEditor();
    // The selected text must also pass IsNumber, since it is looked up as a KAT index.
    GoToKATIndexAction->SetEnabled(editor && editor->DocumentKind == "KAS_Document" &&
                                   IsNumber(editor->Memo1->SelText(), false));
}

void TMainForm::GoToKATIndexActionExecute()
{
    TForm_Editor *script = ActiveEditor();
    if (!script) return;
    const AnsiString index = script->Memo1->SelText();
    const AnsiString caption = script->Caption();
    // The KAT file name is derived from the script's caption in the same way as in
    // ExportchangesinKATdocument1Click.
    const AnsiString katName = caption.substr(0, caption.size() >= 4 ? caption.size() - 4 : 0) + ".kat";
    TForm_Editor *kat = FindDocumentWindow(katName);
    if (!kat) {
        if (!FileExists(katName)) {
            MessageBox(ApplicationWindow(), "File \"" + PathInMessage(katName) + "\" not found.", "Quillet", MB_OK | MB_ICONINFORMATION);
            return;
        }
        kat = OpenDocument(katName, "KAT_Document");
        if (!kat) return;   // not readable (it said why), or closed while it opened
    }
    TStringGrid *grid = kat->StringGrid1;
    // The first row whose index cell equals the selection exactly is chosen. A row marked "#12"
    // does not match "12".
    for (int row = 0; row < grid->RowCount(); ++row) {
        if (grid->Cells(0, row) != index) continue;
        grid->SetCol(0);
        grid->SetRow(row);
        MdiArea->setActiveSubWindow(kat);
        kat->FormActivate();
        return;
    }
    MessageBox(ApplicationWindow(), "KAT index \"" + index + "\" not found.", "Quillet", MB_OK | MB_ICONINFORMATION);
}

/*
 * Drives the main window with a seeded random mix of key presses, clicks, actions, popups, tab
 * switches, opens, closes, resizes and exits, and answers modal dialogs, message boxes and file
 * and folder dialogs itself through responders it installs. Run takes one step at a time. Before
 * each step Writes is cleared, and during the step the save-command connections and the responders
 * fill it with what that step may write. Settle then lets events, deferred deletes and completion
 * timers finish, and CheckAfterStep compares the file tree, the tabs and the open documents
 * against that record. Every choice comes from one splitmix64 state, so the same seed replays the
 * same run.
 */
#include "Exerciser.h"

#include "ExerciseLog.h"
#include "platform/ActionList.h"
#include "platform/Dialogs.h"
#include "platform/FileDialogs.h"
#include "platform/Files.h"
#include "platform/StatusBar.h"
#include "platform/TStringGrid.h"
#include "platform/ToolBar.h"
#include "shell/DocumentFiles.h"
#include "shell/HeaderTags.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynCompletionProposal.h"
#include "synedit/SynMemo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <functional>

namespace {

// ---- What is typed and pressed ----

// Pieces of scripts and tables as a user types them.
const char *const TypedFragments[] = {
    "!?FU1;", "!!VRv1:S5;", "!#VRz1:S^Hello^;", "!!IF&1:M^x^;", "!!EN:;", "; note", "QUIL_ScriptName=Ex",
    "_DECLARATION_Function2=Shuts", "JOTE", "v1", "z2", "^abc^", "123", " ", "x", "\xC4\xD6\xE9", "a b\tc",
};

// Name is used only in the log; Key and Modifiers go to QTest::keyClick unchanged.
struct KeyChord
{
    const char *Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
};

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;

// Shift+Tab is sent as Key_Backtab with Shift, the way Qt itself reports that chord.
const KeyChord KeyChords[] = {
    {"Return", Qt::Key_Return, None}, {"Tab", Qt::Key_Tab, None}, {"Shift+Tab", Qt::Key_Backtab, Shift},
    {"Esc", Qt::Key_Escape, None}, {"Left", Qt::Key_Left, None}, {"Right", Qt::Key_Right, None},
    {"Up", Qt::Key_Up, None}, {"Down", Qt::Key_Down, None}, {"Home", Qt::Key_Home, None}, {"End", Qt::Key_End, None},
    {"PgUp", Qt::Key_PageUp, None}, {"PgDn", Qt::Key_PageDown, None}, {"BackSpace", Qt::Key_Backspace, None},
    {"Delete", Qt::Key_Delete, None}, {"Insert", Qt::Key_Insert, None}, {"F2", Qt::Key_F2, None},
    {"F3", Qt::Key_F3, None}, {"Ctrl+Z", Qt::Key_Z, Ctrl}, {"Ctrl+Y", Qt::Key_Y, Ctrl}, {"Ctrl+A", Qt::Key_A, Ctrl},
    {"Ctrl+C", Qt::Key_C, Ctrl}, {"Ctrl+V", Qt::Key_V, Ctrl}, {"Ctrl+X", Qt::Key_X, Ctrl}, {"Ctrl+S", Qt::Key_S, Ctrl},
    {"Ctrl+Space", Qt::Key_Space, Ctrl}, {"Ctrl+Home", Qt::Key_Home, Ctrl}, {"Ctrl+End", Qt::Key_End, Ctrl},
    {"Shift+Right", Qt::Key_Right, Shift}, {"Shift+Down", Qt::Key_Down, Shift}, {"Shift+End", Qt::Key_End, Shift},
    {"Ctrl+Alt+Z", Qt::Key_Z, Ctrl | Alt}, {"Ctrl+Alt+Down", Qt::Key_Down, Ctrl | Alt},
    {"Ctrl+Alt+Up", Qt::Key_Up, Ctrl | Alt}, {"Ctrl+Alt+Left", Qt::Key_Left, Ctrl | Alt},
    {"Ctrl+Alt+Right", Qt::Key_Right, Ctrl | Alt}, {"Shift+Alt+Up", Qt::Key_Up, Shift | Alt},
    {"Shift+Alt+Down", Qt::Key_Down, Shift | Alt}, {"Shift+Ctrl+F", Qt::Key_F, Shift | Ctrl},
    {"Shift+Ctrl+T", Qt::Key_T, Shift | Ctrl}, {"Shift+Ctrl+D", Qt::Key_D, Shift | Ctrl},
    {"Ctrl+Shift+N", Qt::Key_N, Ctrl | Shift}, {"Ctrl+Shift+C", Qt::Key_C, Ctrl | Shift},
    {"Ctrl+Shift+L", Qt::Key_L, Ctrl | Shift}, {"Ctrl+E", Qt::Key_E, Ctrl}, {"Ctrl+Alt+D", Qt::Key_D, Ctrl | Alt},
    {"Shift+F1", Qt::Key_F1, Shift}, {"Ctrl+Tab", Qt::Key_Tab, Ctrl},
};

// One character typed; QTest knows only the keys of ASCII characters, the others go with their text.
void TypeCharacter(QWidget *target, char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    // ASCII bytes go through keyClick, which builds both the key and the text from the character.
    if (byte < 0x80) return QTest::keyClick(target, c);
    // A byte at or above 0x80 is taken as a Latin-1 character, so a fragment is typed byte by
    // byte, each byte becoming one character. The key code is the upper-case character's code, the
    // way Qt numbers letter keys, and the event carries the character itself as its text.
    const QChar character(byte);
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(character.toUpper().unicode()), QString(character), None);
}

// ---- Describing what a step acts on ----

std::string Text(const QString &s, size_t max = 60)
{
    // Line breaks and tabs become spaces so each log entry stays on one line; a longer text is cut
    // to max bytes plus "...", so a 70-byte text with the default max logs 60 bytes and the dots.
    std::string t = s.toStdString();
    for (char &c : t)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    if (t.size() > max) t = t.substr(0, max) + "...";
    return t;
}

std::string Text(const AnsiString &s, size_t max = 60) { return Text(ToQ(s), max); }

// Gives the class, the object name if set, a button's text, and then where the widget sits: the
// file name of the document window around it, or else the class of the nearest enclosing window.
std::string Describe(const QObject *object)
{
    if (!object) return "nothing";
    std::string s = object->metaObject()->className();
    if (!object->objectName().isEmpty()) s += " '" + object->objectName().toStdString() + "'";
    const auto *widget = qobject_cast<const QWidget *>(object);
    if (!widget) return s;
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        s += " \"" + Text(button->text(), 30) + "\"";
    // The walk goes up the parents; a document window found first wins, and a widget that is
    // itself a window or document window is not reported as lying inside itself.
    for (const QWidget *p = widget; p; p = p->parentWidget()) {
        if (const auto *editor = qobject_cast<const TForm_Editor *>(p)) {
            if (editor != widget) s += " in [" + Text(ExtractFileName(editor->Caption())) + "]";
            return s;
        }
        if (p->isWindow() && p != widget) return s + " in <" + p->metaObject()->className() + ">";
    }
    return s;
}

bool UnderFolder(const std::string &path, const AnsiString &folder)
{
    // True only for paths strictly inside the folder: the byte after the prefix must be '/', so
    // "/docs2/x" is not under "/docs", and the folder itself is not under itself.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Upper-cased so comparisons ignore case: "a.kas" and "A.KAS" both give ".KAS".
std::string UpperExtension(const std::string &path) { return AnsiUpperCase(ExtractFileExt(path)); }

// A widget a user can see and reach in this window (not one of another window lying inside it).
bool Reachable(const QWidget *w, const QWidget *top)
{
    return w->isVisible() && w->isEnabled() && w->window() == top;
}

bool InMenuBar(const QWidget *w)
{
    // Any menu bar among the ancestors counts, so widgets nested in the bar are caught too.
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (qobject_cast<const QMenuBar *>(p)) return true;
    return false;
}

// A tool button whose menu Qt would show with a nested event loop on a press.
bool PressOpensMenu(const QToolButton *button)
{
    // With DelayedPopup a short click triggers the button's own action, so such a button is
    // treated like a plain one.
    return button->menu() && button->popupMode() != QToolButton::DelayedPopup;
}

// The view area of a scrolled widget (lists, the grid, text panes): it takes the clicks.
bool IsScrollAreaViewport(const QWidget *w)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(w->parentWidget());
    // Only the viewport child itself qualifies, not the scroll area or other children.
    return area && area->viewport() == w;
}

// A context menu here opens with popup(), never a nested loop of its own.
bool ContextMenuIsSafe(const QWidget *w)
{
    // Inside scroll areas only the Scintilla editor's and item views' viewports qualify; line
    // edits belonging to spin boxes and combo boxes are left out.
    if (IsScrollAreaViewport(w))
        return qobject_cast<const QsciScintilla *>(w->parentWidget()) || qobject_cast<const QAbstractItemView *>(w->parentWidget());
    if (qobject_cast<const QTabBar *>(w)) return true;
    const auto *edit = qobject_cast<const QLineEdit *>(w);
    return edit && !qobject_cast<const QAbstractSpinBox *>(w->parentWidget()) && !qobject_cast<const QComboBox *>(w->parentWidget());
}

bool Clickable(const QWidget *w)
{
    // Combo boxes are opened by OpenPopup instead, where their list is answered by keys.
    if (InMenuBar(w) || qobject_cast<const QComboBox *>(w)) return false;
    // A MenuButtonPopup button stays clickable, because ClickPoint keeps the click off its arrow.
    if (const auto *tool = qobject_cast<const QToolButton *>(w)) return !PressOpensMenu(tool) || tool->popupMode() == QToolButton::MenuButtonPopup;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QTabBar *>(w) || qobject_cast<const QLineEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QScrollBar *>(w) ||
           qobject_cast<const QSplitterHandle *>(w) || IsScrollAreaViewport(w) || w->inherits("TUpDown") ||
           w->objectName() == "BannerImage";
}

std::vector<QWidget *> Widgets(QWidget *top, const std::function<bool(const QWidget *)> &wanted)
{
    // findChildren searches all descendants, and its order feeds PickFrom, so the widgets a seed
    // picks depend on that order.
    std::vector<QWidget *> found;
    for (QWidget *w : top->findChildren<QWidget *>())
        if (Reachable(w, top) && wanted(w)) found.push_back(w);
    return found;
}

int ResultOfDialog(int result)
{
    // QDialog codes become mr codes; any other value, such as a code given to done(), passes
    // through unchanged.
    if (result == QDialog::Accepted) return mrOk;
    if (result == QDialog::Rejected) return mrCancel;
    return result;
}

const char *ButtonName(int id)
{
    // Any other id, IDOK included, is logged as "OK".
    switch (id) {
    case IDYES: return "Yes";
    case IDNO: return "No";
    case IDCANCEL: return "Cancel";
    default: return "OK";
    }
}

std::vector<int> ButtonsOfBox(unsigned flags)
{
    // The button set follows the style bits: MB_YESNO gives {IDYES, IDNO}, from which
    // AnswerMessageBox picks one; any unlisted style gives IDOK alone.
    switch (flags & MB_BUTTONMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    default: return {IDOK};
    }
}

// Dialogs whose work is to write files beside the documents (text resources, de-KATtify, the
// converter): what they may change, by extension.
bool ToolMayChange(const std::set<std::string> &dialogs, const std::string &path)
{
    // With TTxtResMan among the step's dialogs, "x/a.kat" is allowed; with only
    // TForm_ReConvertKAS, only ".KAS" files are.
    const std::string ext = UpperExtension(path);
    const bool textResources = dialogs.count("TTxtResMan") || dialogs.count("TREKATForm");
    if (textResources && (ext == ".KAT" || ext == ".KAS")) return true;
    return dialogs.count("TForm_ReConvertKAS") && ext == ".KAS";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Set-up

struct TExerciser::SavedResponders
{
    // The responders in place before the exerciser took over, put back by the destructor.
    MessageBoxResponder Boxes;
    ModalResponder Dialogs;
    FileDialogResponder Files;
};

// Checker is a spare memo used only to load file bytes the way a window would. The old responders
// are saved before InstallResponders replaces them. RootFiles is the baseline for the first
// CheckWrites, and each untouchable place keeps its contents for CheckUntouchable.
TExerciser::TExerciser(TMainForm *form, const TExercisePlaces &places, uint64_t seed)
    : Form(form), Places(places), State(seed), Checker(std::make_unique<TSynMemo>()), Previous(std::make_unique<SavedResponders>())
{
    Previous->Boxes = CurrentMessageBoxResponder();
    Previous->Dialogs = CurrentModalResponder();
    Previous->Files = CurrentFileDialogResponder();
    InstallResponders();
    ObserveSaveCommands();
    RootFiles = ScanFiles(Places.Root);
    for (const AnsiString &place : Places.Untouchable) UntouchableFiles.emplace_back(place, ReadFiles(place));
}

TExerciser::~TExerciser()
{
    SetMessageBoxResponder(Previous->Boxes);
    SetModalResponder(Previous->Dialogs);
    SetFileDialogResponder(Previous->Files);
    // No earlier folder responder was saved, so that one is cleared rather than restored.
    SetSelectDirectoryResponder(nullptr);
}

void TExerciser::InstallResponders()
{
    // Each responder captures this, so the destructor must replace them before the exerciser goes
    // away.
    SetMessageBoxResponder([this](const MessageBoxCall &call) { return AnswerMessageBox(call); });
    SetModalResponder([this](QDialog *dialog) { return AnswerDialog(dialog); });
    SetFileDialogResponder([this](TFileDialog &dialog) { return AnswerFileDialog(dialog); });
    SetSelectDirectoryResponder([this](const SelectDirectoryCall &, AnsiString &dir) { return AnswerFolderDialog(dir); });
}

// The save commands run by the user (menu, tool bar, keys, user tools) say which documents the
// step may write. The command has run when its signal reaches this connection, which ends with
// the exerciser.
void TExerciser::ObserveSaveCommands()
{
    // Save All marks every open window, by caption for CheckWrites and by window id for
    // CheckDocuments.
    auto savedAll = [this] {
        for (TForm_Editor *w : Editors()) {
            Writes.Paths.insert(w->Caption());
            Writes.SavedWindows.insert(WindowId(w));
        }
    };
    // Save marks only the active document window; with none active, nothing is allowed.
    QObject::connect(Form->FileSave1, &QAction::triggered, &Receiver, [this] {
        if (TForm_Editor *w = ActiveEditor()) {
            Writes.Paths.insert(w->Caption());
            Writes.SavedWindows.insert(WindowId(w));
        }
    });
    QObject::connect(Form->FileSaveAll1, &QAction::triggered, &Receiver, savedAll);
    // User tools (the menu's items without an action of the list) may save documents first.
    QObject::connect(Form->Toolls1, &QMenu::triggered, &Receiver, [savedAll](QAction *item) {
        if (!dynamic_cast<TAction *>(item)) savedAll();
    });
}

// ---------------------------------------------------------------------------------------------
// Random choices (splitmix64: the same seed gives the same run everywhere)

uint64_t TExerciser::Next()
{
    // Each call advances State, so a value depends only on the seed and on how many draws came
    // before it; one added call to Below or Chance shifts every later choice of the run.
    uint64_t z = (State += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Gives 0 to n-1; for n of 1 or less it returns 0 without drawing, leaving the sequence untouched.
int TExerciser::Below(int n) { return n <= 1 ? 0 : int(Next() % uint64_t(n)); }

// ---------------------------------------------------------------------------------------------
// The run

std::string TExerciser::Run(int steps)
{
    // The starting state is settled and checked first, so a failure already present is not blamed
    // on the first step.
    Settle();
    if (std::string failed = CheckAfterStep(); !failed.empty()) return "before the first step: " + failed;
    // The run also stops when the main window is hidden or deleted, as after an exit.
    while (Taken < steps && !FormGone()) {
        // Write permissions last only for the step in which the save or dialog ran.
        Writes = {};
        TakeStep();
        Settle();
        TExerciseLog::Instance().EndStep();
        ++Taken;
        // The first failing check ends the run with its message; Taken counts the steps completed.
        if (std::string failed = CheckAfterStep(); !failed.empty()) return failed;
    }
    return {};
}

void TExerciser::Begin(const std::string &text)
{
    // StepIndex numbers every Begin, including those taken inside dialogs, so one step of Run may
    // log several entries.
    TExerciseLog::Instance().BeginStep(++StepIndex, text);
}

void TExerciser::Note(const std::string &text) { TExerciseLog::Instance().Note(text); }

void TExerciser::TakeStep()
{
    // A popup left open is answered before any random choice is made.
    if (QWidget *popup = QApplication::activePopupWidget()) return AnswerOpenPopup(popup);
    struct Choice
    {
        int Weight;
        std::function<void()> Take;
    };
    // The weights add up to 1010: key presses take 320 of them, and exiting only 3.
    const std::vector<Choice> choices = {
        {320, [this] { PressKeys(Form); }},  {160, [this] { ClickWidget(Form); }}, {80, [this] { ClickToolButton(); }},
        {160, [this] { TriggerAction(); }},  {100, [this] { OpenPopup(Form); }},   {37, [this] { PaintWindow(Form); }},
        {60, [this] { SwitchWindow(); }},    {35, [this] { CloseWindow(); }},      {45, [this] { OpenDocument(); }},
        {3, [this] { ExitProgram(); }},      {10, [this] { ResizeWindow(); }},
    };
    int total = 0;
    for (const Choice &c : choices) total += c.Weight;
    // pick is counted down through the weights: for 500, 500-320 leaves 180, 180-160 leaves 20,
    // and 20 falls below 80, which clicks a tool button.
    int pick = Below(total);
    for (const Choice &c : choices) {
        if (pick < c.Weight) return c.Take();
        pick -= c.Weight;
    }
}

// Whatever was popped up is answered: a menu item chosen by keys, or Esc.
void TExerciser::AnswerOpenPopup(QWidget *popup)
{
    Begin("answer the open popup " + Describe(popup));
    // grab() paints the popup off screen, so its painting code runs on each answer.
    popup->grab();
    auto *list = qobject_cast<QAbstractItemView *>(popup);
    // Keys go to a list found inside a popup that is not a menu; a menu takes them itself.
    if (!qobject_cast<QMenu *>(popup) && !list) list = popup->findChild<QAbstractItemView *>();
    const int moves = Below(6);
    for (int i = 0; i < moves; ++i) {
        // The popup is looked up again before each key, because a key may close it or open a
        // submenu.
        QWidget *target = list ? list : QApplication::activePopupWidget();
        if (!target) return;
        QTest::keyClick(target, !list && Chance(15) ? Qt::Key_Right : Qt::Key_Down);
    }
    QWidget *target = list ? static_cast<QWidget *>(list) : QApplication::activePopupWidget();
    if (!target) return;
    const bool escape = Chance(30);
    Note(escape ? "Esc" : "Return after " + std::to_string(moves) + " moves");
    QTest::keyClick(target, escape ? Qt::Key_Escape : Qt::Key_Return);
    // A popup that takes neither key is closed as a click elsewhere closes it.
    if (QWidget *still = QApplication::activePopupWidget(); still == popup && Chance(30)) popup->close();
}

void TExerciser::TriggerAction()
{
    std::vector<QAction *> actions;
    auto add = [&](QAction *a) {
        // Left out: separators, submenus, disabled and hidden actions, Exit, which has its own
        // weighted choice, and duplicates, so an action in both the list and a menu is not picked
        // twice as often.
        if (a && !a->isSeparator() && !a->menu() && a->isEnabled() && a->isVisible() && a != Form->FileExit1 &&
            std::find(actions.begin(), actions.end(), a) == actions.end())
            actions.push_back(a);
    };
    for (int i = 0; i < Form->ActionList1->Count(); ++i) add((*Form->ActionList1)[i]);
    std::function<void(QMenu *)> addMenu = [&](QMenu *menu) {
        if (!menu) return;
        for (QAction *a : menu->actions()) {
            if (a->menu()) addMenu(a->menu());
            else add(a);
        }
    };
    for (QAction *a : Form->MainMenu1->actions()) addMenu(a->menu());
    // The popup menus' items are gathered even while the menus are closed, so those actions can
    // run without opening them.
    for (QMenu *menu : {Form->PopupMenu2, Form->PopupMenu4, Form->TabSetPopupMenu}) addMenu(menu);
    if (actions.empty()) return PressKeys(Form);
    QAction *action = PickFrom(actions);
    Begin("action " + Describe(action) + " \"" + Text(action->text(), 40) + "\"");
    action->trigger();
}

void TExerciser::ClickToolButton()
{
    // The main window's two tool bars are always searched; the active document window's bars and
    // status bars are added when there is one.
    std::vector<QWidget *> bars = {Form->ToolBar3, Form->ToolBar4};
    if (TForm_Editor *w = ActiveEditor())
        for (QWidget *bar : std::initializer_list<QWidget *>{w->ToolBar1, w->ToolBar2, w->StatusBar1, w->StatusBar2}) bars.push_back(bar);
    std::vector<QToolButton *> buttons;
    for (QWidget *bar : bars)
        for (QToolButton *b : bar->findChildren<QToolButton *>())
            if (Reachable(b, Form) && Clickable(b)) buttons.push_back(b);
    if (buttons.empty()) return ClickWidget(Form);
    QToolButton *button = PickFrom(buttons);
    Begin("click the tool button " + Describe(button));
    QTest::mouseClick(button, Qt::LeftButton, None, ClickPoint(button));
}

// Anywhere on the widget but the arrow of a menu button: a press there opens the menu modally.
QPoint TExerciser::ClickPoint(const QWidget *w)
{
    const auto *tool = qobject_cast<const QToolButton *>(w);
    const bool arrow = tool && tool->menu() && tool->popupMode() == QToolButton::MenuButtonPopup;
    // One choice per statement: the order in which a call's arguments are worked out is the compiler's.
    const int x = Below(std::max(w->width() - (arrow ? 16 : 0), 1));
    const int y = Below(std::max(w->height(), 1));
    return QPoint(x, y);
}

QWidget *TExerciser::KeyTarget(QWidget *top) const
{
    // Keys go to the focused widget when it is shown in this window and is not a menu button.
    // Otherwise, for the main window, they go to the active document's text pane, or its grid when
    // the pane is hidden. Failing both, they go to the window itself.
    QWidget *focus = top->focusWidget();
    // Space on a button with a menu opens the menu modally, as a press does: its window takes the key.
    const auto *tool = qobject_cast<const QToolButton *>(focus);
    if (focus && focus->isVisible() && focus->window() == top && !(tool && tool->menu())) return focus;
    if (top == Form.data())
        if (TForm_Editor *w = ActiveEditor())
            return w->Memo1->isVisible() ? static_cast<QWidget *>(w->Memo1) : static_cast<QWidget *>(w->StringGrid1);
    return top;
}

void TExerciser::PressKeys(QWidget *top)
{
    // QPointer because a key may delete the target, for example by closing its window; typing
    // stops when it goes null.
    QPointer<QWidget> target = KeyTarget(top);
    if (!target) return;
    if (Chance(35)) {
        const char *fragment = TypedFragments[Below(int(std::size(TypedFragments)))];
        Begin("type \"" + Text(AnsiString(fragment)) + "\" into " + Describe(target));
        for (const char *c = fragment; *c && target; ++c) TypeCharacter(target, *c);
        return;
    }
    const KeyChord &chord = KeyChords[Below(int(std::size(KeyChords)))];
    Begin(std::string("key ") + chord.Name + " to " + Describe(target));
    QTest::keyClick(target, chord.Key, chord.Modifiers);
    // Window switching by Ctrl+Tab ends when Ctrl is let go.
    if (target && chord.Key == Qt::Key_Tab && chord.Modifiers == Ctrl) QTest::keyRelease(target, Qt::Key_Control, None);
}

void TExerciser::ClickWidget(QWidget *top)
{
    // With nothing clickable the step presses keys instead.
    const std::vector<QWidget *> widgets = Widgets(top, Clickable);
    if (widgets.empty()) return PressKeys(top);
    QWidget *w = PickFrom(widgets);
    const QPoint at = ClickPoint(w);
    // Of the 20 values, 0 opens a context menu when that is safe, otherwise it double-clicks like
    // 1 and 2. 3 to 16 give a plain click, and 17, 18 and 19 give Shift, Ctrl and Alt clicks; 18,
    // for example, picks held[2].
    const int how = Below(20);
    if (how == 0 && ContextMenuIsSafe(w)) {
        Begin("context menu of " + Describe(w));
        // The event carries the point both in widget and in screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QCoreApplication::sendEvent(w, &event);
    } else if (how <= 2) {
        Begin("double-click " + Describe(w));
        QTest::mouseDClick(w, Qt::LeftButton, None, at);
    } else {
        // Now and then with Shift, Ctrl or Alt held: ranges, added cells, column selection.
        static const std::pair<const char *, Qt::KeyboardModifiers> held[] = {{"", None}, {"Shift+", Shift}, {"Ctrl+", Ctrl}, {"Alt+", Alt}};
        const auto &[name, modifiers] = held[how < 17 ? 0 : how - 16];
        Begin(std::string(name) + "click " + Describe(w));
        QTest::mouseClick(w, Qt::LeftButton, modifiers, at);
    }
}

void TExerciser::ResizeWindow()
{
    // The width falls in 500 to 1199, the height in 350 to 849.
    const int width = 500 + Below(700);
    const int height = 350 + Below(500);
    Begin("resize the main window to " + std::to_string(width) + "x" + std::to_string(height));
    Form->resize(width, height);
}

void TExerciser::OpenPopup(QWidget *top)
{
    const std::vector<QWidget *> combos = Widgets(top, [](const QWidget *w) { return qobject_cast<const QComboBox *>(w) != nullptr; });
    const std::vector<QWidget *> lists = Widgets(top, [](const QWidget *w) { return qobject_cast<const QAbstractItemView *>(w) != nullptr; });
    const std::vector<QWidget *> menuButtons = Widgets(top, [](const QWidget *w) {
        const auto *b = qobject_cast<const QToolButton *>(w);
        return b && b->menu();
    });
    std::vector<QWidget *> completion;
    if (top == Form.data())
        for (TSynCompletionProposal *p : {Form->SynCompletionProposal1, Form->SynCompletionProposal2})
            if (p->Active() && p->Form()) completion.push_back(p->Form());
    std::vector<const std::vector<QWidget *> *> kinds;
    // A kind is chosen before a widget, and only kinds that have widgets, so a window with many
    // lists does not crowd out its combo boxes.
    for (const std::vector<QWidget *> *kind : std::initializer_list<const std::vector<QWidget *> *>{&combos, &lists, &menuButtons, &completion})
        if (!kind->empty()) kinds.push_back(kind);
    if (kinds.empty()) return PaintWindow(top);
    const std::vector<QWidget *> &kind = *kinds[size_t(Below(int(kinds.size())))];
    QWidget *w = PickFrom(kind);

    if (&kind == &combos) {
        auto *combo = static_cast<QComboBox *>(w);
        Begin("open the list of " + Describe(combo) + " (" + std::to_string(combo->count()) + " items)");
        // The click lands near the right edge, on the arrow; Alt+Down is sent when the list still
        // does not show.
        QTest::mouseClick(combo, Qt::LeftButton, None, QPoint(std::max(combo->width() - 6, 0), combo->height() / 2));
        if (!combo->view()->isVisible()) QTest::keyClick(combo, Qt::Key_Down, Alt);
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->grab();
            const int moves = Below(combo->count() + 1);
            // Each key re-checks the list, since Return or a change of item may close it.
            for (int i = 0; i < moves && combo->view()->isVisible(); ++i) QTest::keyClick(combo->view(), Qt::Key_Down);
            if (combo->view()->isVisible()) QTest::keyClick(combo->view(), Chance(30) ? Qt::Key_Escape : Qt::Key_Return);
        }
    } else if (&kind == &menuButtons) {
        auto *button = static_cast<QToolButton *>(w);
        Begin("open the menu of " + Describe(button));
        // popup() returns at once rather than running a loop of its own, so the menu is answered
        // here by keys.
        button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
        if (QWidget *popup = QApplication::activePopupWidget()) AnswerOpenPopup(popup);
    } else {
        Begin("paint the list " + Describe(w));
        w->grab();
    }
}

void TExerciser::PaintWindow(QWidget *top)
{
    Begin("paint the window " + Describe(top));
    top->grab();
}

void TExerciser::SwitchWindow()
{
    QTabBar *tabs = Form->TabSet1;
    // With no tab the step opens a document instead.
    if (tabs->count() == 0) return OpenDocument();
    if (Chance(60)) {
        const int tab = Below(tabs->count());
        Begin("click tab " + std::to_string(tab) + " \"" + Text(tabs->tabText(tab)) + "\"");
        // The click lands in the middle of the tab's rectangle.
        QTest::mouseClick(tabs, Qt::LeftButton, None, tabs->tabRect(tab).center());
    } else {
        QPointer<QWidget> target = KeyTarget(Form);
        Begin("key Ctrl+Tab to " + Describe(target));
        QTest::keyClick(target, Qt::Key_Tab, Ctrl);
        if (target) QTest::keyRelease(target, Qt::Key_Control, None);
    }
}

void TExerciser::CloseWindow()
{
    const std::vector<TForm_Editor *> editors = Editors();
    // With no document window the step opens a document instead.
    if (editors.empty()) return OpenDocument();
    TForm_Editor *w = PickFrom(editors);
    Begin("close the window [" + Text(ExtractFileName(w->Caption())) + "]" + (w->IsModified() ? " (changed)" : ""));
    w->close();
}

void TExerciser::OpenDocument()
{
    std::vector<QAction *> reopen;
    for (QAction *a : Form->Reopen1->actions())
        if (a->isEnabled() && !a->isSeparator()) reopen.push_back(a);
    const int how = Below(10);
    // For values 0 to 5 Open is used, for 6 and 7 New, and for 8 and 9 a reopen entry; New is used
    // instead when the reopen list is empty.
    QAction *action = how < 6 ? Form->FileOpen1 : how < 8 || reopen.empty() ? Form->NewDoc : PickFrom(reopen);
    Begin("open a document: " + Describe(action) + " \"" + Text(action->text(), 40) + "\"");
    // States are refreshed first, because Qt's trigger() does nothing on a disabled action.
    Form->ActionList1->UpdateActions();
    action->trigger();
}

void TExerciser::ExitProgram()
{
    Begin("exit the program");
    // Run then sees FormGone once the window has closed and ends.
    Form->FileExit1->trigger();
}

// ---------------------------------------------------------------------------------------------
// Modal windows

// The dialog is shown and used for a few steps inside an event loop of its own, as exec would
// run it, then closed by one of its buttons, Esc, Return or its close box.
int TExerciser::AnswerDialog(QDialog *dialog)
{
    const std::string className = dialog->metaObject()->className();
    // The class is recorded so that CheckWrites lets this step write what the dialog is for.
    Writes.DialogClasses.insert(className);
    Note("dialog " + className + " \"" + Text(dialog->windowTitle(), 40) + "\"");
    // Steps inside a dialog may open further dialogs; beyond three nested levels the dialog is
    // cancelled unseen, which bounds the recursion.
    if (DialogDepth >= 3) {
        Note("  cancelled (nested too deep)");
        return mrCancel;
    }
    ++DialogDepth;
    QPointer<QWidget> previousActive = QApplication::activeWindow();
    QPointer<QDialog> guard(dialog);
    int result = -1;
    // The connection records the result given to done(); it is owned by the dialog and removed
    // below.
    const QMetaObject::Connection finished = QObject::connect(dialog, &QDialog::finished, dialog, [&result](int r) { result = r; });
    dialog->show();
    dialog->activateWindow();

    QEventLoop loop;
    // The zero timer runs the steps once the local loop has started, inside it, the way exec would
    // run them; the loop quits when they end.
    QTimer::singleShot(0, &loop, [&] {
        // From 0 to 8 steps; each checks that the dialog still exists and shows, since a step may
        // close or delete it.
        const int steps = Below(9);
        for (int i = 0; i < steps && guard && guard->isVisible(); ++i) {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                AnswerOpenPopup(popup);
            } else {
                // The values split 40 for keys, 40 for clicks, 15 for popups and 5 for painting.
                const int what = Below(100);
                if (what < 40) PressKeys(guard);
                else if (what < 80) ClickWidget(guard);
                else if (what < 95) OpenPopup(guard);
                else PaintWindow(guard);
            }
            QCoreApplication::processEvents();
        }
        if (guard && guard->isVisible()) FinishDialog(guard);
        loop.quit();
    });
    loop.exec();

    --DialogDepth;
    QObject::disconnect(finished);   // a dialog kept by its window may be shown again later
    if (guard) {
        guard->hide();
        // Without a finished signal the dialog's own result is used; a deleted dialog leaves -1,
        // which max turns into 0, Rejected, and so mrCancel.
        if (result < 0) result = guard->result();
    }
    if (previousActive) previousActive->activateWindow();
    Note("  " + className + " answered " + std::to_string(ResultOfDialog(std::max(result, 0))));
    return ResultOfDialog(std::max(result, 0));
}

void TExerciser::FinishDialog(QDialog *dialog)
{
    QPointer<QDialog> guard(dialog);
    // Up to four tries. Each try answers an open popup, or clicks a button for values 0 and 1,
    // Return for 2, or Esc for 3. When there is no button, 0 and 1 send Esc too.
    for (int attempt = 0; attempt < 4 && guard && guard->isVisible(); ++attempt) {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            AnswerOpenPopup(popup);
            continue;
        }
        const std::vector<QWidget *> buttons = Widgets(guard, [](const QWidget *w) {
            return qobject_cast<const QAbstractButton *>(w) && Clickable(w);
        });
        const int how = Below(4);
        if (how < 2 && !buttons.empty()) {
            QWidget *b = PickFrom(buttons);
            Begin("finish the dialog: click " + Describe(b));
            QTest::mouseClick(b, Qt::LeftButton, None, ClickPoint(b));
        } else {
            QPointer<QWidget> target = KeyTarget(guard);
            Begin(std::string("finish the dialog: ") + (how == 2 ? "Return" : "Esc") + " to " + Describe(target));
            QTest::keyClick(target, how == 2 ? Qt::Key_Return : Qt::Key_Escape);
        }
        QCoreApplication::processEvents();
    }
    // Still open after the tries, the dialog gets its close box.
    if (guard && guard->isVisible()) {
        Begin("finish the dialog: its close box");
        guard->close();
    }
    // Hidden as the last resort, so the local loop and the caller can go on.
    if (guard && guard->isVisible()) {
        Note("  the dialog refuses to close; hidden");
        guard->hide();
    }
}

int TExerciser::AnswerMessageBox(const MessageBoxCall &call)
{
    const std::vector<int> buttons = ButtonsOfBox(call.Flags);
    // One of the box's buttons is picked at random.
    const int answer = PickFrom(buttons);
    // Only the first exception box of a step is kept; CheckAfterStep fails the run on it.
    if (call.Text.rfind("Exception message:", 0) == 0 && Writes.ExceptionText.empty()) Writes.ExceptionText = call.Text;
    Note("box \"" + Text(call.Caption, 30) + "\": " + Text(call.Text, 90) + " -> " + ButtonName(answer));
    return answer;
}

bool TExerciser::AnswerFileDialog(TFileDialog &dialog)
{
    const std::string kind = dialog.Kind() == TFileDialog::fdSave ? "save" : "open";
    const std::vector<AnsiString> files = DocumentFiles();
    // An open dialog is always cancelled when the documents' folders hold no file.
    if (Chance(15) || (dialog.Kind() == TFileDialog::fdOpen && files.empty())) {
        Note(kind + " dialog \"" + Text(dialog.Title, 30) + "\" cancelled");
        return false;
    }
    const int filters = std::max(int(ParseFileFilter(dialog.Filter).size()), 1);
    // The filter index counts from 1 over the parsed filter entries, and is 1 when nothing parses.
    dialog.FilterIndex = 1 + Below(filters);
    AnsiString path;
    if (dialog.Kind() == TFileDialog::fdOpen) {
        path = PickFrom(files);
        // For multi-select, the first file plus 0 to 2 more are chosen, and they may repeat.
        if ((dialog.Options & ofAllowMultiSelect) && Chance(40)) {
            dialog.Files.Clear();
            dialog.Files.Add(path);
            for (int i = Below(3); i > 0; --i) dialog.Files.Add(PickFrom(files));
        }
    } else if (Chance(35) && !files.empty()) {
        path = PickFrom(files);
    } else {
        static const char *const extensions[] = {".kas", ".txt", ".cmd", ".kao", ".kat", ".log", ".abc", ""};
        const AnsiString folder = PickFrom(DocumentFolders());
        // SavedNameCounter gives each new save name of a run its own number; one of the extensions
        // is empty.
        path = folder + "/saved" + std::to_string(++SavedNameCounter) + extensions[Below(int(std::size(extensions)))];
    }
    // Save names are recorded so WriteAllowed admits them, also with an added extension.
    if (dialog.Kind() == TFileDialog::fdSave) Writes.ChosenNames.push_back(path);
    dialog.FileName = path;
    // The log shows the path below Root.
    Note(kind + " dialog \"" + Text(dialog.Title, 30) + "\" -> " + Text(path.substr(Places.Root.size()), 80) +
         " (filter " + std::to_string(dialog.FilterIndex) + ")");
    return true;
}

bool TExerciser::AnswerFolderDialog(AnsiString &dir)
{
    if (Chance(15)) {
        Note("folder dialog cancelled");
        return false;
    }
    dir = PickFrom(DocumentFolders());
    Note("folder dialog -> " + Text(dir.substr(Places.Root.size())));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Settling

void TExerciser::Settle()
{
    if (!Form) return;
    // Deferred deletes are flushed so windows closed by the step are gone before the checks.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The completion popups open after their delay: always waited for, so a run does not depend on
    // how fast the machine is.
    QElapsedTimer waited;
    waited.start();
    while (Form && (Form->SynCompletionProposal1->TimerPending() || Form->SynCompletionProposal2->TimerPending()) &&
           waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int i = 0; i < 2; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // States are refreshed so the next step's choices see current enabled flags.
    if (Form) TAction::RunGuarded([this] { Form->ActionList1->UpdateActions(); });
}

// ---------------------------------------------------------------------------------------------
// Checks

std::string TExerciser::CheckAfterStep()
{
    if (!Writes.ExceptionText.empty()) return "an exception reached the user: " + Text(Writes.ExceptionText, 300);
    const char *settings = std::getenv("QUILLET_REGISTRY");
    // The environment variable must still name the test's own settings file at every step.
    if (!settings || Places.SettingsFile != settings) return "the settings file is no longer the test's own";
    // Failures are looked for in this order, and the first found is returned.
    for (auto check : {&TExerciser::CheckUntouchable, &TExerciser::CheckTabs})
        if (std::string failed = (this->*check)(); !failed.empty()) return failed;
    for (auto check : {&TExerciser::CheckWrites, &TExerciser::CheckDocuments})
        if (std::string failed = (this->*check)(); !failed.empty()) return failed;
    return {};
}

std::string TExerciser::CheckUntouchable() const
{
    for (const auto &[place, before] : UntouchableFiles) {
        const FileContents now = ReadFiles(place);
        // When contents differ, a path that is new or changed is reported as written; when none
        // is, a file must have disappeared.
        if (now == before) continue;
        for (const auto &[path, bytes] : now)
            if (!before.count(path) || before.at(path) != bytes) return "a file outside the test's folder was written: " + path;
        return "a file outside the test's folder was removed below " + place;
    }
    return {};
}

bool TExerciser::WriteAllowed(const std::string &path) const
{
    if (Writes.Paths.count(path)) return true;
    for (const std::string &name : Writes.ChosenNames)
        if (path == name || (path.size() > name.size() && path.compare(0, name.size(), name) == 0 && path[name.size()] == '.'))
            return true;
    return ToolMayChange(Writes.DialogClasses, path);
}

std::string TExerciser::CheckWrites()
{
    FileTree now = ScanFiles(Places.Root);
    const FileChanges changes = Compare(RootFiles, now);
    // The baseline moves on even when this check fails, so each step is compared with the step
    // before it.
    RootFiles = std::move(now);
    // Any path that begins with the settings file's path counts as settings.
    auto settingsFile = [this](const std::string &path) { return path.compare(0, Places.SettingsFile.size(), Places.SettingsFile) == 0; };
    // The fast-insert lists live in the program folder and are edited in the settings dialog.
    auto insertList = [this](const std::string &path) {
        // Insert lists in the program folder may change only in a step that opened the settings
        // dialog.
        return UnderFolder(path, Places.ProgramFolder) && UpperExtension(path) == ".IL" && Writes.DialogClasses.count("TSettings_Form");
    };
    // New files inside the documents' folders need no save record; every other new file fails the
    // run.
    for (const std::string &path : changes.Added)
        if (!settingsFile(path) && !UnderFolder(path, Places.Documents) && !insertList(path))
            return "a file was made outside the documents' folders: " + path.substr(Places.Root.size());
    for (const auto *list : {&changes.Changed, &changes.Removed})
        for (const std::string &path : *list) {
            if (settingsFile(path) || insertList(path)) continue;
            const char *what = list == &changes.Changed ? "written" : "removed";
            if (!UnderFolder(path, Places.Documents))
                return std::string("a file outside the documents' folders was ") + what + ": " + path.substr(Places.Root.size());
            // Inside the documents' folders a change or removal needs a save, a chosen name or a
            // tool dialog of this step.
            if (!WriteAllowed(path))
                return std::string("the file ") + path.substr(Places.Root.size()) + " was " + what + " though no save of it ran";
        }
    return {};
}

std::string TExerciser::CheckTabs() const
{
    if (FormGone()) return {};
    const QTabBar *tabs = Form->TabSet1;
    const int count = Form->MDIChildCount();
    // Tab count must equal the document window count; then each window's Tag must equal its index
    // and its tab must read its file name.
    if (tabs->count() != count)
        return std::to_string(count) + " document windows, but " + std::to_string(tabs->count()) + " tabs";
    for (int i = 0; i < count; ++i) {
        const auto *w = qobject_cast<const TForm_Editor *>(Form->MDIChildren(i));
        // Children that are not document windows are skipped.
        if (!w) continue;
        if (w->Tag != i) return "window " + std::to_string(i) + " [" + Text(ExtractFileName(w->Caption())) + "] has the number " + std::to_string(w->Tag);
        if (FromQPath(tabs->tabText(i)) != ExtractFileName(w->Caption()))
            return "tab " + std::to_string(i) + " reads \"" + Text(tabs->tabText(i)) + "\", its window is [" + Text(w->Caption()) + "]";
    }
    // The tab bar must show exactly when at least one document window is open.
    if (count == 0 && !tabs->isHidden()) return "the tab bar shows, with no document window open";
    if (count > 0 && tabs->isHidden()) return "the tab bar is hidden, with document windows open";
    return {};
}

int TExerciser::WindowId(TForm_Editor *window)
{
    // The id lives on the window itself, so it follows the window through renames and is never
    // reused, unlike a caption.
    QVariant id = window->property("exerciseWindowId");
    if (!id.isValid()) {
        id = NextWindowId++;
        window->setProperty("exerciseWindowId", id);
    }
    return id.toInt();
}

AnsiString TExerciser::TextAsOpened(const AnsiString &kind, AnsiString bytes)
{
    // A script gets its tags converted as on opening; the text is then loaded into Checker and
    // blanks before line ends are dropped, giving the text a window would show for these bytes.
    if (kind == KAS_Document) ConvertAutoTagsInPlace(bytes);
    Checker->LoadText(bytes);
    return RemoveBlanksBeforeLineEnds(Checker->Text());
}

bool TExerciser::MatchesFile(TForm_Editor *window, const AnsiString &bytes)
{
    const AnsiString &kind = window->DocumentKind;
    if (window->StringGridPanel->isHidden()) {
        const AnsiString mine = TextDocumentToFileBytes(kind, window->Memo1->Text());
        // The pane matches when its saved form equals the file, or equals the file as a window
        // would open it, so changes made by opening alone still count as in sync.
        return mine == bytes || mine == TextDocumentToFileBytes(kind, TextAsOpened(kind, bytes));
    }
    const std::optional<TableData> table = TableFromFileBytes(bytes, kind);
    if (!table) return true;   // too large to hold; nothing to compare
    const TStringGrid *grid = window->StringGrid1;
    // The sizes are compared first, then every cell.
    if (grid->ColCount() != table->ColCount || grid->RowCount() != table->RowCount) return false;
    for (int r = 0; r < table->RowCount; ++r)
        for (int c = 0; c < table->ColCount; ++c)
            if (grid->Cells(c, r) != table->Cell(c, r)) return false;
    return true;
}

std::string TExerciser::CheckDocuments()
{
    if (FormGone()) return {};
    const std::vector<TForm_Editor *> editors = Editors();
    std::map<int, bool> matches;
    std::map<int, AnsiString> bytesOf;
    for (TForm_Editor *w : editors) {
        const AnsiString path = w->Caption();
        // Windows whose file was not read, no longer exists or cannot be read get no match entry.
        if (w->FileNotRead || !FileExists(path)) continue;
        AnsiString bytes, error;
        if (!ReadFileBytes(path, bytes, error)) continue;
        matches[WindowId(w)] = MatchesFile(w, bytes);
    }
    for (TForm_Editor *w : editors) {
        const int id = WindowId(w);
        const auto match = matches.find(id);
        if (match == matches.end()) {
            // With nothing to compare, the window's sync record is dropped.
            Sync.erase(id);
            continue;
        }
        const AnsiString path = w->Caption();
        const FileStamp stamp = StampOf(path);
        const auto known = Sync.find(id);
        // A window is seen for the first time when it has no record or now shows another path, as
        // after Save As.
        const bool first = known == Sync.end() || known->second.Path != path;
        // A match, or a changed window seen for the first time, is recorded as in sync and not
        // stale.
        if (match->second || (w->IsModified() && first)) {
            Sync[id] = {path, stamp, false};
            continue;
        }
        // A window marked changed may differ from its file.
        if (w->IsModified()) continue;
        // The marker is hidden, yet saving would change the file.
        const bool anotherMatches = std::any_of(editors.begin(), editors.end(), [&](TForm_Editor *v) {
            return v != w && v->Caption() == path && matches.count(WindowId(v)) && matches[WindowId(v)];
        });
        const std::string name = "[" + Text(path.substr(Places.Root.size())) + "]";
        // When another window on the same file matches it, this one is stale and is tolerated.
        if (anotherMatches) {
            Sync[id] = {path, stamp, true};
            continue;
        }
        // A save of this very window ran in this step, yet its file reads back differently.
        if (Writes.SavedWindows.count(id))
            return w->StringGridPanel->isHidden() ? "the saved text of " + name + " reads back other than its pane holds"
                                                  : "the saved table " + name + " reads back other than its grid holds";
        if (first) return "window " + name + " opened unlike its file, with the changed marker hidden";
        // The file changed on disk since the last record, so something else wrote it; the window
        // is marked stale.
        if (!(stamp == known->second.Stamp)) {
            known->second = {path, stamp, true};
            continue;
        }
        // A stale window is tolerated until it matches again.
        if (known->second.Stale) continue;
        return "window " + name + " differs from its file, yet the changed marker is hidden";
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Helpers

std::vector<TForm_Editor *> TExerciser::Editors() const
{
    std::vector<TForm_Editor *> editors;
    if (!Form) return editors;
    // MDI children that are not document windows are left out.
    for (int i = 0; i < Form->MDIChildCount(); ++i)
        if (auto *w = qobject_cast<TForm_Editor *>(Form->MDIChildren(i))) editors.push_back(w);
    return editors;
}

TForm_Editor *TExerciser::ActiveEditor() const { return Form ? qobject_cast<TForm_Editor *>(Form->ActiveMDIChild()) : nullptr; }

std::vector<AnsiString> TExerciser::DocumentFiles() const
{
    std::vector<AnsiString> files;
    // Only the paths of the scan are kept; their stamps are not needed.
    for (const auto &[path, stamp] : ScanFiles(Places.Documents)) files.push_back(path);
    return files;
}

std::vector<AnsiString> TExerciser::DocumentFolders() const
{
    std::vector<AnsiString> folders{Places.Documents};
    QDirIterator it(ToQPath(Places.Documents), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) folders.push_back(FromQPath(it.next()));
    // The documents folder stays first and the subfolders are sorted, so picks do not depend on
    // the iterator's order.
    std::sort(folders.begin() + 1, folders.end());
    return folders;
}

// A hidden main window counts as gone, which ends Run.
bool TExerciser::FormGone() const { return !Form || Form->isHidden(); }


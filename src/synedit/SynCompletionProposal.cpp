/*
 * Shows a completion popup for a TSynMemo and inserts the chosen entry in place of the word being
 * typed. The class filters the pane's events and sends key presses to HandleKey.
 * ActivateCompletion opens the popup on the shortcut, or when the single-shot timer fires after a
 * trigger character; it runs OnExecute, then CreateForm, FillForm and PlaceForm. While the popup
 * is open, FollowTyping keeps the selection on the typed prefix, and CompleteSelected replaces
 * that word and calls the completion handlers. WordLine and WordStartColumn record where the word
 * began, and the file-level OpenProposal keeps only one popup open across all instances.
 */
#include "synedit/SynCompletionProposal.h"

#include "platform/GuardedConnect.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QSizeGrip>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Only one completion window is open at a time, whichever popup it belongs to.
QPointer<TSynCompletionProposal> OpenProposal;

// Entries drawn as two columns: the text before the TAB in bold, the text after it from the column
// that the biggest word makes wide enough.
class TPrettyItemDelegate : public QStyledItemDelegate
{
public:
    TPrettyItemDelegate(QObject *parent, bool pretty, int columnWidth)
        : QStyledItemDelegate(parent), Pretty(pretty), ColumnWidth(columnWidth)
    {
    }

    // Each row is painted by hand. With Pretty set, "if\tstatement" draws a bold "if" clipped to
    // ColumnWidth, then "statement" starting ColumnWidth+6 pixels further on. Without a tab, or
    // with Pretty off, tabs become spaces.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        p->save();
        p->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
        const QString text = index.data().toString();
        const QRect r = option.rect.adjusted(4, 0, -4, 0);
        const int tab = text.indexOf('\t');
        if (!Pretty || tab < 0) {
            QString plain = text;
            p->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, plain.replace('\t', ' '));
        } else {
            QFont bold = option.font;
            bold.setBold(true);
            p->setFont(bold);
            const QRect first(r.left(), r.top(), ColumnWidth, r.height());
            p->drawText(first, Qt::AlignVCenter | Qt::AlignLeft,
                        QFontMetrics(bold).elidedText(text.left(tab), Qt::ElideRight, ColumnWidth));
            p->setFont(option.font);
            // The second column is dimmed only on unselected rows, so highlighted text keeps its
            // contrast.
            if (!selected) p->setPen(pal.color(QPalette::Disabled, QPalette::Text));
            const QRect second = r.adjusted(ColumnWidth + 6, 0, 0, 0);
            p->drawText(second, Qt::AlignVCenter | Qt::AlignLeft,
                        option.fontMetrics.elidedText(text.mid(tab + 1), Qt::ElideRight, second.width()));
        }
        p->restore();
    }

private:
    bool Pretty;
    int ColumnWidth;
};

// Letters (Latin-1 ones included), digits and "_": the word being typed is made of these, so a
// completion never swallows the punctuation of a command before the caret.
bool IsWordChar(char c)
{
    // The cast to unsigned makes Latin-1 bytes compare as 0xC0..0xFF instead of negative values;
    // the multiplication and division signs in that block are left out.
    const uchar u = uchar(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           (u >= 0xC0 && u != 0xD7 && u != 0xF7);
}

// A '\0' never matches, so a key that types nothing never counts as a trigger or end-of-token
// character.
bool Holds(const AnsiString &chars, char c) { return c != '\0' && chars.find(c) != AnsiString::npos; }

// The single character a key press types, '\0' for none.
char TypedChar(const QKeyEvent *e)
{
    const QString text = e->text();
    // Multi-character text, text outside Latin-1 and control characters give '\0'; Return's "\r",
    // for example, types nothing here.
    if (text.size() != 1 || text[0].unicode() >= 256 || text[0].unicode() < 0x20) return '\0';
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return '\0';
    return char(text[0].unicode());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The attached pane

TSynCompletionEditor &TSynCompletionEditor::operator=(TSynMemo *memo)
{
    // Attaching only when the pane differs means reassigning the same pane neither detaches it nor
    // closes an open popup.
    if (memo != Memo.data()) Owner->Attach(memo);
    return *this;
}

TSynCompletionProposal::TSynCompletionProposal()
{
    Timer.setSingleShot(true);
    // Each trigger character restarts this timer; when it times out, the popup opens.
    GuardedConnect(&Timer, &QTimer::timeout, this, [this] { ActivateCompletion(); });
}

TSynCompletionProposal::~TSynCompletionProposal()
{
    // Detach runs while the pane and popup still exist, so OnCancelled fires first; the popup
    // pointer may already be null, and deleting null does nothing.
    Detach();
    delete FormWindow.data();
}

void TSynCompletionProposal::Attach(TSynMemo *memo)
{
    // Removes the filter and connections of any earlier pane before taking the new one.
    Detach();
    Editor.Memo = memo;
    if (!memo) return;
    memo->installEventFilter(this);
    // A pane destroyed while the window is open takes the window with it.
    GuardedConnect(memo, &TSynMemo::OnDestroying, this, [this] {
        Detach();
        CloseForm();
    });
}

void TSynCompletionProposal::Detach()
{
    Timer.stop();
    // Cancelling before the pane is cleared lets OnCancelled run while the pane is still attached.
    CancelCompletion();
    if (TSynMemo *old = Editor.Memo.data()) {
        old->removeEventFilter(this);
        // Drops every connection from the old pane to this object, OnDestroying included.
        disconnect(old, nullptr, this, nullptr);
    }
    Editor.Memo = nullptr;
}

void TSynCompletionProposal::ClearList()
{
    // Both lists are cleared together because ValueOf reads InsertList by ItemList row.
    ItemList.Clear();
    InsertList.Clear();
}

void TSynCompletionProposal::ResetAssignedList()
{
    if (!Active()) return;
    // Emptying the list of an open popup closes it and fires OnCancelled; otherwise the rows are
    // reloaded.
    if (ItemList.Count() == 0) return CancelCompletion();
    FillForm();
}

// ---------------------------------------------------------------------------------------------
// Keys and mouse of the pane

bool TSynCompletionProposal::IsShortCut(const QKeyEvent *e) const
{
    if (ShortCut.isEmpty()) return false;
    // Only the first combination of ShortCut counts; the keypad modifier is stripped so keypad
    // keys match too.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    return ShortCut[0] == QKeyCombination(mods, Qt::Key(e->key()));
}

bool TSynCompletionProposal::TakesKeyWhileOpen(const QKeyEvent *e) const
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    default:
        return IsShortCut(e);
    }
}

bool TSynCompletionProposal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Editor.Memo.data()) return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto *e = static_cast<QKeyEvent *>(event);
        // Keys of the popup come to the pane as key presses, not as shortcuts of other commands.
        if (IsShortCut(e) || (Active() && TakesKeyWhileOpen(e))) {
            e->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        return HandleKey(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
    // A click in the pane or hiding the pane closes the popup; returning false still lets the pane
    // handle the event.
    case QEvent::Hide:
        Timer.stop();
        CancelCompletion();
        return false;
    case QEvent::FocusOut:
        // Only focus lost to another popup keeps the completion window open.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            Timer.stop();
            CancelCompletion();
        }
        return false;
    default:
        return false;
    }
}

bool TSynCompletionProposal::HandleKey(QKeyEvent *e)
{
    // Modifier-only presses pass untouched, so holding Ctrl does not stop the pending timer.
    if (e->key() == Qt::Key_Shift || e->key() == Qt::Key_Control || e->key() == Qt::Key_Alt ||
        e->key() == Qt::Key_Meta || e->key() == Qt::Key_AltGr)
        return false;
    const char typed = TypedChar(e);
    if (Active()) {
        switch (e->key()) {
        case Qt::Key_Up: MoveSelection(-1); return true;
        case Qt::Key_Down: MoveSelection(1); return true;
        // Paging moves one row less than the window shows, with at least one row: 8 lines move 7,
        // while 0 or 1 lines move 1.
        case Qt::Key_PageUp: MoveSelection(-std::max(1, NbLinesInWindow - 1)); return true;
        case Qt::Key_PageDown: MoveSelection(std::max(1, NbLinesInWindow - 1)); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: CompleteSelected(e->modifiers()); return true;
        case Qt::Key_Escape: CancelCompletion(); return true;
        default: break;
        }
        if (IsShortCut(e)) return true;
        if (HasOption(scoEndCharCompletion) && Holds(EndOfTokenChr, typed)) {
            // The entry goes in first; the character then follows it into the pane.
            CompleteSelected(e->modifiers(), typed);
        } else {
            // Deferred by a zero timer so FollowTyping runs after the pane has processed the key;
            // returning false below lets the pane have it.
            QTimer::singleShot(0, this, Guarded([this] { FollowTyping(); }));
        }
    } else if (IsShortCut(e)) {
        Timer.stop();
        ActivateCompletion();
        return true;
    }
    // For example, with TriggerChars "." and TimerInterval 500, each "." restarts a half-second
    // wait; any other key cancels it.
    if (HasOption(scoUseBuiltInTimer) && TimerInterval > 0 && Holds(TriggerChars, typed))
        Timer.start(TimerInterval);
    else
        Timer.stop();
    return false;
}

// After a key that went on to the pane: the word being completed follows the caret, and the
// first entry that begins with it is selected; a caret that left the word closes the window.
void TSynCompletionProposal::FollowTyping()
{
    TSynMemo *memo = Editor;
    if (!Active()) return;
    if (!memo) return CancelCompletion();
    int start = 0;
    const AnsiString word = WordBeforeCaret(start);
    // Typing "." after "foo" makes the word start at the caret rather than at the recorded column,
    // so the popup closes; so does leaving the line or backspacing past the word start.
    if (memo->CaretY() != WordLine || start != WordStartColumn) return CancelCompletion();
    CurrentWord = word;
    if (word.empty()) return;
    const bool caseSensitive = HasOption(scoCaseSensitive);
    // Selects the first entry whose value begins with the word; "pr" selects "print". Case is
    // ignored unless scoCaseSensitive is set.
    for (int i = 0; i < ItemList.Count(); ++i) {
        const AnsiString value = ValueOf(i).substr(0, word.size());
        if (caseSensitive ? value == word : SameText(value, word)) return SetPosition(i);
    }
}

AnsiString TSynCompletionProposal::WordBeforeCaret(int &startColumn) const
{
    TSynMemo *memo = Editor;
    // The caret column is 1-based, so x-1 is the byte index just after the word.
    const int x = memo->CaretX();
    startColumn = x;
    const int lineIndex = memo->CaretY() - 1;
    if (lineIndex >= memo->Lines.Count()) return {};
    const AnsiString line = memo->Lines.Strings(lineIndex);
    // The unsigned cast also turns a column of 0 into a huge index, giving an empty word.
    if (size_t(x - 1) > line.size()) return {};   // the caret stands beyond the line end
    size_t start = size_t(x - 1);
    while (start > 0 && IsWordChar(line[start - 1]) && !Holds(EndOfTokenChr, line[start - 1])) --start;
    startColumn = int(start) + 1;
    return line.substr(start, size_t(x - 1) - start);
}

// ---------------------------------------------------------------------------------------------
// Opening, choosing, closing

bool TSynCompletionProposal::Active() const { return FormWindow && FormWindow->isVisible(); }

QWidget *TSynCompletionProposal::Form() const { return FormWindow.data(); }

// The result is -1 while the popup is closed or the list has not been created yet.
int TSynCompletionProposal::Position() const { return Active() && List ? List->currentRow() : -1; }

void TSynCompletionProposal::SetPosition(int index)
{
    if (!List || ItemList.Count() == 0) return;
    // Clamping keeps moves past either end on the first or last row; an unchanged row fires no
    // OnChange.
    index = std::clamp(index, 0, ItemList.Count() - 1);
    if (index == List->currentRow()) return;
    List->setCurrentRow(index);
    if (OnChange) OnChange(this, index);
}

// With no selection, the move counts from row 0.
void TSynCompletionProposal::MoveSelection(int delta) { SetPosition(std::max(0, Position()) + delta); }

void TSynCompletionProposal::ActivateCompletion()
{
    TSynMemo *memo = Editor;
    Timer.stop();
    if (!memo || !memo->isVisible()) return;
    // CloseForm rather than CancelCompletion, so reopening fires no OnCancelled.
    CloseForm();
    CurrentWord = WordBeforeCaret(WordStartColumn);
    WordLine = memo->CaretY();
    // The position is the point below the caret line in global coordinates; OnExecute may move it,
    // fill ItemList or veto the popup.
    const QPoint caret = memo->RowColumnToPixels(memo->CaretXY());
    const QPoint below = memo->mapToGlobal(QPoint(caret.x(), caret.y() + memo->LineHeight()));
    int x = below.x(), y = below.y();
    bool canExecute = true;
    if (OnExecute) OnExecute(DefaultType, this, CurrentWord, x, y, canExecute);
    // Editor is checked again because OnExecute may have detached the pane.
    if (!canExecute || ItemList.Count() == 0 || !Editor) return;
    // Another instance's open popup is cancelled, which fires its OnCancelled.
    if (OpenProposal && OpenProposal != this) OpenProposal->CancelCompletion();
    OpenProposal = this;
    CreateForm();
    // The list is filled before placing because PlaceForm measures the filled rows.
    FillForm();
    PlaceForm(x, y);
    FormWindow->show();
    FormWindow->raise();
}

void TSynCompletionProposal::CancelCompletion()
{
    // Cancelling a closed popup does nothing, so OnCancelled fires once per opening.
    if (!Active()) return;
    CloseForm();
    if (OnCancelled) OnCancelled(this);
}

void TSynCompletionProposal::CloseForm()
{
    if (FormWindow) FormWindow->hide();
}

AnsiString TSynCompletionProposal::ValueOf(int index) const
{
    // With scoUseInsertList, the value is the InsertList row, or empty when that list is shorter;
    // otherwise it is the item's text before the tab, or the whole item when there is none.
    if (HasOption(scoUseInsertList)) return index < InsertList.Count() ? InsertList[index] : AnsiString();
    const AnsiString &item = ItemList[index];
    return item.substr(0, item.find('\t'));
}

void TSynCompletionProposal::CompleteSelected(Qt::KeyboardModifiers shift, char endToken)
{
    // Completing blocks re-entry while a completion is being inserted, for example from the
    // handlers.
    if (!Active() || Completing) return;
    const int index = Position();
    TSynMemo *memo = Editor;
    if (index < 0 || !memo) return CancelCompletion();
    Completing = true;
    CloseForm();
    Timer.stop();
    AnsiString value = ValueOf(index);
    // A read-only pane gets nothing inserted, but OnAfterCodeCompletion still fires.
    if (!memo->ReadOnly()) {
        // The handler's own changes and the inserted value are one undo step.
        memo->BeginUndoBlock();
        // The caret is taken before OnCodeCompletion runs; the handler may still change the value.
        const TBufferCoord caret = memo->CaretXY();
        if (OnCodeCompletion) OnCodeCompletion(this, value, shift);
        const TSynSelectionMode mode = memo->SelectionMode();
        // Normal mode makes the block one run of text; the user's mode is restored afterwards.
        memo->SetSelectionMode(smNormal);
        // With the word starting at column 3 and the caret at 6, columns 3 to 5 are replaced; the
        // min keeps the block from starting after the caret.
        memo->SetBlockBegin({std::min(WordStartColumn, caret.Char), caret.Line});
        memo->SetBlockEnd(caret);
        memo->SetSelText(value);
        memo->SetSelectionMode(mode);
        memo->EndUndoBlock();
    }
    Completing = false;
    if (OnAfterCodeCompletion) OnAfterCodeCompletion(this, value, shift, index, endToken);
}

// ---------------------------------------------------------------------------------------------
// The window

void TSynCompletionProposal::CreateForm()
{
    TSynMemo *memo = Editor;
    QWidget *owner = memo ? memo->window() : nullptr;
    // An existing window is reused while the pane's top-level window stays the same; otherwise it
    // is rebuilt under the new owner.
    if (FormWindow && FormWindow->parentWidget() == owner) return;
    delete FormWindow.data();
    // Deleting the frame deleted the grip with it.
    Grip = nullptr;

    // A window that never takes the focus: the pane keeps it, and the keys the popup does not
    // take simply reach the pane.
    auto *frame = new QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    frame->setObjectName("SynCompletionForm");
    frame->setAttribute(Qt::WA_ShowWithoutActivating);
    frame->setFrameShape(QFrame::Box);
    frame->setFocusPolicy(Qt::NoFocus);
    frame->setPalette(QApplication::palette());
    frame->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    TitleLabel = new QLabel(frame);
    TitleLabel->setContentsMargins(4, 2, 4, 2);
    TitleLabel->setAutoFillBackground(true);
    TitleLabel->setBackgroundRole(QPalette::Button);
    layout->addWidget(TitleLabel);
    List = new QListWidget(frame);
    List->setFocusPolicy(Qt::NoFocus);
    List->setFrameShape(QFrame::NoFrame);
    List->setUniformItemSizes(true);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(List, 1);
    if (Resizeable) {
        Grip = new QSizeGrip(frame);
        layout->addWidget(Grip, 0, Qt::AlignBottom | Qt::AlignRight);
    }
    // A click only reports the row to OnChange; a double click inserts the selected entry.
    GuardedConnect(List, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = List->row(item);
        if (row >= 0 && OnChange) OnChange(this, row);
    });
    GuardedConnect(List, &QListWidget::itemDoubleClicked, this, [this] { CompleteSelected(); });
    FormWindow = frame;
}

void TSynCompletionProposal::FillForm()
{
    QFont titleFont = TitleLabel->font();
    titleFont.setBold(TitleFontBold);
    TitleLabel->setFont(titleFont);
    TitleLabel->setText(ToQ(Title));
    TitleLabel->setAlignment(HasOption(scoTitleIsCentered) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // An empty title hides the title bar.
    TitleLabel->setVisible(!Title.empty());

    // The first column is as wide as BiggestWord plus 8 pixels of padding.
    const int column = List->fontMetrics().horizontalAdvance(ToQ(BiggestWord)) + 8;
    // The old delegate is parented to the list, so without this delete each fill would leave one
    // more behind.
    delete List->itemDelegate();
    List->setItemDelegate(new TPrettyItemDelegate(List, HasOption(scoUsePrettyText), column));
    QStringList items;
    for (const AnsiString &item : ItemList) items << ToQ(item);
    List->clear();
    List->addItems(items);
    // The first row is selected directly, so the fill fires no OnChange.
    List->setCurrentRow(0);
}

int TSynCompletionProposal::RowHeight() const
{
    // Falls back to the font height when the list gives no row size hint, for example with no
    // rows.
    const int row = List->sizeHintForRow(0);
    return row > 0 ? row : List->fontMetrics().height() + 2;
}

void TSynCompletionProposal::PlaceForm(int x, int y)
{
    // The list shows the wanted number of rows; the title, the frame and the grip come on top.
    const int listHeight = RowHeight() * std::max(1, NbLinesInWindow) + 2 * List->frameWidth();
    List->setMinimumHeight(listHeight);
    const int column = List->fontMetrics().horizontalAdvance(ToQ(BiggestWord)) + 8;
    // The width is at least Width, and at least 60 pixels past the first column so the second
    // column has room.
    const QSize size(std::max(Width, column + 60), FormWindow->minimumSizeHint().height());
    // The full height only served the size hint above; lowering the minimum lets the grip shrink
    // the list to one row.
    List->setMinimumHeight(RowHeight());   // the user may make it smaller again
    FormWindow->resize(size);

    QRect place(QPoint(x, y), size);
    const TSynMemo *memo = Editor;
    if (const QScreen *screen = memo ? memo->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Above the caret line when there is no room below it.
        if (place.bottom() > area.bottom() && memo) place.moveBottom(y - memo->LineHeight() - 1);
        // The left and top checks come last, so they win when the popup is larger than the screen.
        if (place.right() > area.right()) place.moveRight(area.right());
        if (place.left() < area.left()) place.moveLeft(area.left());
        if (place.top() < area.top()) place.moveTop(area.top());
    }
    FormWindow->move(place.topLeft());
}

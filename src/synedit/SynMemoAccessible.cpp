/*
 * Exposes a TSynMemo pane to Qt accessibility as editable text, and reports caret, selection and
 * text changes to it. A factory installed once gives each TSynMemo object a TSynMemoAccessible.
 * Each query looks the pane up again through Pane() and answers through Scintilla messages or the
 * pane's own methods, turning byte ranges into Latin-1 strings. All events pass through Send,
 * which hands them to a receiver set by SetAccessibleEventReceiver or else to Qt. The notifier
 * keeps the last caret and selection, so it reports only what changed since its previous call.
 */
#include "synedit/SynMemoAccessible.h"
#include "synedit/SynMemo.h"
#include "platform/FieldText.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

using Sci = QsciScintillaBase;

// Special offsets a client may pass: -1 names the end of the text and -2 the caret. Clamped and
// the text...Offset methods map them before any range check.
constexpr int EndOfText = -1;
constexpr int CaretOffset = -2;

// A function-local static is built on first use, not during static initialization.
TAccessibleEventReceiver &Receiver()
{
    static TAccessibleEventReceiver receiver;
    return receiver;
}

// Read only while a receiver is set; see AccessibilityListening.
bool ReceiverListens = false;

void Send(QAccessibleEvent &event)
{
    // An empty std::function tests false, so with no receiver set the event goes to Qt.
    if (Receiver()) Receiver()(event);
    else QAccessible::updateAccessibility(&event);
}

// Each byte becomes the Latin-1 character with the same code. The string's length then equals the
// byte count, and offsets stay byte positions.
QString Latin1(std::string_view bytes) { return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())); }

// The class-name argument is ignored and qobject_cast alone decides. Returning null leaves the
// object to other factories or to Qt's defaults.
QAccessibleInterface *SynMemoFactory(const QString &, QObject *object)
{
    if (auto *pane = qobject_cast<TSynMemo *>(object)) return new TSynMemoAccessible(pane);
    return nullptr;
}

} // namespace

void InstallSynMemoAccessibleFactory()
{
    // The static's initializer runs the lambda once, so repeated calls install the factory only
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(SynMemoFactory);
        return true;
    }();
    (void)installed;
}

// While a receiver is set, the flag given with it answers. Otherwise Qt decides whether a client
// is active.
bool AccessibilityListening() { return Receiver() ? ReceiverListens : QAccessible::isActive(); }

void SetAccessibleEventReceiver(TAccessibleEventReceiver receiver, bool listening)
{
    Receiver() = std::move(receiver);
    ReceiverListens = listening;
}

// ---------------------------------------------------------------------------------------------
// The interface

TSynMemoAccessible::TSynMemoAccessible(TSynMemo *pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}

// While the widget is destroyed its class falls back to the base classes', so the cast fails
// and nothing reads a pane that is half gone.
TSynMemo *TSynMemoAccessible::Pane() const { return qobject_cast<TSynMemo *>(object()); }

// This is also false while the pane is being destroyed, because Pane() then returns null.
bool TSynMemoAccessible::isValid() const { return QAccessibleWidget::isValid() && Pane(); }

QAccessible::State TSynMemoAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.selectableText = true;
    const TSynMemo *pane = Pane();
    // A pane that is gone counts as read-only, so the state never offers editing that cannot
    // happen.
    const bool readOnly = !pane || pane->ReadOnly();
    s.readOnly = readOnly;
    s.editable = !readOnly;
    return s;
}

void *TSynMemoAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The static casts yield the address of the matching base subobject, which a plain this would
    // not give for these non-first bases.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

long TSynMemoAccessible::Length() const
{
    const TSynMemo *pane = Pane();
    return pane ? pane->Length() : 0;
}

// With 10 bytes, -1 gives 10, -2 gives the caret, 25 gives 10 and -5 gives 0. The two special
// values are tested before clamping; otherwise clamping would turn both into 0.
long TSynMemoAccessible::Clamped(long offset) const
{
    if (offset == EndOfText) return Length();
    if (offset == CaretOffset) return cursorPosition();
    return std::clamp(offset, 0L, Length());
}

int TSynMemoAccessible::characterCount() const { return int(Length()); }

QString TSynMemoAccessible::text(int startOffset, int endOffset) const
{
    const TSynMemo *pane = Pane();
    if (!pane) return {};
    const long start = Clamped(startOffset);
    // An end before the start gives an empty range rather than a reversed one.
    const long end = std::max(start, Clamped(endOffset));
    return Latin1(pane->Range(start, end));
}

int TSynMemoAccessible::cursorPosition() const
{
    const TSynMemo *pane = Pane();
    return pane ? int(pane->SendScintilla(Sci::SCI_GETCURRENTPOS)) : 0;
}

void TSynMemoAccessible::setCursorPosition(int position)
{
    if (TSynMemo *pane = Pane()) pane->SetSelStart(int(Clamped(position)));
}

// A rectangle is one selection per row; a stream selection is one, when it is not empty.
int TSynMemoAccessible::selectionCount() const
{
    const TSynMemo *pane = Pane();
    if (!pane) return 0;
    if (pane->SendScintilla(Sci::SCI_SELECTIONISRECTANGLE)) return int(pane->SendScintilla(Sci::SCI_GETSELECTIONS));
    return pane->SelAvail() ? 1 : 0;
}

void TSynMemoAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const TSynMemo *pane = Pane();
    // The range check reuses selectionCount, so an empty stream selection reports nothing and both
    // outputs stay 0.
    if (!pane || selectionIndex < 0 || selectionIndex >= selectionCount()) return;
    // Rectangle rows are read by index. A stream selection passes the check only at index 0, so it
    // needs no index.
    if (pane->SendScintilla(Sci::SCI_SELECTIONISRECTANGLE)) {
        *startOffset = int(pane->SendScintilla(Sci::SCI_GETSELECTIONNSTART, (unsigned long)selectionIndex));
        *endOffset = int(pane->SendScintilla(Sci::SCI_GETSELECTIONNEND, (unsigned long)selectionIndex));
        return;
    }
    *startOffset = pane->SelStart();
    *endOffset = pane->SelEnd();
}

// The pane holds one selection: a new one takes the place of the old.
void TSynMemoAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TSynMemoAccessible::removeSelection(int selectionIndex)
{
    TSynMemo *pane = Pane();
    if (!pane || selectionIndex < 0 || selectionIndex >= selectionCount()) return;
    // The selection start is set to the caret's current position; no other selection state is
    // touched here.
    pane->SetSelStart(cursorPosition());
}

void TSynMemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    TSynMemo *pane = Pane();
    // Only index 0 is taken, the single selection that addSelection also replaces.
    if (!pane || selectionIndex != 0) return;
    // The two ends go to the pane unsorted: with the caret at 3, a call with (5, -2) sets the
    // start to 5 and the end to 3.
    const long start = Clamped(startOffset), end = Clamped(endOffset);
    pane->SetSelStart(int(start));
    pane->SetSelEnd(int(end));
}

// The piece of text around offset: a character, a run of one class of characters (word, blanks,
// punctuation, line breaks, as the component's word moves see them), or a line with its line break.
TSynMemoAccessible::Segment TSynMemoAccessible::SegmentAt(long offset, QAccessible::TextBoundaryType boundary) const
{
    const TSynMemo *pane = Pane();
    const long length = Length();
    switch (boundary) {
    case QAccessible::CharBoundary:
        // At the end of the text, where offset equals length, this gives the empty segment
        // {length, length}.
        return {offset, std::min(offset + 1, length)};
    case QAccessible::WordBoundary: {
        if (offset >= length) return {length, length};
        // The word end is searched forward from offset and the word start backward from offset +
        // 1, so both include the character at offset. A flag of 0 makes blanks and punctuation
        // count as runs too.
        const long end = pane->SendScintilla(Sci::SCI_WORDENDPOSITION, (unsigned long)offset, 0L);
        const long start = pane->SendScintilla(Sci::SCI_WORDSTARTPOSITION, (unsigned long)(offset + 1), 0L);
        // The min and max keep at least the character at offset, so a word segment inside the text
        // is never empty. In "ab cd", offset 3 gives {3, 5}.
        return {std::min(start, offset), std::max(end, offset + 1)};
    }
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    // Sentences and paragraphs fall back to whole lines.
    case QAccessible::LineBoundary: {
        const long line = pane->SendScintilla(Sci::SCI_LINEFROMPOSITION, (unsigned long)offset);
        // The last line has no next line start, so it ends at the text's length.
        const long next = line + 1 < pane->LineCountRaw() ? pane->LineStart(line + 1) : length;
        return {pane->LineStart(line), next};
    }
    case QAccessible::NoBoundary:
        return {0, length};
    }
    return {};
}

QString TSynMemoAccessible::TextOf(Segment s, int *startOffset, int *endOffset) const
{
    *startOffset = int(s.Start);
    *endOffset = int(s.End);
    // An unset or empty segment gives an empty string, though its offsets are still reported.
    if (s.Start < 0 || s.End <= s.Start) return {};
    return Latin1(Pane()->Range(s.Start, s.End));
}

QString TSynMemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                         int *endOffset) const
{
    *startOffset = *endOffset = -1;
    // Unlike Clamped, offsets outside the text are rejected here, and both outputs stay -1.
    const long at = offset == EndOfText ? Length() : offset == CaretOffset ? cursorPosition() : offset;
    if (!Pane() || at < 0 || at > Length()) return {};
    return TextOf(SegmentAt(at, boundaryType), startOffset, endOffset);
}

QString TSynMemoAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                             int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const long at = offset == EndOfText ? Length() : offset == CaretOffset ? cursorPosition() : offset;
    if (!Pane() || at < 0 || at > Length() || boundaryType == QAccessible::NoBoundary) return {};
    const Segment here = SegmentAt(at, boundaryType);
    // A segment that starts at 0 has nothing before it. In "ab cd", offset 3 gives {3, 5}; its
    // start minus one is offset 2, which gives the blank run {2, 3}.
    if (here.Start <= 0) return {};
    return TextOf(SegmentAt(here.Start - 1, boundaryType), startOffset, endOffset);
}

QString TSynMemoAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                            int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const long at = offset == EndOfText ? Length() : offset == CaretOffset ? cursorPosition() : offset;
    if (!Pane() || at < 0 || at > Length() || boundaryType == QAccessible::NoBoundary) return {};
    const Segment here = SegmentAt(at, boundaryType);
    // A segment that reaches the end has nothing after it; otherwise the next segment begins at
    // here.End.
    if (here.End >= Length()) return {};
    return TextOf(SegmentAt(here.End, boundaryType), startOffset, endOffset);
}

// Screen coordinates, as clients expect them; a line's end is as wide as a blank.
QRect TSynMemoAccessible::characterRect(int offset) const
{
    const TSynMemo *pane = Pane();
    if (!pane || offset < 0 || offset > Length()) return {};
    const long pos = offset;
    // Scintilla gives coordinates in the viewport's frame; they are mapped to the screen below.
    const int x = int(pane->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, pos));
    const int y = int(pane->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, pos));
    const long line = pane->SendScintilla(Sci::SCI_LINEFROMPOSITION, (unsigned long)pos);
    // The width of a blank is the fallback, used at a line end and at the end of the text, where
    // there is no next character to measure.
    int width = int(pane->SendScintilla(Sci::SCI_TEXTWIDTH, (unsigned long)Sci::STYLE_DEFAULT, " "));
    // Characters at x 40 and x 48 give a width of 8.
    if (pos < pane->LineEnd(line)) width = int(pane->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, pos + 1)) - x;
    const QPoint topLeft = pane->viewport()->mapToGlobal(QPoint(x, y));
    // The rectangle is kept at least one pixel wide.
    return QRect(topLeft, QSize(std::max(1, width), pane->LineHeight()));
}

int TSynMemoAccessible::offsetAtPoint(const QPoint &point) const
{
    const TSynMemo *pane = Pane();
    if (!pane) return -1;
    const QPoint local = pane->viewport()->mapFromGlobal(point);
    // A point outside the visible viewport gives -1 instead of the nearest character.
    if (!pane->viewport()->rect().contains(local)) return -1;
    // The CLOSE variant returns -1 when the point is not near any character.
    return int(pane->SendScintilla(Sci::SCI_CHARPOSITIONFROMPOINTCLOSE, (unsigned long)local.x(), long(local.y())));
}

void TSynMemoAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    TSynMemo *pane = Pane();
    if (!pane) return;
    const long start = Clamped(startIndex);
    const long end = std::max(start, Clamped(endIndex));
    // The start is the part that must be seen; the end too where the pane has room for it.
    pane->SendScintilla(Sci::SCI_SCROLLRANGE, (unsigned long)end, start);
}

QString TSynMemoAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // No attributes are reported. The run is the single character at the offset, or empty at the
    // end of the text.
    const long at = Clamped(offset);
    *startOffset = int(at);
    *endOffset = int(std::min(at + 1, Length()));
    return {};
}

void TSynMemoAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, {}); }

void TSynMemoAccessible::insertText(int offset, const QString &text) { replaceText(offset, offset, text); }

// A text with a character the document cannot hold changes nothing. The client waits for the
// answer of its call, so the user is told why once the call has returned.
void TSynMemoAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    TSynMemo *pane = Pane();
    if (!pane || pane->ReadOnly()) return;
    // The text is checked before any offset is used, so a refused text leaves the pane unchanged.
    const TCheckedText bytes = CheckedFromQ(text);
    if (!bytes.Ok()) {
        // The QPointer turns null if the pane is destroyed before the deferred call runs, and the
        // lambda then does nothing.
        const QPointer<TSynMemo> refusedBy = pane;
        // A zero timeout runs the lambda from the event loop after this call returns. Using pane
        // as the context also drops the timer if the pane goes away.
        QTimer::singleShot(0, pane, [refusedBy, text] {
            if (refusedBy) DocumentTextOfInput(text, "the inserted text", refusedBy);
        });
        return;
    }
    const long start = Clamped(startOffset);
    const long end = std::max(start, Clamped(endOffset));
    pane->ReplaceRanges({{start, end, bytes.Text}});
}

// ---------------------------------------------------------------------------------------------
// Events

void TSynMemoAccessibleNotifier::CaretMaybeMoved()
{
    // With no listener, nothing is compared or stored, so the remembered caret and selection may
    // be old when listening starts again.
    if (!AccessibilityListening()) return;
    const long caret = Pane->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long from = Pane->SelStart(), to = Pane->SelEnd();
    // A selection change counts only if a bound moved and not merely from one empty selection to
    // another. A caret step from 4..4 to 5..5 is therefore sent only as a cursor event.
    const bool selectionChanged = (from != SelFrom || to != SelTo) && (from != to || SelFrom != SelTo);
    const bool caretMoved = caret != Caret;
    Caret = caret;
    SelFrom = from;
    SelTo = to;
    if (selectionChanged) {
        // The selection event carries the caret too, and it is sent before the cursor event.
        QAccessibleTextSelectionEvent event(Pane, int(from), int(to));
        event.setCursorPosition(int(caret));
        Send(event);
    }
    if (caretMoved) {
        QAccessibleTextCursorEvent event(Pane, int(caret));
        Send(event);
    }
}

void TSynMemoAccessibleNotifier::TextReplaced(long position, std::string_view removed, std::string_view inserted)
{
    // A replace with both sides empty changes nothing and sends nothing. Otherwise, which side is
    // empty decides between an insert, a remove or an update event.
    if (!AccessibilityListening() || (removed.empty() && inserted.empty())) return;
    if (removed.empty()) {
        QAccessibleTextInsertEvent event(Pane, int(position), Latin1(inserted));
        Send(event);
    } else if (inserted.empty()) {
        QAccessibleTextRemoveEvent event(Pane, int(position), Latin1(removed));
        Send(event);
    } else {
        QAccessibleTextUpdateEvent event(Pane, int(position), Latin1(removed), Latin1(inserted));
        Send(event);
    }
}

// The text pane as an accessibility client (a screen reader) sees it. The document is 8-bit, one
// Latin-1 character per byte, so every offset is a byte position: each call reads only the bytes
// it returns, never the text before them.
#pragma once

#include <QAccessibleWidget>
#include <functional>
#include <string_view>

class TSynMemo;

class TSynMemoAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit TSynMemoAccessible(TSynMemo *pane);
    using QAccessibleWidget::text;

    bool isValid() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // Offsets a client passes are clamped to the text; -1 stands for its end, -2 for the caret.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // Edits as one undo step each; a read-only pane takes none, and a text with a character the
    // document cannot hold changes nothing: the user is told which, after the call.
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    struct Segment
    {
        long Start = -1, End = -1;
    };
    // Null while the pane is being destroyed.
    TSynMemo *Pane() const;
    long Length() const;
    long Clamped(long offset) const;
    Segment SegmentAt(long offset, QAccessible::TextBoundaryType boundary) const;
    QString TextOf(Segment s, int *startOffset, int *endOffset) const;
};

// Makes TSynMemo panes answer with the interface above. The component installs its own factory
// with its first pane; Qt asks the last installed factory first, so this runs after that.
void InstallSynMemoAccessibleFactory();

// Whether an accessibility client listens: only then are the texts of the pane's events built.
bool AccessibilityListening();
// Tests have no accessibility bridge, and Qt drops every event while none is active: while a
// receiver is set, the pane's events go to it instead, and listening tells whether a client is
// taken to listen. An empty receiver gives the question and the events back to Qt.
using TAccessibleEventReceiver = std::function<void(QAccessibleEvent &)>;
void SetAccessibleEventReceiver(TAccessibleEventReceiver receiver, bool listening = true);

// What the pane tells a client itself: caret and selection moves, and every change of the text
// (the component's own notices of changes are off).
class TSynMemoAccessibleNotifier
{
public:
    explicit TSynMemoAccessibleNotifier(TSynMemo *pane) : Pane(pane) {}
    void CaretMaybeMoved();
    // The bytes removed at position were replaced by the bytes inserted.
    void TextReplaced(long position, std::string_view removed, std::string_view inserted);

private:
    TSynMemo *Pane;
    long Caret = -1;
    long SelFrom = 0, SelTo = 0;
};

// The pane as a screen reader sees it: offsets are byte positions, every byte comes back as its
// Latin-1 character, whatever offsets the client passes; and the pane tells of caret moves and of
// every change of the text.
#include "synedit/SynMemo.h"
#include "synedit/SynMemoAccessible.h"
#include "AccessibleEvents.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QTest>

namespace {

// Lines: "ab cdé" (0-5), "\tx\x80y" (8-11), "" (14), "ÿz" (16-17); CR LF between them.
const AnsiString Fixture = "ab cd\xE9\r\n\tx\x80y\r\n\r\n\xFFz";
// fromLatin1 maps each byte to the code point of the same value, so the 18 bytes become 18 QChars,
// and byte offsets equal character offsets.
const QString FixtureText = QString::fromLatin1(Fixture.data(), qsizetype(Fixture.size()));

// SetUp clears the undo history after loading the fixture. Because of that, the undo calls in the
// tests return exactly to Fixture and never to an empty pane. processEvents lets showing and
// focusing settle before any recording starts.
class SynMemoAccessibleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Memo.resize(600, 400);
        Memo.show();
        Memo.setFocus();
        Memo.SetText(Fixture);
        Memo.ClearUndo();
        QApplication::processEvents();
    }
    // The interface comes from Qt's factory lookup, so the tests reach TSynMemoAccessible the way
    // a screen reader would.
    QAccessibleInterface *Interface() { return QAccessible::queryAccessibleInterface(&Memo); }
    QAccessibleTextInterface *Text()
    {
        QAccessibleInterface *i = Interface();
        // A null from the lookup is passed on, so each test can fail it with ASSERT_NE and not
        // crash.
        return i ? i->textInterface() : nullptr;
    }

    TSynMemo Memo;
};

// The defaulted equality compares the text and both bounds, and the stream operator makes a
// mismatch readable in gtest's output.
struct Piece
{
    QString Text;
    int Start, End;
    friend bool operator==(const Piece &, const Piece &) = default;
    friend std::ostream &operator<<(std::ostream &os, const Piece &p)
    {
        return os << '"' << p.Text.toStdString() << "\" " << p.Start << ".." << p.End;
    }
};

// Where picks which of the three offset queries a case calls: textAtOffset, textBeforeOffset or
// textAfterOffset.
enum class Where { At, Before, After };

struct BoundaryCase
{
    const char *Name;
    Where Side;
    QAccessible::TextBoundaryType Boundary;
    int Offset;
    Piece Expected;
};

const BoundaryCase BoundaryCases[] = {
    {"char at the start", Where::At, QAccessible::CharBoundary, 0, {"a", 0, 1}},
    {"char é", Where::At, QAccessible::CharBoundary, 5, {QString(QChar(0xE9)), 5, 6}},
    {"char CR", Where::At, QAccessible::CharBoundary, 6, {"\r", 6, 7}},
    {"char 0x80", Where::At, QAccessible::CharBoundary, 10, {QString(QChar(0x80)), 10, 11}},
    {"char at the end of the text", Where::At, QAccessible::CharBoundary, 18, {"", 18, 18}},
    {"char before the end", Where::Before, QAccessible::CharBoundary, 18, {"z", 17, 18}},
    {"char before the start", Where::Before, QAccessible::CharBoundary, 0, {"", -1, -1}},
    {"char after the last", Where::After, QAccessible::CharBoundary, 17, {"", -1, -1}},
    {"word at its start", Where::At, QAccessible::WordBoundary, 0, {"ab", 0, 2}},
    {"blank between words", Where::At, QAccessible::WordBoundary, 2, {" ", 2, 3}},
    {"word with é, inside", Where::At, QAccessible::WordBoundary, 4, {"cd" + QString(QChar(0xE9)), 3, 6}},
    {"tab at a line start", Where::At, QAccessible::WordBoundary, 8, {"\t", 8, 9}},
    {"word with 0x80", Where::At, QAccessible::WordBoundary, 11, {"x" + QString(QChar(0x80)) + "y", 9, 12}},
    {"word at the end of the text", Where::At, QAccessible::WordBoundary, 18, {"", 18, 18}},
    {"word before a word", Where::Before, QAccessible::WordBoundary, 4, {" ", 2, 3}},
    {"word after a word", Where::After, QAccessible::WordBoundary, 1, {" ", 2, 3}},
    {"line at its start", Where::At, QAccessible::LineBoundary, 0, {"ab cd" + QString(QChar(0xE9)) + "\r\n", 0, 8}},
    {"line at its LF", Where::At, QAccessible::LineBoundary, 7, {"ab cd" + QString(QChar(0xE9)) + "\r\n", 0, 8}},
    {"line at its end", Where::At, QAccessible::LineBoundary, 12, {"\tx" + QString(QChar(0x80)) + "y\r\n", 8, 14}},
    {"empty line", Where::At, QAccessible::LineBoundary, 14, {"\r\n", 14, 16}},
    {"last line at the end of the text", Where::At, QAccessible::LineBoundary, 18, {QString(QChar(0xFF)) + "z", 16, 18}},
    {"line before", Where::Before, QAccessible::LineBoundary, 9, {"ab cd" + QString(QChar(0xE9)) + "\r\n", 0, 8}},
    {"line after", Where::After, QAccessible::LineBoundary, 9, {"\r\n", 14, 16}},
    {"no line after the last", Where::After, QAccessible::LineBoundary, 17, {"", -1, -1}},
    {"no line before the first", Where::Before, QAccessible::LineBoundary, 3, {"", -1, -1}},
    {"sentence is the line", Where::At, QAccessible::SentenceBoundary, 16, {QString(QChar(0xFF)) + "z", 16, 18}},
    {"paragraph is the line", Where::At, QAccessible::ParagraphBoundary, 15, {"\r\n", 14, 16}},
    {"no boundary is the whole text", Where::At, QAccessible::NoBoundary, 4, {FixtureText, 0, 18}},
    {"nothing before the whole text", Where::Before, QAccessible::NoBoundary, 4, {"", -1, -1}},
    {"-1 is the end of the text", Where::At, QAccessible::CharBoundary, -1, {"", 18, 18}},
    {"-2 is the caret", Where::At, QAccessible::CharBoundary, -2, {"a", 0, 1}},
    {"negative", Where::At, QAccessible::CharBoundary, -5, {"", -1, -1}},
    {"beyond the end", Where::At, QAccessible::LineBoundary, 19, {"", -1, -1}},
    {"far beyond the end, before", Where::Before, QAccessible::WordBoundary, 1 << 30, {"", -1, -1}},
    {"far negative, after", Where::After, QAccessible::CharBoundary, -(1 << 30), {"", -1, -1}},
};

} // namespace

TEST_F(SynMemoAccessibleTest, TheFactoryServesThePaneAndLeavesOtherPanesToTheComponent)
{
    QAccessibleInterface *ours = Interface();
    ASSERT_NE(ours, nullptr);
    EXPECT_NE(dynamic_cast<TSynMemoAccessible *>(ours), nullptr);
    // The state is read when asked for, so the same interface object reports read-only as soon as
    // the pane changes.
    EXPECT_EQ(ours->role(), QAccessible::EditableText);
    EXPECT_TRUE(ours->state().multiLine);
    EXPECT_TRUE(ours->state().editable);
    EXPECT_FALSE(ours->state().readOnly);
    Memo.SetReadOnly(true);
    EXPECT_TRUE(ours->state().readOnly);
    EXPECT_FALSE(ours->state().editable);

    // A plain QsciScintilla gets an interface from elsewhere, which shows that the factory answers
    // only for TSynMemo.
    QsciScintilla plain;
    QAccessibleInterface *theirs = QAccessible::queryAccessibleInterface(&plain);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(dynamic_cast<TSynMemoAccessible *>(theirs), nullptr);
}

TEST_F(SynMemoAccessibleTest, TextAndPiecesAroundAnOffsetAreTheBytesAsLatin1)
{
    QAccessibleTextInterface *text = Text();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(Memo.TextView(), Fixture);
    // CR and LF count as one character each, so the four lines with their three CR LF pairs total
    // 18.
    EXPECT_EQ(text->characterCount(), 18);
    EXPECT_EQ(text->text(0, 18), FixtureText);
    for (const BoundaryCase &c : BoundaryCases) {
        SCOPED_TRACE(c.Name);
        Piece got{{}, 0, 0};
        switch (c.Side) {
        case Where::At: got.Text = text->textAtOffset(c.Offset, c.Boundary, &got.Start, &got.End); break;
        case Where::Before: got.Text = text->textBeforeOffset(c.Offset, c.Boundary, &got.Start, &got.End); break;
        case Where::After: got.Text = text->textAfterOffset(c.Offset, c.Boundary, &got.Start, &got.End); break;
        }
        EXPECT_EQ(got, c.Expected);
    }
}

TEST_F(SynMemoAccessibleTest, OffsetsOutsideTheTextAreClampedOrRefused)
{
    QAccessibleTextInterface *text = Text();
    ASSERT_NE(text, nullptr);
    // Ranges are clamped or refused: -3..4 starts at 0, giving "ab c"; 15..99 starts at the second
    // empty line's LF and ends at 18; a reversed range gives nothing; an end of -1 means the end
    // of the text.
    const struct
    {
        int Start, End;
        QString Expected;
    } ranges[] = {
        {-3, 4, "ab c"},
        {15, 99, "\n" + QString(QChar(0xFF)) + "z"},
        {5, 2, ""},
        {0, -1, FixtureText},
        {-(1 << 30), 1 << 30, FixtureText},
        {18, 18, ""},
    };
    for (const auto &r : ranges) {
        SCOPED_TRACE(std::to_string(r.Start) + ".." + std::to_string(r.End));
        EXPECT_EQ(text->text(r.Start, r.End), r.Expected);
    }
    int start = 0, end = 0;
    // An offset past the end yields an empty run at 18..18, a negative offset is clamped to the
    // first byte (0..1), and an inner offset gives a run one byte long.
    EXPECT_EQ(text->attributes(99, &start, &end), QString());
    EXPECT_EQ(std::pair(start, end), std::pair(18, 18));
    text->attributes(-7, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 1));
    text->attributes(4, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(4, 5));
    EXPECT_EQ(text->characterRect(-1), QRect());
    EXPECT_EQ(text->characterRect(19), QRect());
    // A point outside the pane maps to no offset.
    EXPECT_EQ(text->offsetAtPoint(Memo.mapToGlobal(QPoint(-50, -50))), -1);
    // With nothing selected, asking for selection 3 leaves both bounds at 0.
    text->selection(3, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, 0));
    // Caret positions are clamped: 99 goes to the end at 18, and -9 goes to 0.
    text->setCursorPosition(99);
    EXPECT_EQ(Memo.SelStart(), 18);
    text->setCursorPosition(-9);
    EXPECT_EQ(Memo.SelStart(), 0);
    // A negative start is clamped to 0 and an end of 99 to 18, so the whole fixture gets selected.
    text->setSelection(0, -4, 99);
    EXPECT_EQ(Memo.SelText(), Fixture);
    text->scrollToSubstring(-5, 1 << 30);   // nothing to see but no harm either
}

TEST_F(SynMemoAccessibleTest, CaretAndSelectionAreThePanes)
{
    QAccessibleTextInterface *text = Text();
    ASSERT_NE(text, nullptr);
    text->setCursorPosition(10);
    EXPECT_EQ(Memo.CaretXY(), (TBufferCoord{3, 2}));
    EXPECT_EQ(text->cursorPosition(), 10);
    EXPECT_EQ(text->selectionCount(), 0);

    // Selecting 3..12 covers "cdé", the CR LF and "\tx\x80y". Because the anchor is 12, the caret
    // ends at 3.
    text->setSelection(0, 12, 3);   // from 12 back to 3: the caret at 3
    EXPECT_EQ(Memo.SelText(), "cd\xE9\r\n\tx\x80y");
    EXPECT_EQ(text->cursorPosition(), 3);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(3, 12));
    // Removing the selection keeps the caret where it was, at 3.
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(Memo.SelStart(), 3);
    text->addSelection(1, 2);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(1, 2));
    EXPECT_EQ(Memo.SelText(), "b");
}

// The rectangle of a character on screen lies in the pane, and its centre leads back to it.
TEST_F(SynMemoAccessibleTest, CharacterRectanglesAndPointsMeet)
{
    QAccessibleTextInterface *text = Text();
    ASSERT_NE(text, nullptr);
    const QRect pane = Interface()->rect();
    // The offsets include é, the tab, 0x80 and ÿ on the last line, so each kind of byte gets
    // checked against the screen.
    for (int offset : {0, 4, 5, 8, 10, 16}) {
        SCOPED_TRACE(offset);
        const QRect r = text->characterRect(offset);
        EXPECT_TRUE(pane.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        // Each rectangle is exactly one line high, as the pane reports it.
        EXPECT_EQ(r.height(), Memo.LineHeight());
        EXPECT_EQ(text->offsetAtPoint(r.center()), offset);
    }
    // The tab is wider than a letter.
    EXPECT_GT(text->characterRect(8).width(), text->characterRect(9).width());
}

// End moves the caret to 6, the end of line one. Shift+Home then selects 0..6 with the caret at 0.
// Right collapses the selection, which is told as a change whose start equals its end.
TEST_F(SynMemoAccessibleTest, CaretMovesAndSelectionsAreTold)
{
    AccessibleEventRecorder heard;
    QTest::keyClick(&Memo, Qt::Key_End);
    ASSERT_EQ(heard.OfType(QAccessible::TextCaretMoved).size(), 1u);
    EXPECT_EQ(heard.Events.back().Cursor, 6);
    EXPECT_EQ(heard.Events.back().Object, &Memo);
    heard.Clear();
    QTest::keyClick(&Memo, Qt::Key_Home, Qt::ShiftModifier);
    const auto selections = heard.OfType(QAccessible::TextSelectionChanged);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(std::pair(selections[0].SelStart, selections[0].SelEnd), std::pair(0, 6));
    EXPECT_EQ(selections[0].Cursor, 0);
    heard.Clear();
    QTest::keyClick(&Memo, Qt::Key_Right);   // the selection goes
    const auto cleared = heard.OfType(QAccessible::TextSelectionChanged);
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].SelStart, cleared[0].SelEnd);
}

// Typed text and its undo are told by the pane, once, with the caret: the component tells nothing
// of them (its notice would count the characters before the change, listened to or not).
TEST_F(SynMemoAccessibleTest, TypingIsToldOnceWithTheCaret)
{
    // The caret is placed and its events processed before recording starts, so only the typing is
    // heard.
    Memo.SetSelStart(3);
    QApplication::processEvents();
    AccessibleEventRecorder heard;
    QTest::keyClick(&Memo, Qt::Key_X);
    ASSERT_EQ(Memo.TextView().substr(0, 5), "ab xc");
    ASSERT_EQ(heard.TextChanges().size(), 1u);
    // Exactly one notice arrives, from the pane, as an insertion of "x" at 3, and the caret moves
    // on to 4.
    EXPECT_EQ(heard.TextChanges()[0].Type, QAccessible::TextInserted);
    EXPECT_EQ(heard.TextChanges()[0].Position, 3);
    EXPECT_EQ(heard.TextChanges()[0].Inserted, "x");
    EXPECT_EQ(heard.TextChanges()[0].Object, &Memo);
    ASSERT_FALSE(heard.OfType(QAccessible::TextCaretMoved).empty());
    EXPECT_EQ(heard.OfType(QAccessible::TextCaretMoved).back().Cursor, 4);
    heard.Clear();
    // Undo is told as the mirror image: a removal of "x" at 3, with the caret back at 3.
    Memo.Undo();
    EXPECT_EQ(Memo.TextView(), Fixture);
    ASSERT_EQ(heard.TextChanges().size(), 1u);
    EXPECT_EQ(heard.TextChanges()[0].Type, QAccessible::TextRemoved);
    EXPECT_EQ(heard.TextChanges()[0].Position, 3);
    EXPECT_EQ(heard.TextChanges()[0].Removed, "x");
    ASSERT_FALSE(heard.OfType(QAccessible::TextCaretMoved).empty());
    EXPECT_EQ(heard.OfType(QAccessible::TextCaretMoved).back().Cursor, 3);
}

// The pane's own quiet edits are told by the pane as one change each, with undo and redo.
TEST_F(SynMemoAccessibleTest, QuietEditsAreToldSoThatAReaderFollowsTheText)
{
    AccessibleEventRecorder heard;
    const QString before = FixtureText;
    // The ranges use offsets of the text before the edit. The LF inserted at 9 comes out as CR LF,
    // as the expected text shows, and all three ranges are told as one change.
    Memo.ReplaceRanges({{0, 2, "AB"}, {9, 12, "\xE9\n"}, {16, 16, "<"}});
    const QString after = QString::fromLatin1(Memo.TextView().data(), qsizetype(Memo.TextView().size()));
    EXPECT_EQ(after, "AB cd" + QString(QChar(0xE9)) + "\r\n\t" + QString(QChar(0xE9)) + "\r\n\r\n\r\n<" + QString(QChar(0xFF)) + "z");
    // Applied replays the recorded changes onto the given text, so an equal result means a reader
    // following the notices ends up with the pane's text.
    EXPECT_EQ(heard.Applied(before), after);
    ASSERT_EQ(heard.TextChanges().size(), 1u);
    EXPECT_EQ(heard.TextChanges()[0].Object, &Memo);

    heard.Clear();
    Memo.Undo();
    EXPECT_EQ(heard.Applied(after), before);
    heard.Clear();
    Memo.Redo();
    EXPECT_EQ(heard.Applied(before), after);

    heard.Clear();
    // An end of 25 lies past the last byte (18), and the whole text is removed.
    Memo.ReplaceRanges({{0, 25, ""}});   // beyond the end: everything goes
    EXPECT_EQ(Memo.GetTextLen(), 0);
    EXPECT_EQ(heard.Applied(after), "");

    heard.Clear();
    Memo.LoadText("new\r\ntext\r\n");
    // The expected result leaves out the final CR LF of the loaded text.
    EXPECT_EQ(heard.Applied(""), "new\r\ntext");
    heard.Clear();
    Memo.LoadText("other");
    EXPECT_EQ(heard.Applied("new\r\ntext"), "other");
}

TEST_F(SynMemoAccessibleTest, WithoutAListeningClientNothingIsTold)
{
    // Constructed with false, the recorder stands for a state where no client is listening, and
    // none of these edits, moves or selections may produce an event.
    AccessibleEventRecorder heard(false);
    QTest::keyClick(&Memo, Qt::Key_End);
    Memo.ReplaceRanges({{0, 2, "AB"}});
    Memo.Undo();
    Memo.LoadText("new");
    Memo.SelectAll();
    QApplication::processEvents();
    EXPECT_TRUE(heard.Events.empty());
}

// An edit by the client is one undo step, told like any quiet edit; what the document cannot
// hold is refused by name, and a read-only pane takes nothing.
TEST_F(SynMemoAccessibleTest, EditsByTheClientAreCheckedAndUndoable)
{
    MessageBoxRecorder boxes;
    AccessibleEventRecorder heard;
    // The editable-text interface is reached through interface_cast, as a client would reach it.
    auto *edit = static_cast<QAccessibleEditableTextInterface *>(Interface()->interface_cast(QAccessible::EditableTextInterface));
    ASSERT_NE(edit, nullptr);
    // Tracing the three edits: "ab" becomes "Ä" plus CR LF, "!" goes at the clamped end 18, and
    // deleting -3..1 is clamped to 0..1, which removes the Ä. What remains is CR LF, then " cdé",
    // and so on, then "!". Each edit is one undo step.
    edit->replaceText(0, 2, QString(QChar(0xC4)) + "\n");
    edit->insertText(99, "!");
    edit->deleteText(-3, 1);
    const AnsiString edited = "\r\n cd\xE9\r\n\tx\x80y\r\n\r\n\xFFz!";
    EXPECT_EQ(Memo.TextView(), edited);
    EXPECT_EQ(heard.Applied(FixtureText), QString::fromLatin1(edited.data(), qsizetype(edited.size())));
    EXPECT_TRUE(boxes.Calls.empty());
    Memo.Undo();
    Memo.Undo();
    Memo.Undo();
    EXPECT_EQ(Memo.TextView(), Fixture);

    // Refused inside the call, which returns at once: the box that names the character comes after.
    edit->insertText(0, QString::fromUtf8("я"));
    // The character lies outside Latin-1. The call returns with no box yet and no change to the
    // text; the box naming the character only appears once events run.
    EXPECT_TRUE(boxes.Calls.empty());
    EXPECT_EQ(Memo.TextView(), Fixture);
    QApplication::processEvents();
    ASSERT_EQ(boxes.Calls.size(), 1u);
    EXPECT_NE(boxes.Calls[0].Text.find("the inserted text"), AnsiString::npos);
    // A read-only pane refuses the client's inserts and deletes without a further box.
    Memo.SetReadOnly(true);
    edit->insertText(0, "x");
    edit->deleteText(0, 5);
    EXPECT_EQ(Memo.TextView(), Fixture);
    EXPECT_EQ(boxes.Calls.size(), 1u);
}

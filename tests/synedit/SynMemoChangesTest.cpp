// Every change of a pane's text, whoever makes it (keys, the clipboard, a drop, undo, redo, the
// program), is told by the pane itself once it is made: to a screen reader, and to the pane's
// listeners in the component's own form with its undo steps. The component's own notices of
// changes, which count the characters from the start of the text to the change, stay off.
#include "synedit/SynMemo.h"
#include "script/SynHighlighterKAS.h"
#include "AccessibleEvents.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <functional>

namespace {

using Sci = QsciScintillaBase;

const AnsiString Fixture = "abc def\r\n  ghi jkl\r\nmno";

QString Latin1(std::string_view bytes) { return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())); }
std::string Shown(const QString &text) { return text.toStdString(); }

// What the component itself tells accessibility clients of its text: while accessibility is active
// Qt hands every event to the update handler.
class ComponentTextNotices
{
public:
    ComponentTextNotices()
    {
        Seen().clear();
        QAccessible::setActive(true);
        Previous = QAccessible::installUpdateHandler(&Take);
    }
    ~ComponentTextNotices()
    {
        QAccessible::installUpdateHandler(Previous);
        QAccessible::setActive(false);
    }
    ComponentTextNotices(const ComponentTextNotices &) = delete;
    ComponentTextNotices &operator=(const ComponentTextNotices &) = delete;
    static std::vector<QAccessible::Event> &Seen()
    {
        static std::vector<QAccessible::Event> seen;
        return seen;
    }

private:
    static void Take(QAccessibleEvent *e)
    {
        const QAccessible::Event t = e->type();
        if (t == QAccessible::TextInserted || t == QAccessible::TextRemoved || t == QAccessible::TextUpdated) Seen().push_back(t);
    }
    QAccessible::UpdateHandler Previous = nullptr;
};

// A listener of the pane's notices that keeps the number of lines from what they say.
struct LineCounter
{
    explicit LineCounter(TSynMemo &memo) : Count(memo.SendScintilla(Sci::SCI_GETLINECOUNT))
    {
        QObject::connect(&memo, &Sci::SCN_MODIFIED, &Context, [this](int, int type, const char *, int, int linesAdded) {
            if (type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)) Count += linesAdded;
        });
    }
    long Count;
    QObject Context;
};

void Drop(TSynMemo &memo, const QString &text, QPoint at)
{
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo.viewport(), &drop);
}

struct EditCase
{
    const char *Name;
    std::function<void(TSynMemo &)> Edit;
};

void Keys(TSynMemo &m, std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys)
{
    for (const auto &[key, modifiers] : keys) QTest::keyClick(&m, key, modifiers);
}

constexpr Qt::KeyboardModifiers None = Qt::NoModifier, Ctrl = Qt::ControlModifier, Shift = Qt::ShiftModifier;

const EditCase EditCases[] = {
    {"typed letters", [](TSynMemo &m) { QTest::keyClicks(&m, "xyz"); }},
    {"a capital after a Shift press",
     [](TSynMemo &m) { Keys(m, {{Qt::Key_A, None}, {Qt::Key_Shift, None}, {Qt::Key_B, Shift}}); }},
    {"letters and Backspace",
     [](TSynMemo &m) {
         QTest::keyClicks(&m, "ab");
         Keys(m, {{Qt::Key_Backspace, None}, {Qt::Key_Backspace, None}, {Qt::Key_Backspace, None}});
         QTest::keyClicks(&m, "cd");
     }},
    {"Delete", [](TSynMemo &m) { Keys(m, {{Qt::Key_Delete, None}, {Qt::Key_Delete, None}, {Qt::Key_Delete, None}}); }},
    {"Backspace over a line break", [](TSynMemo &m) {
         Keys(m, {{Qt::Key_Down, None}, {Qt::Key_Home, None}, {Qt::Key_Home, None}, {Qt::Key_Backspace, None},
                  {Qt::Key_Backspace, None}});
     }},
    {"Return between letters",
     [](TSynMemo &m) {
         QTest::keyClicks(&m, "ab");
         Keys(m, {{Qt::Key_Return, None}});
         QTest::keyClicks(&m, "cd");
     }},
    {"typing over a selection", [](TSynMemo &m) {
         Keys(m, {{Qt::Key_Right, Shift}, {Qt::Key_Right, Shift}});
         QTest::keyClicks(&m, "xy");
     }},
    {"typing after moving away and back", [](TSynMemo &m) {
         QTest::keyClicks(&m, "ab");
         Keys(m, {{Qt::Key_Left, None}, {Qt::Key_Right, None}});
         QTest::keyClicks(&m, "c");
     }},
    {"a paste between letters", [](TSynMemo &m) {
         QTest::keyClicks(&m, "a");
         Keys(m, {{Qt::Key_V, Ctrl}});
         QTest::keyClicks(&m, "b");
     }},
    {"a cut and a letter", [](TSynMemo &m) {
         Keys(m, {{Qt::Key_Left, Shift}, {Qt::Key_X, Ctrl}});
         QTest::keyClicks(&m, "q");
     }},
    {"overtyping", [](TSynMemo &m) {
         Keys(m, {{Qt::Key_Insert, None}});
         QTest::keyClicks(&m, "xy");
         Keys(m, {{Qt::Key_Insert, None}});
         QTest::keyClicks(&m, "z");
     }},
    {"Tab and a letter", [](TSynMemo &m) {
         Keys(m, {{Qt::Key_Tab, None}});
         QTest::keyClicks(&m, "a");
     }},
    {"a word deleted", [](TSynMemo &m) { Keys(m, {{Qt::Key_Backspace, Ctrl}, {Qt::Key_Backspace, None}}); }},
    {"undo and redo by keys", [](TSynMemo &m) {
         QTest::keyClicks(&m, "ab");
         Keys(m, {{Qt::Key_Z, Ctrl}});
         QTest::keyClicks(&m, "c");
         Keys(m, {{Qt::Key_Z, Ctrl}, {Qt::Key_Y, Ctrl}});
     }},
    {"a drop", [](TSynMemo &m) {
         Drop(m, "dropped\nhere", m.RowColumnToPixels({3, 2}) - m.viewport()->geometry().topLeft() + QPoint(1, 2));
     }},
    {"the program's text between letters", [](TSynMemo &m) {
         QTest::keyClicks(&m, "a");
         m.SetSelText("P\r\nQ");
         QTest::keyClicks(&m, "b");
     }},
};

class SynMemoChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Memo.resize(600, 400);
        Memo.show();
        Memo.setFocus();
        QApplication::clipboard()->setText("P\nQ");
    }
    void Begin()
    {
        Memo.SetText(Fixture);
        Memo.ClearUndo();
        Memo.SetSelStart(5);
        QApplication::processEvents();
    }
    QString Text() { return Latin1(Memo.TextView()); }

    TSynMemo Memo;
};

} // namespace

// The reader follows the text through every edit, the edit's undo and its redo, and the component
// tells it nothing; a listener counting lines from the notices keeps the count; the undo count is
// the number of steps undo and redo take.
TEST_F(SynMemoChangesTest, EveryEditIsToldOnceByThePaneWithItsUndoSteps)
{
    for (const EditCase &c : EditCases) {
        SCOPED_TRACE(c.Name);
        Begin();
        ComponentTextNotices component;
        AccessibleEventRecorder heard;
        LineCounter lines(Memo);
        const QString original = Text();
        c.Edit(Memo);
        QApplication::processEvents();
        const QString edited = Text();
        ASSERT_NE(edited, original);
        EXPECT_EQ(Shown(heard.Applied(original)), Shown(edited));
        EXPECT_EQ(lines.Count, Memo.SendScintilla(Sci::SCI_GETLINECOUNT));

        const int undoCount = Memo.UndoCount();
        heard.Clear();
        int undone = 0;
        for (; Memo.CanUndo() && undone < 50; ++undone) Memo.Undo();
        QApplication::processEvents();
        EXPECT_EQ(Shown(Text()), Shown(original));
        EXPECT_EQ(Shown(heard.Applied(edited)), Shown(original));
        EXPECT_EQ(undoCount, undone);
        EXPECT_EQ(Memo.UndoCount(), 0);
        EXPECT_EQ(Memo.RedoCount(), undone);

        heard.Clear();
        int redone = 0;
        for (; Memo.CanRedo() && redone < 50; ++redone) Memo.Redo();
        QApplication::processEvents();
        EXPECT_EQ(Shown(Text()), Shown(edited));
        EXPECT_EQ(Shown(heard.Applied(original)), Shown(edited));
        EXPECT_EQ(redone, undone);
        EXPECT_EQ(Memo.UndoCount(), undone);
        EXPECT_EQ(Memo.RedoCount(), 0);
        EXPECT_EQ(lines.Count, Memo.SendScintilla(Sci::SCI_GETLINECOUNT));
        EXPECT_TRUE(ComponentTextNotices::Seen().empty());
    }
}

namespace {

std::vector<int> StylesOf(TSynMemo &memo)
{
    memo.SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    std::vector<int> styles;
    const long length = long(memo.SendScintilla(Sci::SCI_GETLENGTH));
    for (long p = 0; p < length; ++p) styles.push_back(int(memo.SendScintilla(Sci::SCI_GETSTYLEAT, (unsigned long)p)));
    return styles;
}

} // namespace

// The lexer of a shown pane hears of each change before it styles, in the middle of an operation
// too: after any edit every byte has the style a pane given the new text afresh gives it.
TEST_F(SynMemoChangesTest, AHighlightedPaneIsColouredAsItsTextAfterEveryEdit)
{
    TSynKASSyn kas;
    Memo.SetHighlighter(&kas);
    for (const EditCase &c : EditCases) {
        SCOPED_TRACE(c.Name);
        Memo.SetText("QUIL_Name=x\r\n* a remark\r\n!!VR ;set\r\nJOTE $m$");
        Memo.ClearUndo();
        Memo.SetSelStart(5);
        Memo.grab();
        c.Edit(Memo);
        Memo.grab();
        TSynMemo fresh;
        fresh.SetText(Memo.Text());
        fresh.SetHighlighter(&kas);
        EXPECT_EQ(StylesOf(Memo), StylesOf(fresh));
    }
}

// A change made straight through the component, outside the pane's operations, is told when the
// event loop next runs; styles asked for before that (as printing asks) are those of the text as
// it is.
TEST_F(SynMemoChangesTest, StylesAskedForRightAfterAChangeOutsideThePaneAreTheTextsAsItIs)
{
    TSynKASSyn kas;
    Memo.SetHighlighter(&kas);
    Memo.SetText("QUIL_Name=x * y\r\n!!VR1;z\r\n");
    Memo.grab();
    Memo.SendScintilla(Sci::SCI_INSERTTEXT, 10UL, "\r\n");
    const std::vector<int> styles = StylesOf(Memo);
    TSynMemo fresh;
    fresh.SetText(Memo.Text());
    fresh.SetHighlighter(&kas);
    EXPECT_EQ(styles, StylesOf(fresh));
}

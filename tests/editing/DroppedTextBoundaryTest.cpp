// Text dragged from another program onto a script pane or a table's cell editor, with a real drag
// between two processes: a text with a character the documents' 8-bit code cannot hold is refused
// while it moves, so the other program is told nothing was taken and keeps its text (an editor that
// moves text deletes what the target took); a note at the pointer says why. Text the code can hold
// is taken.
#include "platform/TStringGrid.h"
#include "shell/DocumentTestSupport.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"

#include <QCursor>
#include <QDeadlineTimer>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int Patience = 60000;   // ms: how long a step may take before the test gives up on it

// Offscreen Qt ends every drag at once, as if nothing took it: a drag needs a window system. The
// test then runs itself again on a virtual X display of its own.
bool OnWindowSystem() { return QGuiApplication::platformName() == "xcb"; }

::testing::AssertionResult PassesOnVirtualDisplay()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string output;
    // Another test may take the display number xvfb-run chose at the same moment: it then tries
    // again with a new one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLET_TEST_PLATFORM", "xcb");
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStandardPaths::findExecutable("xvfb-run"),
                  {"-a", "-s", "-screen 0 1600x1200x24", QCoreApplication::applicationFilePath(),
                   QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
        const bool ended = run.waitForFinished(4 * Patience);
        output = run.readAll().toStdString();
        if (!ended) return ::testing::AssertionFailure() << "the run on a virtual display did not end:\n" << output;
        if (output.find("Xvfb failed to start") != std::string::npos) continue;
        if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
            return ::testing::AssertionFailure() << "on a virtual display:\n" << output;
        if (output.find("[  PASSED  ] 1 test") == std::string::npos)
            return ::testing::AssertionFailure() << "the test did not run on the virtual display:\n" << output;
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no virtual display could be started:\n" << output;
}

// What the pane's viewport was sent of a drag.
class DragWatch : public QObject
{
public:
    explicit DragWatch(QWidget *viewport) : Viewport(viewport) { viewport->installEventFilter(this); }
    ~DragWatch() override
    {
        if (Viewport) Viewport->removeEventFilter(this);
    }
    bool Moved = false;   // a move over the pane, which the pane answers
    bool Ended = false;   // the drag left the pane or was dropped on it

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::DragMove) Moved = true;
        if (e->type() == QEvent::DragLeave || e->type() == QEvent::Drop) Ended = true;
        return false;
    }

private:
    QPointer<QWidget> Viewport;
};

// Another program with a text field, a second process of this test binary: dragging from it
// offers copy and move, move preferred, as text editors do.
class OtherProgram
{
public:
    // The user presses in the other program's window, drags the text over the pane to the place
    // and lets go there, or moves on and lets go where no window is. Returns what the drag told
    // the other program; Note is the note shown at the pointer while it was over the pane.
    Qt::DropAction DragTo(TSynMemo *pane, TBufferCoord place, const QString &text, bool letGoThere = true)
    {
        QWidget *viewport = pane->viewport();
        DragWatch watch(viewport);
        const QPoint to = viewport->mapToGlobal(pane->RowColumnToPixels(place) - viewport->geometry().topLeft() +
                                                QPoint(1, 1));
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUILLET_DRAG_TO", QString("%1,%2").arg(to.x()).arg(to.y()));
        env.insert("QUILLET_DRAG_TEXT", text);
        env.insert("QUILLET_DRAG_LET_GO", letGoThere ? "1" : "0");
        other.setProcessEnvironment(env);
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_OtherProgram.DragsText"});
        std::string said;
        const auto says = [&](const char *line) {
            said += other.readAllStandardOutput().toStdString();
            return said.find(std::string("drag: ") + line) != std::string::npos;
        };
        Note.clear();
        const bool over = QTest::qWaitFor([&] { return watch.Moved && says("over"); }, Patience);
        EXPECT_TRUE(over) << "the drag did not come over the pane:\n" << said;
        if (QToolTip::isVisible()) Note = QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
        other.write("seen\n");
        const bool ended = QTest::qWaitFor([&] { return watch.Ended && says("result "); }, Patience);
        EXPECT_TRUE(ended) << "the drag did not end:\n" << said;
        other.write("bye\n");
        EXPECT_TRUE(other.waitForFinished(Patience));
        says("");
        const size_t at = said.find("drag: result ");
        return at == std::string::npos ? Qt::DropAction(-1) : Qt::DropAction(std::atoi(said.c_str() + at + 13));
    }

    QString Note;
};

// The other program's side: reads a line from the test, running its events meanwhile.
bool HearLine(const char *expected)
{
    std::string line;
    QDeadlineTimer deadline(Patience);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (poll(&in, 1, 10) <= 0) continue;
        char c = 0;
        if (read(STDIN_FILENO, &c, 1) != 1) return false;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line == expected) return true;
        line.clear();
    }
    return false;
}

void Say(const std::string &line)
{
    std::printf("drag: %s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

// The other program's text field: it takes its own text back as a copy, so that the drag shows
// an action until the pane answers with its own.
class TextField : public QWidget
{
public:
    TextField() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *e) override { TakeAsCopy(e); }
    void dragMoveEvent(QDragMoveEvent *e) override { TakeAsCopy(e); }
    void dropEvent(QDropEvent *e) override { e->ignore(); }

private:
    static void TakeAsCopy(QDragMoveEvent *e)
    {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }
};

// Run only by OtherProgram, as the other program.
TEST(DISABLED_OtherProgram, DragsText)
{
    const char *to = std::getenv("QUILLET_DRAG_TO");
    if (!to) GTEST_SKIP() << "only run as the other program of a drag";
    const QStringList xy = QString(to).split(',');
    ASSERT_EQ(xy.size(), 2);
    const QPoint target(xy[0].toInt(), xy[1].toInt());
    const bool letGo = qEnvironmentVariable("QUILLET_DRAG_LET_GO") == "1";

    TextField window;
    window.setWindowTitle("Other program");
    window.setGeometry(1400, 1050, 150, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow *here = window.windowHandle();
    const QPoint over = here->mapFromGlobal(target);
    const QPoint nowhere = here->mapFromGlobal(QPoint(1300, 1000));   // no window there

    // The drag starts where the display's pointer is: in this window, where the user pressed.
    QCursor::setPos(window.mapToGlobal(QPoint(10, 10)));
    QTest::mousePress(here, Qt::LeftButton, {}, QPoint(10, 10));
    auto *drag = new QDrag(&window);
    auto *data = new QMimeData;
    data->setText(qEnvironmentVariable("QUILLET_DRAG_TEXT"));
    drag->setMimeData(data);
    Qt::DropAction shown = Qt::IgnoreAction;
    int answers = 0;
    QObject::connect(drag, &QDrag::actionChanged, &window, [&](Qt::DropAction action) {
        shown = action;
        ++answers;
    });
    bool answered = false, heard = false;
    QTimer::singleShot(0, &window, [&] {
        QTest::mouseMove(here, QPoint(30, 30));
        if (!QTest::qWaitFor([&] { return shown == Qt::CopyAction; }, Patience)) {
            Say("no copy");
            return QTest::mouseRelease(here, Qt::LeftButton, {}, QPoint(30, 30));
        }
        // Over the pane, until its answer has come: the action shown changes from the copy.
        const int before = answers;
        QTest::mouseMove(here, over);
        answered = QTest::qWaitFor([&] { return answers > before; }, Patience);
        Say("over");
        heard = HearLine("seen");
        if (letGo) return QTest::mouseRelease(here, Qt::LeftButton, {}, over);
        QTest::mouseMove(here, nowhere);
        QTest::mouseRelease(here, Qt::LeftButton, {}, nowhere);
    });
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    Say("result " + std::to_string(int(action)));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(heard);
    // The pane may still ask for the text of a drop.
    EXPECT_TRUE(HearLine("bye"));
}

namespace {

class DroppedTextBoundary : public DocumentTest
{
};

} // namespace

TEST_F(DroppedTextBoundary, ARefusedDragIsNeverTakenSoTheOtherProgramKeepsItsText)
{
    if (!OnWindowSystem()) {
        if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
            GTEST_SKIP() << "a drag needs a window system, and xvfb-run (package xvfb) is not installed";
        EXPECT_TRUE(PassesOnVirtualDisplay());
        return;
    }
    Form->setGeometry(0, 0, 1200, 900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    OtherProgram other;

    const struct
    {
        const char *Name, *File, *Kind;
        AnsiString Bytes;
        TSynMemo *TForm_Editor::*Pane;
        TBufferCoord At;            // where the text is dropped
        AnsiString Before, After;   // the pane's text, and after "xé" was dropped
    } panes[] = {
        {"script pane", "t.kas", "KAS_Document", "ab\r\ncd\r\n", &TForm_Editor::Memo1, {1, 2}, "ab\r\ncd\r\n",
         "ab\r\nx\xE9" "cd\r\n"},
        {"cell editor", "t.cmd", "CMD_Document", "ab\r\nc\r\n", &TForm_Editor::Memo2, {2, 1}, "ab\r\n", "ax\xE9" "b\r\n"},
    };
    const QString refused = QString::fromUtf8("x\xD1\x8F");   // "xя"
    const AnsiString why = RefusedInputText(CheckedFromQ(refused), "the dragged text");
    for (const auto &p : panes) {
        SCOPED_TRACE(p.Name);
        TForm_Editor *w = OpenFile(p.File, p.Bytes, p.Kind);
        TSynMemo *pane = w->*p.Pane;
        QCoreApplication::processEvents();
        ASSERT_TRUE(pane->isVisible());
        ASSERT_EQ(pane->Text(), p.Before);

        // Let go over the pane, and only passing over it.
        for (const bool letGoThere : {true, false}) {
            SCOPED_TRACE(letGoThere ? "let go there" : "passing over");
            EXPECT_EQ(other.DragTo(pane, p.At, refused, letGoThere), Qt::IgnoreAction);
            EXPECT_EQ(other.Note, QString::fromUtf8(why.data(), qsizetype(why.size())));
            EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
            EXPECT_TRUE(Boxes->Calls.empty());
            Boxes->Calls.clear();
            EXPECT_EQ(pane->Text(), p.Before);
            EXPECT_FALSE(w->IsModified());
        }

        // The accent typed as a mark after its letter is the one byte of "é".
        EXPECT_EQ(other.DragTo(pane, p.At, QString::fromUtf8("xe\xCC\x81")), Qt::MoveAction);
        EXPECT_TRUE(other.Note.isEmpty());
        EXPECT_TRUE(Boxes->Calls.empty());
        EXPECT_EQ(pane->Text(), p.After);
        EXPECT_TRUE(w->IsModified());
    }
    // The cell takes what its editor took.
    EXPECT_EQ(Editor(1)->StringGrid1->Cells(0, 0), "ax\xE9" "b");
}

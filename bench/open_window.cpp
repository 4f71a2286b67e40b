// What a user waits for when opening a big document: from OpenDocument until the window is shown
// and its text or grid has been painted once. A 20 MB script of about 850 000 lines and a KAO
// table of 100 000 rows, beside the floor for the script: a bare QScintilla pane that reads the
// same file and takes it with setText (undo off, no lexer), shown and painted the same way.
// BM_OpenScriptBesideLeanFloor opens 20 and 80 MB scripts and the lean floor in turns, in the same
// run, until the first text is painted, and reports the least of each with their ratio and the load.
// Then what comes right after opening: the first keystroke, and a jump to the end of the script.
#include "BenchSupport.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "shell/DocumentFiles.h"
#include "shell/Main.h"
#include "shell/_EditorWin.h"
#include "synedit/SynMemo.h"
#include "platform/TStringGrid.h"

#include <benchmark/benchmark.h>
#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using SB = QsciScintillaBase;

QTemporaryDir *Folder = nullptr;
TMainForm *Form = nullptr;

AnsiString PathOf(const char *name) { return FromQPath(Folder->filePath(name)); }

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int Count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) ++Count;
        return false;
    }
};

// Runs the event loop until the widget has painted once more (bounded, in case it never does).
void WaitForPaint(QWidget *widget)
{
    PaintCounter counter;
    widget->installEventFilter(&counter);
    widget->update();
    QElapsedTimer timer;
    timer.start();
    while (counter.Count == 0 && timer.elapsed() < 5000) QCoreApplication::processEvents();
    widget->removeEventFilter(&counter);
}

QWidget *PaintedPart(TForm_Editor *w)
{
    return w->Memo1->isHidden() ? static_cast<QWidget *>(w->StringGrid1) : w->Memo1->viewport();
}

void OpenToWindow(benchmark::State &state, const char *name, const char *kind)
{
    const AnsiString path = PathOf(name);
    for (auto _ : state) {
        TForm_Editor *w = Form->OpenDocument(path, kind);
        WaitForPaint(PaintedPart(w));
        state.PauseTiming();
        CloseAllDocuments(Form);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(ToQPath(path)).size());
}

// The floor: read the file and hand it to a bare pane with setText, undo off, no lexer. The lean
// floor also sizes the buffer once and turns change notifications off during the insert.
void Floor(benchmark::State &state, bool lean)
{
    const QString path = ToQPath(PathOf("big.kas"));
    for (auto _ : state) {
        auto pane = std::make_unique<QsciScintilla>();
        pane->resize(Form->size());
        pane->show();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        pane->SendScintilla(SB::SCI_SETUNDOCOLLECTION, 0UL);
        if (lean) {
            pane->SendScintilla(SB::SCI_SETMODEVENTMASK, 0UL);
            pane->SendScintilla(SB::SCI_ALLOCATE, (unsigned long)bytes.size() + 1);
        }
        pane->SendScintilla(SB::SCI_SETTEXT, 0UL, (void *)bytes.constData());
        WaitForPaint(pane->viewport());
        state.PauseTiming();
        pane.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_FloorBareQScintilla(benchmark::State &state) { Floor(state, false); }
void BM_FloorLeanQScintilla(benchmark::State &state) { Floor(state, true); }
void BM_OpenScriptToWindow(benchmark::State &state) { OpenToWindow(state, "big.kas", KAS_Document); }
void BM_OpenTableToWindow(benchmark::State &state) { OpenToWindow(state, "big.kao", KAO_Document); }

// Right after opening: one character typed at the caret, until it is painted.
void BM_FirstKeystrokeAfterOpening(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TForm_Editor *w = Form->OpenDocument(PathOf("big.kas"), KAS_Document);
        WaitForPaint(w->Memo1->viewport());
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QCoreApplication::sendEvent(w->Memo1, &press);
        WaitForPaint(w->Memo1->viewport());
        state.PauseTiming();
        CloseAllDocuments(Form);
        state.ResumeTiming();
    }
}

// Right after opening: Ctrl+End, until the last page is painted.
void BM_ScrollToEndAfterOpening(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        TForm_Editor *w = Form->OpenDocument(PathOf("big.kas"), KAS_Document);
        WaitForPaint(w->Memo1->viewport());
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(w->Memo1, &press);
        WaitForPaint(w->Memo1->viewport());
        state.PauseTiming();
        CloseAllDocuments(Form);
        state.ResumeTiming();
    }
}

// The floor of a jump: a bare pane holding the same text, Ctrl+End until the last page is painted.
void BM_FloorScrollToEnd(benchmark::State &state)
{
    QFile file(ToQPath(PathOf("big.kas")));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        state.PauseTiming();
        auto pane = std::make_unique<QsciScintilla>();
        pane->resize(Form->size());
        pane->show();
        pane->SendScintilla(SB::SCI_SETUNDOCOLLECTION, 0UL);
        pane->SendScintilla(SB::SCI_SETTEXT, 0UL, (void *)bytes.constData());
        WaitForPaint(pane->viewport());
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(pane.get(), &press);
        WaitForPaint(pane->viewport());
        state.PauseTiming();
        pane.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

struct Took
{
    double Wall = 0;   // ms
    double Cpu = 0;    // ms of the process
};

// The moment a pane holding text has painted for the first time: the end of the component's paint
// of its viewport (the window is flushed right after it). Panes are watched as their viewports are
// about to paint; the command may paint the text in the middle of its work (a synchronous repaint
// of the window paints every part that waits for it), and then its time is the time of that paint.
class FirstTextPaint : public QObject
{
public:
    FirstTextPaint() { Wall.start(); Cpu = CpuSeconds(); }
    std::optional<Took> Painted;
    Took Now() const { return {double(Wall.nsecsElapsed()) / 1e6, (CpuSeconds() - Cpu) * 1e3}; }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || Painted) return false;
        auto *pane = qobject_cast<QsciScintillaBase *>(watched->parent());
        if (!pane || pane->viewport() != watched || Watched.contains(pane)) return false;
        Watched.insert(pane);
        connect(pane, &QsciScintillaBase::SCN_PAINTED, this, [this, pane] {
            if (!Painted && pane->SendScintilla(SB::SCI_GETLENGTH) > 0) Painted = Now();
        });
        return false;
    }

private:
    QElapsedTimer Wall;
    double Cpu = 0;
    QSet<QsciScintillaBase *> Watched;
};

struct FirstPaintAndReturn
{
    Took Painted;    // the first text painted
    Took Returned;   // the command done
};

// Runs the command, then the event loop until a pane with text has been painted.
FirstPaintAndReturn UntilFirstTextPainted(const std::function<void()> &command)
{
    FirstTextPaint paint;
    qApp->installEventFilter(&paint);
    command();
    const Took returned = paint.Now();
    QElapsedTimer wait;
    wait.start();
    while (!paint.Painted && wait.elapsed() < 10000) QCoreApplication::processEvents();
    qApp->removeEventFilter(&paint);
    return {paint.Painted.value_or(Took{1e9, 1e9}), returned};
}

// The lean floor: read the file, hand its bytes to a bare pane (undo and change notifications off,
// the buffer sized once), show it, paint the first screen.
void LeanFloorOpen(const QString &path, std::unique_ptr<QsciScintilla> &pane)
{
    pane = std::make_unique<QsciScintilla>();
    pane->resize(Form->size());
    pane->show();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    const QByteArray bytes = file.readAll();
    pane->SendScintilla(SB::SCI_SETUNDOCOLLECTION, 0UL);
    pane->SendScintilla(SB::SCI_SETMODEVENTMASK, 0UL);
    pane->SendScintilla(SB::SCI_ALLOCATE, (unsigned long)bytes.size() + 1);
    pane->SendScintilla(SB::SCI_SETTEXT, 0UL, (void *)bytes.constData());
}

double LoadAverage()
{
    QFile file("/proc/loadavg");
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return file.readAll().split(' ').value(0).toDouble();
}

// The script of range(0) MB and the lean floor on the same file, in turns (the order changes every
// round): the least of each over the rounds until the first text is painted, wall clock and the
// process's CPU, their ratios, when the opening returned, and the load before and after.
void BM_OpenScriptBesideLeanFloor(benchmark::State &state)
{
    const AnsiString path = PathOf(state.range(0) == 20 ? "big.kas" : "big80.kas");
    const double loadBefore = LoadAverage();
    std::vector<FirstPaintAndReturn> floors, opens;
    int round = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn + round) % 2 == 0) {
                std::unique_ptr<QsciScintilla> pane;
                floors.push_back(UntilFirstTextPainted([&] { LeanFloorOpen(ToQPath(path), pane); }));
                pane.reset();
            } else {
                opens.push_back(UntilFirstTextPainted([&] { Form->OpenDocument(path, KAS_Document); }));
                CloseAllDocuments(Form);
            }
            QCoreApplication::processEvents();
        }
        ++round;
    }
    const auto least = [](const std::vector<FirstPaintAndReturn> &runs, Took FirstPaintAndReturn::*when,
                          double Took::*clock) {
        double m = 1e300;
        for (const FirstPaintAndReturn &run : runs) m = std::min(m, run.*when.*clock);
        return m;
    };
    using R = FirstPaintAndReturn;
    const double floorWall = least(floors, &R::Painted, &Took::Wall), openWall = least(opens, &R::Painted, &Took::Wall);
    const double floorCpu = least(floors, &R::Painted, &Took::Cpu), openCpu = least(opens, &R::Painted, &Took::Cpu);
    state.counters["floor_ms"] = floorWall;
    state.counters["open_ms"] = openWall;
    state.counters["ratio"] = openWall / floorWall;
    state.counters["floor_cpu"] = floorCpu;
    state.counters["open_cpu"] = openCpu;
    state.counters["cpu_ratio"] = openCpu / floorCpu;
    state.counters["open_returned_ms"] = least(opens, &R::Returned, &Took::Wall);
    state.counters["load"] = (loadBefore + LoadAverage()) / 2;
}

BENCHMARK(BM_OpenScriptBesideLeanFloor)->Arg(20)->Arg(80)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_FloorBareQScintilla)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorLeanQScintilla)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenScriptToWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenTableToWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstKeystrokeAfterOpening)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollToEndAfterOpening)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FloorScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    TBenchProgram program(argc, argv);
    Folder = &program.Folder;
    WriteBenchFile(PathOf("big.kas"), KasScriptBytes(20 * 1024 * 1024));
    WriteBenchFile(PathOf("big80.kas"), KasScriptBytes(80 * 1024 * 1024));
    WriteBenchFile(PathOf("big.kao"), KaoTableBytes());
    Form = program.ShowMainWindow({1280, 1000});
    return program.Run();
}

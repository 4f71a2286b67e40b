#include "synedit/SynMemoChanges.h"
#include "synedit/SynMemo.h"

namespace {

using Sci = QsciScintillaBase;

// The bits of a notice of a change made, and of who made it: a notice carrying any of them
// would pass the mask.
constexpr long ChangeMadeBits = Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT | Sci::SC_PERFORMED_USER |
                                Sci::SC_PERFORMED_UNDO | Sci::SC_PERFORMED_REDO | Sci::SC_MULTISTEPUNDOREDO |
                                Sci::SC_LASTSTEPINUNDOREDO | Sci::SC_MULTILINEUNDOREDO | Sci::SC_STARTACTION |
                                Sci::SC_MOD_INSERTCHECK;
constexpr int Performers = Sci::SC_PERFORMED_USER | Sci::SC_PERFORMED_UNDO | Sci::SC_PERFORMED_REDO;

} // namespace

long TSynMemoChanges::QuietMask(long mask)
{
    return (mask & ~ChangeMadeBits) | Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;
}

void TSynMemoChanges::Coming(long position, int type, long length)
{
    const int performed = type & Performers;
    Made(performed);
    if (Pane->GuardDepth == 0 && !StrayOperation) {
        OperationStarted();
        StrayOperation = true;
    }
    Change change;
    change.Waiting = true;
    change.Insertion = type & Sci::SC_MOD_BEFOREINSERT;
    change.Performed = performed;
    change.Position = position;
    change.Length = length;
    change.LinesBefore = Pane->LineCountRaw();
    change.Listening = AccessibilityListening();
    if (change.Listening && !change.Insertion) change.Removed = Pane->Range(position, position + length);
    if (performed & Sci::SC_PERFORMED_USER)
        change.StartsStep = StartsStep(change);
    else
        StepsBroken();
    Pending = std::move(change);
}

void TSynMemoChanges::Made(int next)
{
    if (!Pending.Waiting) return;
    Change change = std::move(Pending);
    Pending = Change();
    int type = (change.Insertion ? Sci::SC_MOD_INSERTTEXT : Sci::SC_MOD_DELETETEXT) | change.Performed;
    if (change.Performed & Sci::SC_PERFORMED_USER) {
        if (change.StartsStep) type |= Sci::SC_STARTACTION;
    } else if (!(next & change.Performed)) {
        type |= Sci::SC_LASTSTEPINUNDOREDO;
    }
    const long end = change.Position + (change.Insertion ? change.Length : 0);
    if (change.Listening)
        Pane->Accessible.TextReplaced(change.Position, change.Removed,
                                      change.Insertion ? Pane->Range(change.Position, end) : AnsiString());
    const long line = Pane->SendScintilla(Sci::SCI_LINEFROMPOSITION, (unsigned long)change.Position);
    emit Pane->SCN_MODIFIED(int(change.Position), type, nullptr, int(change.Length),
                            int(Pane->LineCountRaw() - change.LinesBefore), int(line), 0, 0, 0, 0);
}

void TSynMemoChanges::OperationStarted()
{
    ChangesInOperation = 0;
    OperationPlain = Pane->SendScintilla(Sci::SCI_GETSELECTIONEMPTY) && Pane->SendScintilla(Sci::SCI_GETSELECTIONS) == 1 &&
                     !Pane->SendScintilla(Sci::SCI_GETOVERTYPE);
}

void TSynMemoChanges::OperationEnded() { StrayOperation = false; }

void TSynMemoChanges::BlockOpened()
{
    if (BlockDepth++ == 0) BlockHasChange = false;
}

void TSynMemoChanges::BlockClosed()
{
    if (BlockDepth > 0 && --BlockDepth == 0) StepsBroken();
}

bool TSynMemoChanges::QuietChangeStartsStep()
{
    if (BlockDepth == 0) return true;
    const bool first = !BlockHasChange;
    BlockHasChange = true;
    return first;
}

void TSynMemoChanges::StepsBroken()
{
    Broken = true;
    Last.Valid = false;
}

// The component runs an insertion right after the one before, or a deletion of one or two bytes
// (a character, a line break) at or just before the one before, into one step, at the top level.
bool TSynMemoChanges::Continues(const Typed &last, const Change &change)
{
    if (!last.Valid || !last.Alone || last.Insertion != change.Insertion) return false;
    if (change.Insertion) return change.Position == last.Position + last.Length;
    return change.Position + change.Length == last.Position || change.Position == last.Position;
}

bool TSynMemoChanges::StartsStep(const Change &change)
{
    bool starts = false;
    if (BlockDepth > 0) {
        starts = !BlockHasChange;
        BlockHasChange = true;
        Last.Valid = false;
    } else {
        const bool first = ChangesInOperation == 0;
        const bool small = change.Insertion ? change.Length == 1 : (change.Length == 1 || change.Length == 2);
        if (first)
            starts = Broken || !OperationPlain || !small || !Continues(Last, change);
        else
            starts = Broken;   // an undo block of the pane ended inside the operation
        Last = {true, change.Insertion, change.Position, change.Length, first && OperationPlain && small};
        Broken = false;
        if (starts) ForceNewStep();
    }
    ++ChangesInOperation;
    return starts;
}

// An empty undo block: the component's next change at the top level begins a step of its own.
// Inside a block of the component's own it changes nothing.
void TSynMemoChanges::ForceNewStep()
{
    Pane->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    Pane->SendScintilla(Sci::SCI_ENDUNDOACTION);
}

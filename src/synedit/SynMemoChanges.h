// How a text pane tells of each change of its text. The component's own notice of an insertion or
// a deletion makes its accessibility support count the characters from the start of the text to
// the change, with or without a screen reader listening: an edit at the end of a big script would
// cost time in proportion to the text before it. Those notices stay off. The component still
// announces each change before it makes it (what and where); the pane tells its listeners of it
// in the component's own form once it is made, and a listening screen reader too.
//
// The component's notice also said whether a change began an undo step, which the pane counts.
// The pane works it out instead: a change inside an undo block of the pane begins a step when it
// is the block's first; any other change begins one unless it continues the typing of the
// operation before, as the component runs typed characters (or deleted ones) together; where the
// pane says a step begins, it makes the component begin one there too.
#pragma once

#include "platform/Text.h"

class TSynMemo;

class TSynMemoChanges
{
public:
    explicit TSynMemoChanges(TSynMemo *pane) : Pane(pane) {}

    // The component's event mask with the notices of changes made replaced by the notices of
    // changes to come.
    static long QuietMask(long mask);

    // From the component: a change is about to be made; type holds SC_MOD_BEFOREINSERT or
    // SC_MOD_BEFOREDELETE and who makes it (the user, undo or redo).
    void Coming(long position, int type, long length);
    // The change announced last has been made: its listeners hear of it now. next is the type
    // of the change coming after it, if one does (an undo or redo step ends where none of its
    // own kind follows).
    void Made(int next = 0);

    // An operation of the pane begins: its first change may continue the typing before.
    void OperationStarted();
    // The pane's operation ends; changes made outside any are an operation of their own.
    void OperationEnded();
    // The pane's undo blocks: what goes in between is one step.
    void BlockOpened();
    void BlockClosed();
    // A change the pane made with the component's notices off, in an undo block of its own:
    // whether it begins an undo step.
    bool QuietChangeStartsStep();
    // Nothing after this continues what went before: a save point, an emptied history, an undo
    // or redo.
    void StepsBroken();

private:
    struct Change
    {
        bool Waiting = false;
        bool Insertion = false;
        int Performed = 0;           // SC_PERFORMED_USER, _UNDO or _REDO
        long Position = 0, Length = 0;
        long LinesBefore = 0;
        bool StartsStep = false;
        bool Listening = false;      // a screen reader hears of it
        AnsiString Removed;          // what a deletion takes away, for a listening reader
    };
    // The user's last change outside an undo block, as far as the next one may join its step.
    struct Typed
    {
        bool Valid = false;
        bool Insertion = false;
        long Position = 0, Length = 0;
        bool Alone = false;          // the only change of a plain operation, one or two bytes
    };
    bool StartsStep(const Change &change);
    static bool Continues(const Typed &last, const Change &change);
    void ForceNewStep();

    TSynMemo *Pane;
    Change Pending;
    Typed Last;
    bool Broken = true;              // nothing can join the step before
    int BlockDepth = 0;
    bool BlockHasChange = false;
    int ChangesInOperation = 0;
    bool OperationPlain = false;     // began with an empty selection in insert mode
    bool StrayOperation = false;     // changes made outside the pane's operations
};

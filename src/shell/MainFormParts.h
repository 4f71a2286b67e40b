// What the parts of the program above the shell (editing, script, text resources) add to the main
// window and its document windows. The shell calls them only through this table, which the program
// fills before it makes the main window (app/ProgramParts), so that the shell's library needs no
// symbol of a layer above it. An empty entry leaves that part out.
#pragma once

#include "platform/Text.h"

#include <vector>

class QObject;
class TForm_Editor;
class TMainForm;
class TSynCustomHighlighter;

struct TMainFormParts
{
    // Each binds its part's actions of the main window while the window is built.
    std::vector<void (TMainForm::*)()> ConnectActions;
    // Each binds its part's controls of a document window while the window is built.
    std::vector<void (TForm_Editor::*)()> ConnectEditor;
    // The highlighter that every text pane shares, owned by the main window.
    TSynCustomHighlighter *(*MakeHighlighter)(QObject *owner) = nullptr;
    // Start-up steps, each run at its place in the start-up log.
    void (TMainForm::*BuildToolsMenu)() = nullptr;
    void (TMainForm::*BuildSclIndex)() = nullptr;
    // The fast-insert list file into the first completion popup: "" or why it cannot be read.
    AnsiString (*LoadFastInsertList)(TMainForm *mainForm, const AnsiString &path) = nullptr;
};

// The table every main window and document window of this process uses.
TMainFormParts &MainFormParts();

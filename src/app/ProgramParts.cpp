/*
 * Fills the shell's main-window parts table with this program's own pieces. These are the lists of
 * main-window and editor-window member functions that bind actions and controls, a maker for the
 * KAS highlighter, and the hooks for the tools menu, the index and the fast-insert list.
 * InstallProgramParts only stores these pointers and calls none of them.
 */
#include "app/ProgramParts.h"

#include "script/SynHighlighterKAS.h"
#include "shell/Main.h"
#include "shell/MainFormParts.h"
#include "shell/_EditorWin.h"

namespace {

// Makes the highlighter for KAS scripts, with the given owner passed straight to its constructor.
TSynCustomHighlighter *MakeKASHighlighter(QObject *owner)
{
    auto *highlighter = new TSynKASSyn(owner);
    // The filter text is a description and a file pattern split by '|', so KAS files show as
    // "*.kas".
    highlighter->SetDefaultFilter("KAS files (*.kas)|*.kas");
    return highlighter;
}

} // namespace

void InstallProgramParts()
{
    TMainFormParts &parts = MainFormParts();
    // Each part binds its own actions and controls: the order between them does not matter.
    parts.ConnectActions = {
        // editing
        &TMainForm::ConnectSearchActions,
        &TMainForm::ConnectTableActions,
        &TMainForm::ConnectSettingsActions,
        &TMainForm::ConnectGoToPrintHelpActions,
        // script
        &TMainForm::ConnectCompletion,
        &TMainForm::ConnectScriptInfoActions,
        &TMainForm::ConnectSyntaxCheckAction,
        // text resources
        &TMainForm::ConnectTextResourceActions,
    };
    // Editor-window parts, kept in a list of their own apart from the main window's actions above.
    parts.ConnectEditor = {
        // editing
        &TForm_Editor::ConnectTableTools,
        &TForm_Editor::ConnectReplaceQuestion,
        // script
        &TForm_Editor::ConnectTagBar,
    };
    parts.MakeHighlighter = MakeKASHighlighter;
    parts.BuildToolsMenu = &TMainForm::BuildToolsMenu;
    parts.BuildSclIndex = &TMainForm::BuildSclIndex;
    parts.LoadFastInsertList = LoadFastInsertList;
}

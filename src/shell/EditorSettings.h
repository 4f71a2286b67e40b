// The look and behaviour of the text panes: one value that the main window owns, reads at start
// and takes back from the settings dialog, and that a document window applies when it opens.
#pragma once

#include "platform/Colors.h"
#include "platform/TRegistry.h"
#include "platform/Text.h"

// The fields carry the names of their values in the settings key. The member defaults are the
// built-in ones, used where a value is not stored.
struct TEditorSettings
{
    // Font
    AnsiString EditorFontName = "Courier New";
    int EditorFontSize = 10;
    // Colours
    TColor EditorColor = clWindow;
    TColor EditorSelectedColourBackground = clActiveCaption;
    TColor EditorSelectedColourForeground = clCaptionText;
    TColor EditorRightEdgeColor = clSilver;
    // Layout of the pane
    bool EditorGutterVisible = true;
    int EditorRightEdge = 80;
    // For documents opened later: tab width (1: tabs off), highlighting by kind, the date tag on saving
    int EditorTabWidth = 1;
    bool EditorHighlightTXT = true;
    bool EditorHighlightKAS = true;
    bool EditorWtiteDateTag = true;

    bool operator==(const TEditorSettings &) const = default;
};

// The stored values over the settings; a missing or unreadable value keeps what the settings hold.
// The key must be open.
inline void ReadEditorSettings(TRegistry &reg, TEditorSettings &s)
{
    s.EditorRightEdgeColor = ReadIntegerOr(reg, "EditorRightEdgeColor", s.EditorRightEdgeColor);
    s.EditorColor = ReadIntegerOr(reg, "EditorColor", s.EditorColor);
    s.EditorGutterVisible = ReadBoolOr(reg, "EditorGutterVisible", s.EditorGutterVisible);
    s.EditorFontName = ReadStringOr(reg, "EditorFontName", s.EditorFontName);
    s.EditorFontSize = ReadIntegerOr(reg, "EditorFontSize", s.EditorFontSize);
    s.EditorSelectedColourBackground = ReadIntegerOr(reg, "EditorSelectedColourBackground", s.EditorSelectedColourBackground);
    s.EditorSelectedColourForeground = ReadIntegerOr(reg, "EditorSelectedColourForeground", s.EditorSelectedColourForeground);
    s.EditorRightEdge = ReadIntegerOr(reg, "EditorRightEdge", s.EditorRightEdge);
    s.EditorTabWidth = ReadIntegerOr(reg, "EditorTabWidth", s.EditorTabWidth);
    s.EditorHighlightTXT = ReadBoolOr(reg, "EditorHighlightTXT", s.EditorHighlightTXT);
    s.EditorHighlightKAS = ReadBoolOr(reg, "EditorHighlightKAS", s.EditorHighlightKAS);
    s.EditorWtiteDateTag = ReadBoolOr(reg, "EditorWtiteDateTag", s.EditorWtiteDateTag);
}

// Every value, in the settings dialog's order; the key must be open for writing.
inline void WriteEditorSettings(TRegistry &reg, const TEditorSettings &s)
{
    reg.WriteString("EditorFontName", s.EditorFontName);
    reg.WriteInteger("EditorFontSize", s.EditorFontSize);
    reg.WriteInteger("EditorColor", s.EditorColor);
    reg.WriteInteger("EditorSelectedColourBackground", s.EditorSelectedColourBackground);
    reg.WriteInteger("EditorSelectedColourForeground", s.EditorSelectedColourForeground);
    reg.WriteInteger("EditorRightEdgeColor", s.EditorRightEdgeColor);
    reg.WriteBool("EditorGutterVisible", s.EditorGutterVisible);
    reg.WriteInteger("EditorRightEdge", s.EditorRightEdge);
    reg.WriteInteger("EditorTabWidth", s.EditorTabWidth);
    reg.WriteBool("EditorHighlightTXT", s.EditorHighlightTXT);
    reg.WriteBool("EditorHighlightKAS", s.EditorHighlightKAS);
    reg.WriteBool("EditorWtiteDateTag", s.EditorWtiteDateTag);
}

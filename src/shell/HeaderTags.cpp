/*
 * Works out, as lists of line edits, how header tag lines of the form "name=value" are added,
 * changed or removed in a script's lines, and builds the script's outline from its tag lines.
 * HeaderTagFactsFinder scans the lines once for the anchor line and the first line of each tag,
 * and PlanScriptHeaderTag turns those facts into LineEdits. ApplyLineEdits or a text pane then
 * applies the edits in order, each index meaning the lines as the edits before it left them.
 * PlaceAfterEdits and MoveFactsWithEdits follow the same edits, so a caret or the facts of a later
 * tag stay right without a new scan. Line indices are 0-based; caretY is 1-based.
 */
#include "shell/HeaderTags.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// First line whose text before its first "=" equals the name, any letter case; -1 when none.
int FindTagLine(const TStringList &lines, const AnsiString &name)
{
    for (int i = 0; i < lines.Count(); ++i)
        if (IsTagLineOf(lines[i], name)) return i;
    return -1;
}

// substr clamps to the string's length, so a string shorter than the prefix just compares unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

// "ScriptName=" matches the name "scriptname" with an empty value, and "ScriptName=a=b" matches
// too, but "ScriptName" with no "=" does not, nor does "ScriptNameX=1", whose first "=" comes
// later.
bool IsTagLineOf(std::string_view line, std::string_view name)
{
    return line.size() > name.size() && line[name.size()] == '=' && line.find('=') == name.size() &&
           AnsiCompareText(line.substr(0, name.size()), name) == 0;
}

bool IsAnchorLine(std::string_view line) { return line.find(HeaderTagAnchorWord) != std::string_view::npos; }

HeaderTagFactsFinder::HeaderTagFactsFinder(std::span<const HeaderTagSetting> tags)
    : Tags(tags), Found(tags.size()), Missing(tags.size())
{
}

// Only the first anchor line and the first line of each tag are kept. The true result tells the
// caller that nothing later can change the facts, so it may stop scanning.
bool HeaderTagFactsFinder::Take(std::string_view line)
{
    if (Anchor < 0 && IsAnchorLine(line)) Anchor = Index;
    for (size_t t = 0; t < Tags.size() && Missing > 0; ++t) {
        if (Found[t].Named >= 0 || !IsTagLineOf(line, Tags[t].Name)) continue;
        Found[t].Named = Index;
        Found[t].NamedLine = AnsiString(line);
        --Missing;
    }
    ++Index;
    return Anchor >= 0 && Missing == 0;
}

// Count and Anchor belong to the whole text, so they are stamped on every tag's facts; a tag that
// was never seen keeps Named at -1.
std::vector<HeaderTagFacts> HeaderTagFactsFinder::Facts(int count) const
{
    std::vector<HeaderTagFacts> facts = Found;
    for (HeaderTagFacts &f : facts) {
        f.Count = count;
        f.Anchor = Anchor;
    }
    return facts;
}

std::vector<HeaderTagFacts> FindHeaderTagFacts(const TStringList &lines, std::span<const HeaderTagSetting> tags)
{
    HeaderTagFactsFinder finder(tags);
    for (const AnsiString &line : lines)
        if (finder.Take(line)) break;
    return finder.Facts(lines.Count());
}

HeaderTagFacts FindHeaderTagFacts(const TStringList &lines, const AnsiString &name)
{
    const HeaderTagSetting tag{name, AnsiString()};
    return FindHeaderTagFacts(lines, std::span(&tag, 1)).front();
}

// Returns false, with the facts half moved, when an edit replaces or deletes the tag's line or the
// anchor, or writes a line that is an anchor or a tag of this name; the caller must then scan
// again.
bool MoveFactsWithEdits(HeaderTagFacts &facts, const AnsiString &name, const std::vector<LineEdit> &edits)
{
    const auto standsOn = [&](const LineEdit &edit) {
        const bool touches = edit.Op != LineEdit::Insert && edit.Op != LineEdit::Append &&
                             (edit.Index == facts.Named || edit.Index == facts.Anchor);
        const bool makes = edit.Op != LineEdit::Delete && (IsAnchorLine(edit.Text) || IsTagLineOf(edit.Text, name));
        return touches || makes;
    };
    // A fact of -1 (not found) never moves, because edit indices are never negative.
    const auto shift = [](int &line, int at, int by) {
        if (line >= at) line += by;
    };
    for (const LineEdit &edit : edits) {
        if (standsOn(edit)) return false;
        switch (edit.Op) {
        case LineEdit::Insert:
            shift(facts.Named, edit.Index, 1);
            shift(facts.Anchor, edit.Index, 1);
            ++facts.Count;
            break;
        case LineEdit::Append: ++facts.Count; break;
        case LineEdit::Replace: break;
        case LineEdit::Delete:
            shift(facts.Named, edit.Index + 1, -1);
            shift(facts.Anchor, edit.Index + 1, -1);
            --facts.Count;
            break;
        }
    }
    return true;
}

// For the name "ScriptName" and the line "SCRIPTNAME=Foo", the result is "Foo"; it is empty both
// when no line matches and when the value is empty.
AnsiString HeaderTagValue(const TStringList &lines, const AnsiString &name)
{
    const int i = FindTagLine(lines, name);
    return i < 0 ? AnsiString() : lines[i].substr(name.size() + 1);
}

HeaderTagChange PlanScriptHeaderTag(const HeaderTagFacts &facts, const AnsiString &name, const AnsiString &value,
                                    int caretY)
{
    HeaderTagChange change;
    const int named = facts.Named;
    const AnsiString tagLine = name + "=" + value;
    // Only the first line of that name is deleted; any later duplicates stay.
    if (value.empty()) {
        if (named >= 0) change.Edits.push_back({LineEdit::Delete, named, {}});
    } else if (named >= 0 && facts.NamedLine.size() > name.size() + 1) {   // present with a value
        change.Edits.push_back({LineEdit::Replace, named, tagLine});
    } else if (facts.Count == 0) {
        change.Edits.push_back({LineEdit::Append, 0, tagLine});
    } else {
        // With the caret on the last line below the anchor an empty line is appended first (it once
        // made room for the caret to move down); kept, so that saved files come out as before.
        const int at = facts.Anchor >= 0 ? facts.Anchor + 1 : 0;
        // Example: Anchor 2, Count 10 and caretY 10, so the caret is on the last line. 2 < 10 and
        // 10 == 10, so an empty line is appended first; the append shifts no index.
        if (facts.Anchor >= 0 && facts.Anchor < caretY && caretY == facts.Count)
            change.Edits.push_back({LineEdit::Append, 0, {}});
        // The value goes to the first line of that name: an empty-valued one above the new line, else the new line.
        if (named >= 0 && named < at) {
            // The insert at `at` comes first. It is safe because named < at, so the line being
            // replaced keeps its index.
            change.Edits.push_back({LineEdit::Insert, at, name + "="});
            change.Edits.push_back({LineEdit::Replace, named, tagLine});
        } else {
            change.Edits.push_back({LineEdit::Insert, at, tagLine});
        }
    }
    // The caret line becomes 0-based for PlaceAfterEdits and then 1-based again. A line inserted
    // at or above it pushes it down one.
    change.CaretY = PlaceAfterEdits({caretY - 1, 0}, change.Edits).Line + 1;
    return change;
}

HeaderTagChange PlanScriptHeaderTag(const TStringList &lines, const AnsiString &name, const AnsiString &value,
                                    int caretY)
{
    return PlanScriptHeaderTag(FindHeaderTagFacts(lines, name), name, value, caretY);
}

// A line inserted at the place's own line pushes the place down. Deleting its own line leaves it
// on the line that followed, at column 0. An append never moves it.
TextPlace PlaceAfterEdits(TextPlace place, const std::vector<LineEdit> &edits)
{
    for (const LineEdit &edit : edits) {
        switch (edit.Op) {
        case LineEdit::Insert:
            if (edit.Index <= place.Line) ++place.Line;
            break;
        case LineEdit::Replace:
            if (edit.Index == place.Line) place.Column = std::min(place.Column, int(edit.Text.size()));
            break;
        case LineEdit::Delete:
            if (edit.Index < place.Line) {
                --place.Line;
            } else if (edit.Index == place.Line) {
                place.Column = 0;
            }
            break;
        case LineEdit::Append: break;
        }
    }
    return place;
}

void ApplyLineEdits(TStringList &lines, const std::vector<LineEdit> &edits)
{
    for (const LineEdit &edit : edits) {
        switch (edit.Op) {
        case LineEdit::Insert: lines.Insert(edit.Index, edit.Text); break;
        case LineEdit::Replace: lines.SetString(edit.Index, edit.Text); break;
        case LineEdit::Delete: lines.Delete(edit.Index); break;
        case LineEdit::Append: lines.Add(edit.Text); break;
        }
    }
}

// caretY is read and written: it comes in 1-based and leaves on the same text after the edits.
void SetScriptHeaderTag(TStringList &lines, const AnsiString &name, const AnsiString &value, int &caretY)
{
    const HeaderTagChange change = PlanScriptHeaderTag(lines, name, value, caretY);
    ApplyLineEdits(lines, change.Edits);
    caretY = change.CaretY;
}

bool ConvertAutoTagsInPlace(std::span<char> text)
{
    static constexpr std::string_view LegacyNames[] = {
        "PoweredBy",        "ScriptName",          "ScriptVersion",       "ScriptDate",
        "ScriptAuthor",     "ScriptKASVersion",    "ScriptLanguage",      "ScriptUsedVariables",
        "ScriptUsedFunctions", "ScriptUsedMacroNames", "ScriptUsedTimers", "ScriptUsedFlags",
    };
    // The new prefix has the old one's length and cannot start a new match, so one pass renames
    // every occurrence.
    constexpr std::string_view oldPrefix = "AUTO_";
    constexpr std::string_view newPrefix = "QUIL_";
    bool changed = false;
    const std::string_view view(text.data(), text.size());
    // The next search starts one byte on, so that each "AUTO_" is looked at once. The view shares
    // the buffer, and the overwrite keeps the length, so positions stay valid.
    for (size_t pos = view.find(oldPrefix); pos != std::string_view::npos; pos = view.find(oldPrefix, pos + 1)) {
        const std::string_view rest = view.substr(pos + oldPrefix.size());
        for (std::string_view name : LegacyNames) {
            // The '=' must follow the name directly, so "AUTO_ScriptNameX=" or a bare
            // "AUTO_ScriptName" is left alone.
            if (rest.size() > name.size() && StartsWith(rest, name) && rest[name.size()] == '=') {
                std::memcpy(text.data() + pos, newPrefix.data(), newPrefix.size());
                changed = true;
                break;
            }
        }
    }
    return changed;
}

bool ConvertAutoTagsInPlace(AnsiString &text) { return ConvertAutoTagsInPlace(std::span<char>(text.data(), text.size())); }

AnsiString ConvertAutoTags(AnsiString text)
{
    ConvertAutoTagsInPlace(text);
    return text;
}

bool IsOutlineLine(std::string_view line)
{
    // The first-byte test turns most lines away before the three prefix compares. Unlike
    // BuildScriptOutline, the '=' may come anywhere here.
    return !line.empty() && (line[0] == 'Q' || line[0] == '_') &&
           (StartsWith(line, "QUIL_") || StartsWith(line, "_WARNING_") || StartsWith(line, "_DECLARATION_")) &&
           line.find('=') != std::string_view::npos;
}

ScriptOutline BuildScriptOutline(const TStringList &lines)
{
    struct Section
    {
        std::string_view Prefix;
        const char *Header;
        std::vector<AnsiString> Names;
    };
    Section sections[] = {{"_WARNING_", "  WARNINGS:", {}},
                          {"QUIL_", "  QUIL TAGS:", {}},
                          {"_DECLARATION_", "  DECLARATIONS:", {}}};
    Section &declarations = sections[2];

    // Each line goes to the first section whose prefix starts its text before the first '='; lines
    // keep their order within a section.
    for (const AnsiString &line : lines) {
        const size_t eq = line.find('=');
        if (eq == AnsiString::npos) continue;
        const std::string_view name(line.data(), eq);
        for (Section &section : sections) {
            if (StartsWith(name, section.Prefix)) {
                section.Names.emplace_back(name);
                break;
            }
        }
    }

    ScriptOutline outline;
    for (const Section &section : sections) {
        if (section.Names.empty()) continue;
        // OutlineLines and OutlineItems grow together, so an item's index is also the index of its
        // line: the header marker goes with the caption, and each full name with the name shown
        // without its prefix.
        outline.OutlineLines.Add(OutlineSectionHeader);
        outline.OutlineItems.Add(section.Header);
        for (const AnsiString &name : section.Names) {
            const AnsiString shown = name.substr(section.Prefix.size());
            outline.OutlineLines.Add(name);
            outline.OutlineItems.Add(shown);
            if (&section == &declarations) {
                outline.DeclarationLines.Add(name);
                outline.DeclarationItems.Add(shown);
            }
        }
    }
    return outline;
}

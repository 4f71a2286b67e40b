/*
 * Holds the settings dialog's fixed tables (the colour list, the highlighter elements, the service
 * and association check items) and maps between colour list indices and colours. Each table is a
 * function-local static, built on its first call and then returned by reference. The read and
 * write functions walk the DialogSettings arrays and the matching table together by index, so
 * array slot i always belongs to table item i. ApplyAssociation registers or removes one file
 * type, and checks the shared text type's open command before removing it.
 */
#include "editing/SettingsValues.h"

#include "common/Utils.h"
#include "platform/TRegistry.h"

const std::vector<NamedColor> &ColorListEntries()
{
    // Order is part of the contract: 16 named colours take indices 0 to 15, "None" is 16,
    // "Default" is 17 and "Background" is 18, matching ColorIndexNone, ColorIndexDefault and
    // ColorIndexBackground. The 24 system colours follow, 42 entries in all, which is the value
    // ColorListCount states.
    static const std::vector<NamedColor> entries = {
        {"Aqua", clAqua}, {"Black", clBlack}, {"Blue", clBlue}, {"Fuchsia", clFuchsia},
        {"Gray", clGray}, {"Green", clGreen}, {"Lime", clLime}, {"Maroon", clMaroon},
        {"Navy", clNavy}, {"Olive", clOlive}, {"Purple", clPurple}, {"Red", clRed},
        {"Silver", clSilver}, {"Teal", clTeal}, {"White", clWhite}, {"Yellow", clYellow},
        {"None", clNone}, {"Default", clDefault},
        {"Background", clBackground}, {"ActiveCaption", clActiveCaption},
        {"InactiveCaption", clInactiveCaption}, {"Menu", clMenu}, {"Window", clWindow},
        {"WindowFrame", clWindowFrame}, {"MenuText", clMenuText}, {"WindowText", clWindowText},
        {"CaptionText", clCaptionText}, {"ActiveBorder", clActiveBorder},
        {"InactiveBorder", clInactiveBorder}, {"AppWorkSpace", clAppWorkSpace},
        {"Highlight", clHighlight}, {"HighlightText", clHighlightText}, {"BtnFace", clBtnFace},
        {"BtnShadow", clBtnShadow}, {"GrayText", clGrayText}, {"BtnText", clBtnText},
        {"InactiveCaptionText", clInactiveCaptionText}, {"BtnHighlight", clBtnHighlight},
        {"3DDkShadow", cl3DDkShadow}, {"3DLight", cl3DLight}, {"InfoText", clInfoText},
        {"InfoBk", clInfoBk},
    };
    return entries;
}

TColor ColorIndexToColor(int index)
{
    // Checked against ColorListCount rather than the vector's size. For example, -1 or 42 gives
    // clBlack and 5 gives the sixth entry, clGreen.
    if (index < 0 || index >= ColorListCount) return clBlack;
    return ColorListEntries()[size_t(index)].Color;
}

int ColorToColorIndex(TColor color)
{
    const auto &entries = ColorListEntries();
    // Linear search that returns the first match. If two entries hold the same colour value, the
    // lower index wins. A colour missing from the list maps to 18, "Background".
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Color == color) return int(i);
    return ColorIndexBackground;
}

const std::vector<HighlighterElement> &HighlighterElements()
{
    using K = TElementKind;
    // Read only once, when the static table below is first built.
    const TColor ed = EditorBackgroundDefault;
    // Sixteen entries in list order. Only Attribute elements name a highlighter attribute. The
    // other kinds carry nullptr and their own default pair.
    static const std::vector<HighlighterElement> elements = {
        {"Magic Word", K::Attribute, "Key_Magic", clMaroon, ed},
        {"Macro", K::Attribute, "Macro", clNavy, ed},
        // Strings have no default background of their own; the editor's suits them as the others.
        {"Strings", K::Attribute, "String", clNavy, ed},
        {"KeySymbols", K::Attribute, "Symbol", clBlack, ed},
        {"Comments", K::Attribute, "Remark", clGreen, ed},
        {"QUIL tags", K::Attribute, "Comment", clSilver, ed},
        {"Text", K::Attribute, "Identifier", clBlack, ed},
        {"Whitespace", K::Whitespace, nullptr, clNone, clWindow},
        {"Selection", K::Selection, nullptr, clHighlightText, clHighlight},
        {"RightEdge", K::RightEdge, nullptr, clGray, clNone},
        {"QUIL warnings", K::Attribute, "QUIL Warning", clSilver, clSilver},
        {"QUIL declarations", K::Attribute, "QUIL Declaration", clSilver, clSilver},
        {"Triggers", K::Attribute, "Key_Trigger", clMaroon, ed},
        {"Post-Triggers", K::Attribute, "Key_PostTrigger", clMaroon, ed},
        {"Receivers", K::Attribute, "Key_Receiver", clMaroon, ed},
        {"Instruction", K::Attribute, "Key_Instruction", clMaroon, ed},
    };
    return elements;
}

// Example for "None" (16): the Whitespace background gives clWindow, and any other pick,
// foreground included, gives editorBackground. Example for "Default" (17): the "Strings"
// background is ed, so it gives editorBackground, while its foreground gives clNavy. Because
// EditorBackgroundDefault is clNone, the RightEdge background default of clNone also turns into
// editorBackground. Any other index goes through ColorIndexToColor.
TColor PickedColor(const HighlighterElement &element, bool background, int index, TColor editorBackground)
{
    if (index == ColorIndexNone)
        return background && element.Kind == TElementKind::Whitespace ? clWindow : editorBackground;
    if (index == ColorIndexDefault) {
        const TColor def = background ? element.DefaultBackground : element.DefaultForeground;
        return background && def == EditorBackgroundDefault ? editorBackground : def;
    }
    return ColorIndexToColor(index);
}

const std::vector<SettingItem> &ServiceItems()
{
    // Eleven items, the same count as DialogSettings::Service. Default is the value used when the
    // key lacks the entry.
    static const std::vector<SettingItem> items = {
        {"To open last document at starting of Quillet", "OpenLastFile", false},
        {"To create a backup copy of document at opening", "NeedBackup", false},
        {"To open \"QUIL_Loading.LOG\" file at starting of Quillet", "OpenLoadingLogAtStarting", false},
        {"To allow only 1 copy of Quillet at a time", "AllowOnlyOneCopy", true},
        {"To arrange Text Resource Manager window on the right", "TRMRightArrange", false},
        {"To remember width of columns for tabular documents", "RememberColWidth", true},
        {"To remember fixed columns and fixed rows for tabular documents", "RememberFixColsRows", true},
        {"All text documents to open as the table (CMD format)", "OpenTXTAsCMD", false},
        {"Automatically Autosize all columns when opening CMD table", "AutoAutosizeAllCollsForCMDTab", false},
        {"Automatically Autosize all columns when opening KAT table", "AutoAutosizeAllCollsForKATTab", false},
        {"Automatically Autosize all columns when opening KAO table", "AutoAutosizeAllCollsForKAOTab", false},
    };
    return items;
}

const std::vector<AssociationItem> &AssociationItems()
{
    // Five items, one per slot of DialogSettings::Associations. Extension and TypeName are the
    // names given to RegisterFileType and UnregisterFileType, and IconIndex goes to
    // RegisterFileType.
    static const std::vector<AssociationItem> items = {
        {"Associate with *.kas files", "AssotiateWith_KAS", ".KAS", "KAS Script", 1},
        {"Associate with *.txt files", "AssotiateWith_TXT", ".TXT", "Text document", 2},
        {"Associate with *.cmd files", "AssotiateWith_CMD", ".CMD", "CMD Document", 4},
        {"Associate with *.kao files", "AssotiateWith_KAO", ".KAO", "KAO Document", 5},
        {"Associate with *.kat files", "AssotiateWith_KAT", ".KAT", "KAT Document", 6},
    };
    return items;
}

// A stored width of 2 to 10 selects that item. Anything else, such as 0, 1 or 12, selects item 1.
int TabItemOfWidth(int width) { return width >= 2 && width <= 10 ? width : 1; }

void ReadCheckSettings(TRegistry &reg, DialogSettings &settings)
{
    // The loops take their bounds from the settings arrays and index the tables with the same i,
    // so the two must stay the same length. Associations always default to false, and service
    // items default to the table's Default.
    for (size_t i = 0; i < settings.Associations.size(); ++i)
        settings.Associations[i] = ReadBoolOr(reg, AssociationItems()[i].ValueName, false);
    for (size_t i = 0; i < settings.Service.size(); ++i)
        settings.Service[i] = ReadBoolOr(reg, ServiceItems()[i].ValueName, ServiceItems()[i].Default);
}

void WriteDialogSettings(TRegistry &reg, const DialogSettings &s)
{
    // All writes sit between BeginUpdate and EndUpdate.
    reg.BeginUpdate();
    for (size_t i = 0; i < s.Associations.size(); ++i) reg.WriteBool(AssociationItems()[i].ValueName, s.Associations[i]);
    for (size_t i = 0; i < s.Service.size(); ++i) reg.WriteBool(ServiceItems()[i].ValueName, s.Service[i]);
    // The editor settings are written between the check items and SCL_Delay.
    WriteEditorSettings(reg, s.Editor);
    reg.WriteInteger("SCL_Delay", s.SCL_Delay);
    reg.EndUpdate();
}

void ReadAdditionalSettings(TRegistry &reg, AdditionalSettings &settings)
{
    // The struct's current values act as fallbacks, so a missing entry keeps whatever the caller
    // put there. Warning1Text alone falls back to DefaultWarning1Text instead.
    settings.WritePoweredBy = ReadBoolOr(reg, "WritePoweredBy", settings.WritePoweredBy);
    settings.WriteWarning1 = ReadBoolOr(reg, "WriteWarning1", settings.WriteWarning1);
    settings.Warning1Text = ReadStringOr(reg, "Warning1Text", DefaultWarning1Text);
}

void WriteAdditionalSettings(TRegistry &reg, const AdditionalSettings &settings)
{
    reg.BeginUpdate();
    reg.WriteBool("WritePoweredBy", settings.WritePoweredBy);
    reg.WriteBool("WriteWarning1", settings.WriteWarning1);
    reg.WriteString("Warning1Text", settings.Warning1Text);
    reg.EndUpdate();
}

namespace {

// The open command of the text type names this program.
bool TextTypeOpensWith(const AnsiString &programPath)
{
    // A key object of its own, separate from any key the caller has open.
    TRegistry reg;
    reg.RootKey = HKEY_CLASSES_ROOT;
    // Opened without creating it. If the text type has no open command, the answer is no.
    if (!reg.OpenKey("\\Text document\\shell\\open\\command", false)) return false;
    // Reads the key's unnamed default value, which holds the command line.
    const AnsiString command = ReadStringOr(reg, "", "");
    // Plain substring match of the program path. An empty command counts as not naming it.
    return !command.empty() && command.find(programPath) != AnsiString::npos;
}

} // namespace

void ApplyAssociation(const AssociationItem &item, bool checked, const AnsiString &programPath)
{
    // A checked item is always registered, with programPath passed twice and TypeName passed
    // twice. An unchecked item other than ".TXT" is always removed. ".TXT" is removed only when
    // the open command contains programPath. The comparison is case-sensitive, against the
    // upper-case extension stored in the table.
    if (checked)
        RegisterFileType(item.Extension, item.TypeName, item.TypeName, programPath, item.IconIndex, programPath);
    else if (AnsiString(item.Extension) != ".TXT" || TextTypeOpensWith(programPath))
        UnregisterFileType(item.Extension, item.TypeName);
}

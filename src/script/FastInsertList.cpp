// Fast-insert lists: the list file into the first completion popup, and the text macros.
#include "script/FastInsertList.h"

#include "platform/SettingsFile.h"
#include "platform/TIniFile.h"
#include "shell/Main.h"
#include "synedit/SynCompletionProposal.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <exception>

// Only a Failed result from ReadWholeFile stops here, with error as that call left it; any other
// result goes on to the INI parse below, so the read serves just to tell an unreadable file apart.
std::vector<TFastInsertEntry> ReadFastInsertList(const AnsiString &path, AnsiString &error)
{
    // Cleared first so that a read that succeeds always leaves error empty for the caller.
    error.clear();
    AnsiString bytes;
    if (ReadWholeFile(path, bytes, error) == FileReadResult::Failed) return {};
    std::vector<TFastInsertEntry> entries;
    try {
        TIniFile ini(path);
        // The loop has no upper bound and stops at the first index where both halves read empty.
        // An entry with only a caption or only an item still counts, and a gap ends the list: keys
        // 0, 1 and 3 give just 0 and 1.
        for (int n = 0;; ++n) {
            const AnsiString key = IntToStr(n);
            TFastInsertEntry entry{ini.ReadString("Captions", key, ""), ini.ReadString("Items", key, "")};
            if (entry.Caption.empty() && entry.Item.empty()) break;
            entries.push_back(std::move(entry));
        }
    } catch (const std::exception &e) {
        // Any exception drops the entries already read, so the caller gets either the whole list
        // or none of it.
        error = e.what();
        entries.clear();
    }
    return entries;
}

// For callers that do not report a reason; a failed read just gives no entries.
std::vector<TFastInsertEntry> ReadFastInsertList(const AnsiString &path)
{
    AnsiString error;
    return ReadFastInsertList(path, error);
}

AnsiString FastInsertShortText(const AnsiString &item)
{
    // Example: a 13-character item is shown whole, while "abcdefghijklmn" (14) becomes
    // "abcdefghij...", so the shown text is never longer than 13 characters.
    return item.size() <= 13 ? item : item.substr(0, 10) + "...";
}

AnsiString FastInsertListTitle(const AnsiString &path)
{
    return "Fast insert list: \"" + PathInMessage(ExtractFileName(path)) + "\"";
}

namespace {

// A literal token searched for in the item text, paired with the function that produces its
// replacement.
struct TMacro
{
    const char *Token;
    // The replacement; false when the macro cannot be expanded (it then stays as typed).
    bool (*Expand)(const TTextMacroContext &context, AnsiString &text);
};

// One instance per fill character. The line is ";" followed by RightEdge - 1 fill characters, so
// it is RightEdge long: 80 gives ";" and 79 dashes. The check keeps a negative count from reaching
// the size_t conversion.
template <char Fill> bool Separator(const TTextMacroContext &context, AnsiString &text)
{
    if (context.RightEdge < 1) return false;
    text = ";" + AnsiString(size_t(context.RightEdge - 1), Fill);
    return true;
}

// Shared by the macros whose value cannot fail; it always reports success.
bool Fixed(AnsiString &text, const char *value)
{
    text = value;
    return true;
}

// The table order is both the expansion order and the order TextMacroTokens reports. A later macro
// also searches text that earlier replacements brought in, so a file name holding "[_EOL_]" would
// be expanded by that later entry.
const TMacro Macros[] = {
    {"[_LINE#_]", [](const TTextMacroContext &c, AnsiString &t) { return Fixed(t, IntToStr(c.CaretLine).c_str()); }},
    {FileNameMacro, [](const TTextMacroContext &c, AnsiString &t) { return Fixed(t, c.FileName.c_str()); }},
    {"[_QuVER_]", [](const TTextMacroContext &c, AnsiString &t) { return Fixed(t, c.ProgramVersion.c_str()); }},
    {"[_QALMAIL1_]", [](const TTextMacroContext &, AnsiString &t) { return Fixed(t, "Ilse Marrowick <ilse.marrowick@qal-extension.example>"); }},
    {"[_QALMAIL2_]", [](const TTextMacroContext &, AnsiString &t) { return Fixed(t, "The Qal Team <team@qal-extension.example>"); }},
    {"[_QALWWW1_]", [](const TTextMacroContext &, AnsiString &t) { return Fixed(t, "https://qal-extension.example/"); }},
    {"[_QALWWW2_]", [](const TTextMacroContext &, AnsiString &t) { return Fixed(t, "https://tarrowmere-guild.example/qal/"); }},
    {"[_QuAUTHOR_]", [](const TTextMacroContext &, AnsiString &t) { return Fixed(t, "Pellanor Quillet team <quillet@pellanor.example>"); }},
    {"[_SEPAR1_]", Separator<'-'>},
    {"[_SEPAR2_]", Separator<'*'>},
    {"[_SEPAR3_]", Separator<'/'>},
    {"[_SEPAR4_]", Separator<'='>},
    {"[_SEPAR5_]", Separator<'#'>},
    {"[_SEPAR6_]", Separator<'+'>},
    {"[_SEPAR7_]", Separator<':'>},
    {"[_EOL_]", [](const TTextMacroContext &, AnsiString &t) { return Fixed(t, "\r\n"); }},
    {"[_CURDATE_]", [](const TTextMacroContext &c, AnsiString &t) { return Fixed(t, c.Date.c_str()); }},
    {"[_CURTIME_]", [](const TTextMacroContext &c, AnsiString &t) { return Fixed(t, c.Time.c_str()); }},
};

// Every occurrence, left to right, each replaced where it stands; the search goes on after the
// replacement, so a replacement holding the token is not expanded again.
AnsiString ReplaceEvery(const AnsiString &text, const AnsiString &token, const AnsiString &replacement)
{
    AnsiString result;
    size_t from = 0;
    // The search runs over the original text from just past the last match, never over result, so
    // a replacement is not searched again. Example: "a[_EOL_]b" gives "a", then "\r\n", then the
    // tail "b".
    for (size_t at = text.find(token); at != AnsiString::npos; at = text.find(token, from)) {
        result.append(text, from, at - from);
        result += replacement;
        from = at + token.size();
    }
    // The tail after the last match, or the whole text when there was none.
    result.append(text, from, AnsiString::npos);
    return result;
}

} // namespace

const std::vector<AnsiString> &TextMacroTokens()
{
    // Built once on first use from Macros, so it keeps the table's order.
    static const std::vector<AnsiString> tokens = [] {
        std::vector<AnsiString> list;
        for (const TMacro &macro : Macros) list.push_back(macro.Token);
        return list;
    }();
    return tokens;
}

AnsiString ExpandTextMacros(const AnsiString &value, const TTextMacroContext &context)
{
    AnsiString text = value;
    for (const TMacro &macro : Macros) {
        // An absent token skips its Expand call entirely.
        if (text.find(macro.Token) == AnsiString::npos) continue;
        AnsiString replacement;
        // When Expand fails the token is left in the text as typed.
        if (macro.Expand(context, replacement)) text = ReplaceEvery(text, macro.Token, replacement);
    }
    return text;
}

AnsiString SystemShortDate() { return FromQ(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)); }

AnsiString SystemLongTime() { return FromQ(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat)); }

// ClearList runs first, so a list that cannot be read leaves the popup empty but still titled.
// InsertList gets the full item and ItemList the display text "short<TAB>caption"; both are filled
// in the same step, so their indexes match. The returned error text is empty on success.
AnsiString LoadFastInsertList(TMainForm *mainForm, const AnsiString &path)
{
    TSynCompletionProposal *popup = mainForm->SynCompletionProposal1;
    popup->ClearList();
    AnsiString error;
    for (const TFastInsertEntry &entry : ReadFastInsertList(path, error)) {
        popup->InsertList.Add(entry.Item);
        popup->ItemList.Add(FastInsertShortText(entry.Item) + "\t" + entry.Caption);
    }
    popup->ResetAssignedList();
    popup->Title = FastInsertListTitle(path);
    return error;
}

/*
 * Converts one script. RefreshScriptTags edits the line list in place (ConvertAutoTagsInPlace,
 * then the powered-by and date tags). BuildConvertedText either returns those lines or compacts
 * them to the anchor word, the kept tags and the operators. FinishConvertedText then normalises
 * blanks and line ends. ConvertScriptBytes runs these three steps in that order on bytes in
 * memory, and ConvertScriptFile runs the same order between a file read and an atomic write,
 * calling stageDone after each stage. Tags are refreshed first because CompactScript reads the tag
 * values from the refreshed lines.
 */
#include "script/ScriptConverter.h"

#include "common/CommandTexts.h"
#include "platform/Files.h"
#include "shell/HeaderTags.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <algorithm>

namespace {

// The tags a compacted script keeps, in the order they are written ("QUIL_AdditionalFiles" is not kept).
constexpr const char *KeptTags[] = {
    "QUIL_PoweredBy",        "QUIL_ScriptName",           "QUIL_ScriptAuthor",        "QUIL_ScriptVersion",
    "QUIL_ScriptDate",       "QUIL_ScriptKASVersion",     "QUIL_ScriptLanguage",      "QUIL_ScriptUsedMacroNames",
    "QUIL_ScriptUsedFunctions", "QUIL_ScriptUsedVariables", "QUIL_ScriptUsedTimers",  "QUIL_ScriptUsedFlags",
};

// Gives the index of the first line that contains the anchor word anywhere, or -1 when none does;
// the caller inserts at the result plus one, so -1 puts the new line at the top.
int AnchorLine(const TStringList &lines)
{
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i].find(HeaderTagAnchorWord) != AnsiString::npos) return i;
    return -1;
}

// Appends the operators of the body to out.
void AppendOperators(std::string_view body, bool oneOperatorPerLine, AnsiString &out)
{
    size_t pos = 0;
    while (pos < body.size()) {
        const size_t bang = body.find('!', pos);
        if (bang == std::string_view::npos) break;
        // A '!' that OpensCommand rejects is stepped over one character at a time, so any text
        // between operators is dropped.
        if (!OpensCommand(body, bang)) {
            pos = bang + 1;
            continue;
        }
        // A ";" in a text between carets is part of the text. An operator without a closing ";"
        // (or with a text that never closes) is the last one: it takes the rest of the body.
        const size_t end = CommandEndPos(body, bang);
        // A newline goes before an operator unless out already ends with one, e.g. after the kept
        // tags; without oneOperatorPerLine the operators run together.
        if (oneOperatorPerLine && !out.empty() && out.back() != '\n') out += '\n';
        out.append(body.substr(bang, end - bang));
        // The next search starts where this operator ended, so a '!' inside an operator is never
        // taken as the start of a new one.
        pos = end;
    }
}

} // namespace

void RefreshScriptTags(TStringList &lines, const ConvertOptions &options)
{
    AnsiString text = lines.Text();
    // The lines are rebuilt only when the conversion reports a change, so an untouched script
    // keeps its line list as read.
    if (ConvertAutoTagsInPlace(text)) lines.SetText(text);

    if (options.WritePoweredBy) {
        // When Values gives empty text, a bare tag line is inserted below the anchor line first;
        // an empty list gets no such line.
        if (lines.Values(PoweredByTag).empty() && lines.Count() > 0)
            lines.Insert(AnchorLine(lines) + 1, AnsiString(PoweredByTag) + "=");
        lines.SetValue(PoweredByTag, options.PoweredByValue);
    }
    // The date is replaced only where the tag already has a value, so a script without one gains
    // no date tag.
    if (!lines.Values(ScriptDateTag).empty()) lines.SetValue(ScriptDateTag, options.DateValue);
}

AnsiString CompactScript(const TStringList &lines, bool deleteTags, bool oneOperatorPerLine)
{
    const AnsiString text = lines.Text();
    const size_t anchor = text.find(HeaderTagAnchorWord);
    if (anchor == AnsiString::npos) return "";
    AnsiString out = HeaderTagAnchorWord;
    if (!deleteTags) {
        for (const char *tag : KeptTags) {
            const AnsiString value = lines.Values(tag);
            if (!value.empty()) out += "\n" + AnsiString(tag) + "=" + value;
        }
        // The anchor word is 4 characters long, the same length skipped when the body is cut
        // below, so a larger size means at least one tag line was added; the tag block then ends
        // with a newline.
        if (out.size() > 4) out += '\n';
    }
    // The body starts right after the first anchor word, so anything before it is dropped.
    const std::string_view body = std::string_view(text).substr(anchor + 4);
    AppendOperators(body, oneOperatorPerLine, out);
    return out;
}

AnsiString BuildConvertedText(const TStringList &lines, const ConvertOptions &options)
{
    if (!options.Optimize) return lines.Text();
    return CompactScript(lines, options.DeleteTags, options.OneOperatorPerLine);
}

AnsiString FinishConvertedText(const AnsiString &text)
{
    AnsiString r;
    r.reserve(text.size() + 2);
    // CRs are removed and TABs become blanks. Then trailing bytes up to 32 are cut, and LF then CR
    // is appended, e.g. "a\r\nb \t\r\n" gives "a\nb\n\r".
    for (const char c : text) {
        if (c == '\r') continue;
        r += c == '\t' ? ' ' : c;
    }
    while (!r.empty() && (unsigned char)r.back() <= 32) r.pop_back();
    r += "\n\r";
    return r;
}

AnsiString ConvertScriptBytes(const AnsiString &bytes, const ConvertOptions &options)
{
    TStringList lines;
    lines.SetText(bytes);
    RefreshScriptTags(lines, options);
    return FinishConvertedText(BuildConvertedText(lines, options));
}

ConvertFileResult ConvertScriptFile(const AnsiString &source, const AnsiString &target, const ConvertOptions &options,
                                    const std::function<void()> &stageDone)
{
    const auto stage = [&stageDone] {
        if (stageDone) stageDone();
    };
    ConvertFileResult result;
    // A missing source returns before stageDone ever runs, and so does a failed read.
    if (!QFile::exists(ToQPath(source))) {
        result.Status = ConvertFileResult::SourceMissing;
        return result;
    }
    AnsiString bytes;
    if (!ReadFileBytes(source, bytes, result.ErrorText)) {
        result.Status = ConvertFileResult::ReadFailed;
        return result;
    }
    stage();

    TStringList lines;
    lines.SetText(bytes);
    RefreshScriptTags(lines, options);
    stage();
    const AnsiString built = BuildConvertedText(lines, options);
    stage();
    const AnsiString out = FinishConvertedText(built);
    // Expected is set before the write, so it is reported even when the write fails.
    result.Expected = (long long)out.size();
    stage();

    const FileWriteResult written = WriteFileAtomically(target, out);
    stage();
    // ErrorText comes from the write whatever its outcome.
    result.ErrorText = written.ErrorText;
    if (!written.Opened) {
        result.Status = ConvertFileResult::OpenFailed;
        return result;
    }
    if (!written.Ok()) {
        result.Status = ConvertFileResult::WriteFailed;
        return result;   // the target keeps its old bytes
    }
    // Written is set only here, so both failure paths leave it at 0.
    result.Written = written.Written;
    stage();
    return result;
}

// The text follows the system locale, so the same day can be written differently on other
// machines.
AnsiString ShortDateText() { return FromQ(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)); }

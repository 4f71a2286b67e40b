#include "platform/Text.h"

AnsiString AnsiUpperCase(const AnsiString &s)
{
    AnsiString r(s);
    for (char &c : r) c = char(AnsiUpperChar((unsigned char)c));
    return r;
}

AnsiString AnsiLowerCase(const AnsiString &s)
{
    AnsiString r(s);
    for (char &c : r) c = char(AnsiLowerChar((unsigned char)c));
    return r;
}

int AnsiCompareText(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = AnsiUpperChar((unsigned char)a[i]);
        const int cb = AnsiUpperChar((unsigned char)b[i]);
        if (ca != cb) return ca - cb;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(const AnsiString &a, const AnsiString &b)
{
    return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

AnsiString TrimLeft(const AnsiString &s)
{
    size_t i = 0;
    while (i < s.size() && (unsigned char)s[i] <= ' ') ++i;
    return s.substr(i);
}

AnsiString TrimRight(const AnsiString &s)
{
    size_t n = s.size();
    while (n > 0 && (unsigned char)s[n - 1] <= ' ') --n;
    return s.substr(0, n);
}

AnsiString Trim(const AnsiString &s) { return TrimLeft(TrimRight(s)); }

AnsiString IntToStr(long long n) { return std::to_string(n); }

AnsiString ExtractFileName(const AnsiString &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

AnsiString ExtractFilePath(const AnsiString &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == AnsiString::npos ? AnsiString() : path.substr(0, slash + 1);
}

AnsiString ExtractFileExt(const AnsiString &path)
{
    const AnsiString name = ExtractFileName(path);
    const size_t dot = name.find_last_of('.');
    return dot == AnsiString::npos ? AnsiString() : name.substr(dot);
}

#include <QFile>
#include <QStringList>

QString ToQPath(const AnsiString &path)
{
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

AnsiString FromQPath(const QString &path)
{
    const QByteArray b = QFile::encodeName(path);
    return AnsiString(b.constData(), size_t(b.size()));
}

AnsiString PathInMessage(const AnsiString &path) { return FromQ(ToQPath(path)); }

namespace {

// Below U+0300 no character combines with the one before it.
constexpr char16_t FirstCombining = 0x300;

char32_t CodePointAt(const QString &s, qsizetype i)
{
    const char16_t c = s[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
        return QChar::surrogateToUcs4(c, s[i + 1].unicode());
    return c;
}

qsizetype CodePointLength(char32_t c) { return QChar::requiresSurrogates(c) ? 2 : 1; }

// The end of the character that starts at i, as the user sees it: one code point and the marks
// that combine with it.
qsizetype CharacterEnd(const QString &s, qsizetype i)
{
    qsizetype j = i + CodePointLength(CodePointAt(s, i));
    while (j < s.size() && s[j].unicode() >= FirstCombining) {
        const char32_t c = CodePointAt(s, j);
        if (QChar::combiningClass(c) == 0) break;
        j += CodePointLength(c);
    }
    return j;
}

bool IsLatin1(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x100) return false;
    return true;
}

// Characters that show nothing of themselves, or that would turn the message's text around.
bool ShowsNothing(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

bool IsMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

QString CodePointText(char32_t c) { return QString::asprintf("U+%04X", unsigned(c)); }

void DescribeRefused(TCheckedText &result, const QString &composed)
{
    QStringList codes;
    bool shows = true;
    for (qsizetype k = 0; k < composed.size(); k += CodePointLength(CodePointAt(composed, k))) {
        const char32_t c = CodePointAt(composed, k);
        codes << CodePointText(c);
        if (c >= 0x100 && result.Refused == 0) result.Refused = c;
        if (ShowsNothing(c)) shows = false;
    }
    result.RefusedCodes = codes.join(' ');
    if (!shows) return;
    // A mark with nothing to sit on is shown on a dotted circle, as character tables show it.
    result.RefusedShown = IsMark(CodePointAt(composed, 0)) ? QChar(0x25CC) + composed : composed;
}

} // namespace

namespace {

bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The end of the run of characters from i on that the code holds as they are: up to the first
// one beyond it, less the character before that, which may take it as a mark.
qsizetype PlainRunEnd(const QString &s, qsizetype i)
{
    const QChar *data = s.constData();
    qsizetype j = i;
    while (j < s.size() && data[j].unicode() < 0x100) ++j;
    if (j < s.size() && j > i && !IsControl(data[j - 1].unicode()) && data[j].unicode() >= FirstCombining) --j;
    return j;
}

void AppendLatin1(AnsiString &text, const QString &s, qsizetype from, qsizetype to)
{
    const size_t at = text.size();
    text.resize(at + size_t(to - from));
    const QChar *data = s.constData();
    for (qsizetype k = from; k < to; ++k) text[at + size_t(k - from)] = char(data[k].unicode());
}

// Where the character at "at" stands as the user sees it: its line (CR LF, LF and CR each end
// one) and its place among the characters of that line, a letter with its marks counting once.
void PlaceRefused(TCheckedText &result, const QString &s)
{
    const QChar *data = s.constData();
    qsizetype line = 1, lineStart = 0;
    for (qsizetype k = 0; k < result.RefusedAt; ++k) {
        const char16_t c = data[k].unicode();
        if (c != '\r' && c != '\n') continue;
        if (c == '\r' && k + 1 < s.size() && data[k + 1].unicode() == '\n') ++k;
        ++line;
        lineStart = k + 1;
    }
    qsizetype number = 1;
    for (qsizetype k = lineStart; k < result.RefusedAt; ++k) {
        const char16_t c = data[k].unicode();
        if (QChar::isLowSurrogate(c)) continue;
        const bool mark = c >= FirstCombining && k > lineStart && !IsControl(data[k - 1].unicode()) &&
                          QChar::combiningClass(CodePointAt(s, k)) != 0;
        if (!mark) ++number;
    }
    result.RefusedLine = line;
    result.RefusedNumber = number;
    result.MultiLine = s.contains('\r') || s.contains('\n');
}

} // namespace

TCheckedText CheckedFromQ(const QString &s)
{
    TCheckedText result;
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype plainEnd = PlainRunEnd(s, i);
        if (result.Ok()) AppendLatin1(result.Text, s, i, plainEnd);
        i = plainEnd;
        if (i == s.size()) break;
        // One character as the user sees it: a code point and the marks that combine with it.
        const qsizetype end = CharacterEnd(s, i);
        const QString composed = s.mid(i, end - i).normalized(QString::NormalizationForm_C);
        if (IsLatin1(composed)) {
            if (result.Ok()) result.Text += FromQ(composed);
        } else if (result.Ok()) {
            result.RefusedAt = i;
            result.RefusedLength = end - i;
            DescribeRefused(result, composed);
            PlaceRefused(result, s);
            AnsiString().swap(result.Text);
        } else {
            ++result.OtherRefused;
        }
        i = end;
    }
    return result;
}

namespace {

AnsiString Utf8(const QString &s)
{
    const QByteArray b = s.toUtf8();
    return AnsiString(b.constData(), size_t(b.size()));
}

AnsiString RefusedIn(const TCheckedText &checked, const QString &textName)
{
    const AnsiString character = checked.RefusedShown.isEmpty()
                                     ? Utf8(checked.RefusedCodes)
                                     : "\"" + Utf8(checked.RefusedShown) + "\" (" + Utf8(checked.RefusedCodes) + ")";
    const AnsiString place = "character " + IntToStr(checked.RefusedNumber) +
                             (checked.MultiLine ? " of line " + IntToStr(checked.RefusedLine) : AnsiString()) + " of ";
    AnsiString text = "The character " + character + ", " + place + Utf8(textName) +
                      ", cannot be used: this text is kept in the 8-bit code of the documents, which holds only "
                      "the characters U+0000 to U+00FF (ISO 8859-1).";
    if (checked.OtherRefused == 1) text += " The text holds 1 more character that cannot be used.";
    if (checked.OtherRefused > 1)
        text += " The text holds " + IntToStr(checked.OtherRefused) + " more characters that cannot be used.";
    return text;
}

} // namespace

AnsiString RefusedCharacterText(const TCheckedText &checked, const AnsiString &fieldName)
{
    return RefusedIn(checked, "\"" + ToQ(fieldName) + "\"");
}

AnsiString RefusedInputText(const TCheckedText &checked, const AnsiString &source)
{
    return RefusedIn(checked, ToQ(source));
}

TCheckedText CheckedFromPath(const AnsiString &path) { return CheckedFromQ(ToQPath(path)); }

AnsiString RefusedPathText(const TCheckedText &checked, const AnsiString &path)
{
    // The message shows the name with every character it has, the refused one too.
    return RefusedIn(checked, "the file name \"" + ToQPath(path) + "\"");
}

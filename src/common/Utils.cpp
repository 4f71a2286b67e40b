/*
 * Small shared helpers: text splitting and checks, number-range expansion and sorting, file-type
 * registration in the registry, an append-only start-up log, backup copies and date text. Each
 * function stands alone. The one shared state is the set of log files already given up, which
 * AppendToLogFile reads and fills so each failing log is reported once.
 */
#include "common/Utils.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/SystemInfo.h"
#include "platform/TRegistry.h"
#include "platform/VersionInfo.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <set>
#include <unistd.h>
#include <unordered_map>

// Adds the items between separators to the list. For "a;;b" only "a" is added, since the empty
// item stops the split, and a trailing separator as in "a;" adds nothing more.
void SplitToStrings(const AnsiString &text, char separator, TStringList &list)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(separator, pos);
        if (end == AnsiString::npos) end = text.size();
        if (end == pos) break;   // an empty item ends the split
        list.Add(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

AnsiString GetFileVersionText(const AnsiString &fileName) { return FileVersionText(fileName); }

// True only for a non-empty run of digits. A minus is accepted only at index 0, and only when
// allowMinus is set.
bool IsNumber(const AnsiString &text, bool allowMinus)
{
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') continue;
        if (i == 0 && allowMinus && text[i] == '-') continue;
        return false;
    }
    return true;
}

// Writes a file association under HKEY_CLASSES_ROOT. The extension key names the type, and the
// type key holds the description, the icon as "file,index" and the open command with the file as
// "%1".
void RegisterFileType(const AnsiString &extension, const AnsiString &typeName, const AnsiString &description,
                      const AnsiString &iconFile, int iconIndex, const AnsiString &programPath)
{
    TRegistry reg;
    reg.RootKey = HKEY_CLASSES_ROOT;
    const AnsiString extKey = "\\" + extension;
    const AnsiString typeKey = "\\" + typeName;

    // Each key is deleted before it is written, so no values or subkeys from an earlier
    // registration stay behind.
    reg.DeleteKey(extKey);
    reg.OpenKey(extKey, true);
    reg.WriteString("", typeName);
    reg.CloseKey();

    reg.DeleteKey(typeKey);
    reg.OpenKey(typeKey, true);
    reg.WriteString("", description);
    reg.OpenKey("DefaultIcon", true);
    reg.WriteString("", iconFile + "," + IntToText(iconIndex));
    reg.CloseKey();

    // The type key is opened again so the command key is made under it rather than under
    // DefaultIcon.
    reg.OpenKey(typeKey, true);
    reg.OpenKey("shell\\Open\\command", true);
    reg.WriteString("", "\"" + programPath + "\" \"%1\"");
    reg.CloseKey();
}

// Deletes only the keys that exist, so unregistering twice does nothing the second time.
void UnregisterFileType(const AnsiString &extension, const AnsiString &typeName)
{
    TRegistry reg;
    reg.RootKey = HKEY_CLASSES_ROOT;
    for (const AnsiString &key : {"\\" + extension, "\\" + typeName})
        if (reg.KeyExists(key)) reg.DeleteKey(key);
}

bool PathExists(const AnsiString &path)
{
    // An empty path counts as missing without asking the file system.
    return !path.empty() && QFileInfo::exists(ToQPath(path));
}

namespace {

// The lines written at the top of a new log: the current time, the system version line and the
// program's version.
AnsiString LogHeader()
{
    const AnsiString now = FromQ(QDateTime::currentDateTime().toString("dd.MM.yyyy HH:mm:ss"));
    const AnsiString program = FromQPath(QCoreApplication::applicationFilePath());
    return now + "\r\n" + SystemVersionLine() + "\r\n" + "Quillet v. " + GetFileVersionText(program) + "\r\n";
}

// Said after the reason when a log is given up: nothing else stops, and the user need not wait.
const char *const LogGivenUpText = "\r\nOnly the start-up log is not written: Quillet goes on without it.";

// Log files that could not be written. The user is told once, with the reason; the later lines
// are left out, since a message per line would say the same again (the start-up writes dozens).
std::set<AnsiString> &LogsGivenUp()
{
    static std::set<AnsiString> names;
    return names;
}

} // namespace

// Appends one entry to the log. Entries are joined by CRLF, so the last one has no line break
// after it.
void AppendToLogFile(const AnsiString &text, const AnsiString &fileName)
{
    // A log already given up is skipped without a word, so a failing file brings at most one
    // message.
    if (LogsGivenUp().count(fileName)) return;
    // O_APPEND puts every write at the end of the file. A file made here can be read and written
    // only by its owner.
    const int fd = ::open(fileName.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        const AnsiString reason = std::strerror(errno);
        LogsGivenUp().insert(fileName);
        MessageBox(nullptr, WithReason("Error at opening file \"" + PathInMessage(fileName) + "\"", reason) + LogGivenUpText,
                   "Error!", MB_OK | MB_ICONERROR);
        return;
    }
    struct stat st {};
    // The header is written only when the file is empty, whether it was just made or already
    // existed empty.
    const bool empty = ::fstat(fd, &st) == 0 && st.st_size == 0;
    const AnsiString piece = (empty ? LogHeader() : AnsiString("\r\n")) + text;
    ssize_t written = 0;
    // A write cut short by a signal is tried again. Any other error ends the loop.
    do {
        written = ::write(fd, piece.data(), piece.size());
    } while (written < 0 && errno == EINTR);
    const AnsiString reason = written < 0 ? AnsiString(std::strerror(errno)) : AnsiString();
    // A failed write counts as 0 bytes, so the message shows the size and 0, as in "(120/0)".
    if (written < 0) written = 0;
    ::close(fd);
    // A short write also gives the log up, and the message shows both counts, for example
    // "(120/64)".
    if (size_t(written) < piece.size()) {
        LogsGivenUp().insert(fileName);
        MessageBox(nullptr,
                   WithReason("Error writing to the file (" + IntToText(int(piece.size())) + "/" +
                                  IntToText(int(written)) + ") \"" + PathInMessage(fileName) + "\".",
                              reason) +
                       LogGivenUpText,
                   "Warning!", MB_OK | MB_ICONWARNING);
    }
}

AnsiString IntToText(int n) { return std::to_string(n); }

// Drops every CR and turns every LF into c, so "a\r\nb" with ' ' becomes "a b". A lone CR just
// vanishes.
AnsiString ReplaceLineBreaks(const AnsiString &text, char c)
{
    AnsiString r;
    r.reserve(text.size());
    for (const char ch : text) {
        if (ch == '\r') continue;
        r += ch == '\n' ? c : ch;
    }
    return r;
}

// Adds each item of a once for every equal item in b. With a = {x, y, x} and b = {x, x}, the
// output gets x four times and y never. Items are compared exactly.
void AddCommonItems(const TStringList &a, const TStringList &b, TStringList &output)
{
    // Counting b's items once keeps the work linear; the order of the adds stays that of a.
    std::unordered_map<AnsiString, int> inB;
    for (const AnsiString &y : b) ++inB[y];
    for (const AnsiString &x : a) {
        const auto it = inB.find(x);
        if (it == inB.end()) continue;
        for (int i = 0; i < it->second; ++i) output.Add(x);
    }
}

namespace {

// The class library's text-to-integer conversion for a text of digits.
int DigitsToInt(const AnsiString &digits)
{
    long long value = 0;
    for (const char c : digits) {
        // The check after each digit throws as soon as the value passes INT_MAX. The long long
        // therefore never overflows, and callers pass digits only.
        value = value * 10 + (c - '0');
        if (value > INT_MAX) throw EConvertError("'" + digits + "' is not a valid integer value");
    }
    return int(value);
}

} // namespace

// Expands "prefix first-last" into each number with the prefix. With prefix length 2, "ab12-15"
// becomes "ab12;ab13;ab14;ab15". Any text that does not fit is returned unchanged. A number above
// INT_MAX throws EConvertError.
AnsiString ExpandNumberRange(const AnsiString &text, int prefixLength)
{
    // A negative prefix length counts as no prefix.
    const size_t p = size_t(std::max(prefixLength, 0));
    const size_t dash = text.find('-');
    // At least one character between the prefix and the dash, and one after it.
    if (dash == AnsiString::npos || dash <= p || dash + 1 >= text.size()) return text;
    const AnsiString first = text.substr(p, dash - p);
    const AnsiString second = text.substr(dash + 1);
    if (!IsNumber(first, false) || !IsNumber(second, false)) return text;
    const int a = DigitsToInt(first);
    const int b = DigitsToInt(second);
    // The bounds may come in either order, so "5-2" gives 2;3;4;5.
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    // A range with more than MaxRangeMembers members is returned as it was. The count is taken in
    // long long so the sum cannot overflow.
    if ((long long)high - low + 1 > MaxRangeMembers) return text;

    const AnsiString prefix = text.substr(0, p);
    AnsiString r;
    // Each member takes at most the prefix, ten digits and a ';'.
    r.reserve(size_t(high - low + 1) * (prefix.size() + 11));
    // n is long long, so ++n past a high of INT_MAX does not overflow.
    for (long long n = low; n <= high; ++n) {
        if (n > low) r += ';';
        r += prefix;
        r += std::to_string(n);
    }
    return r;
}

AnsiString SortSemicolonList(const AnsiString &text)
{
    // The result of adding the items one by one to a sorted list that ignores repeats, without the
    // insertions into the middle of the list that make a large range's members cost quadratic time:
    // a stable sort keeps equal items in their order, so the first of them is the one kept.
    TStringList items;
    SplitToStrings(text, ';', items);
    items.Sort();
    AnsiString r;
    r.reserve(text.size());
    const AnsiString *last = nullptr;
    for (const AnsiString &item : items) {
        // Repeats are found with AnsiCompareText, which ignores case. The pointer stays valid
        // because items is not changed in the loop.
        if (last && AnsiCompareText(*last, item) == 0) continue;
        if (last) r += ';';
        r += item;
        last = &item;
    }
    return r;
}

// "007" becomes "7", while "000" and the empty text both become "0".
AnsiString StripLeadingZeros(const AnsiString &text)
{
    const size_t first = text.find_first_not_of('0');
    return first == AnsiString::npos ? AnsiString("0") : text.substr(first);
}

// Copies the file to the first free "<stem>_COPY<n><ext>" name. A missing source counts as
// success, since there is nothing to back up.
bool MakeBackupCopy(const AnsiString &fileName, AnsiString *reason)
{
    const QString source = ToQPath(fileName);
    if (!QFileInfo(source).isFile()) return true;
    // The last four characters are dropped, so "x.kas" gives "x" and the copy is "x_COPY0.kas".
    // Names of four characters or fewer give an empty stem.
    const AnsiString stem = fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : AnsiString();
    const AnsiString extension = ExtractFileExt(fileName);
    QString target;
    for (long long n = 0;; ++n) {
        target = ToQPath(stem + "_COPY" + std::to_string(n) + extension);
        const QFileInfo info(target);
        // A name held by a symbolic link counts as taken even when the link points nowhere.
        if (!info.exists() && !info.isSymLink()) break;
    }
    QFile file(source);
    if (file.copy(target)) return true;   // refuses an existing target
    // The reason is filled only when the caller asked for it.
    if (reason) *reason = FromQ(file.errorString());
    return false;
}

// Writes day 5 of month 3 as "5.3(March)." and then the year padded to four digits. An invalid
// date gives empty text.
AnsiString DateText(const QDate &date)
{
    static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    if (!date.isValid()) return "";
    char year[16];
    std::snprintf(year, sizeof year, "%04d", date.year());
    return IntToText(date.day()) + "." + IntToText(date.month()) + "(" + months[date.month() - 1] + ")." + year;
}

AnsiString TodayText() { return DateText(QDate::currentDate()); }

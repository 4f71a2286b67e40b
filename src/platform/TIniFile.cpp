/*
 * Keeps a settings file of sections and "ident=value" lines as a list of lines, and reads the file
 * again whenever its FileStamp differs from the one taken at the last read. Every edit is a change
 * function applied to the latest content. Outside BeginUpdate/EndUpdate the change is committed at
 * once. Inside an update it is applied to the document in memory and queued in Pending; the queue
 * is replayed after any reload and committed as a whole by the outermost EndUpdate or by the
 * destructor. A commit takes the settings lock, reads the file again, applies the changes, and
 * writes the file atomically only when some change altered a line.
 */
#include "platform/TIniFile.h"

#include "platform/Files.h"
#include "platform/SettingsFile.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// True for a CR or LF anywhere; CheckName uses it to refuse names that would split a line.
bool HasLineBreak(const AnsiString &s) { return s.find_first_of("\r\n") != AnsiString::npos; }

// The lines of the file; a section runs from its "[Name]" line to the next one.
class IniDocument
{
public:
    // Lines end in CR LF, LF or a lone CR.
    void SetText(const AnsiString &text)
    {
        Lines.clear();
        size_t pos = 0;
        // A line break at the very end adds no empty last line: "a\r\nb\r\n" gives two lines,
        // while "a\n\nb" gives three with a blank middle one.
        while (pos < text.size()) {
            const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
            Lines.push_back(text.substr(pos, end - pos));
            // At a CR followed by LF both bytes are skipped. When end equals size the compare sees
            // an empty tail, so pos moves past the end and the loop stops.
            pos = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
    }

    // Every line, the last one included, ends in CR LF whatever breaks the file was read with, so
    // the first write of a file with LF breaks changes every line end. An empty document gives an
    // empty text.
    AnsiString Text() const
    {
        AnsiString out;
        for (const AnsiString &line : Lines)
            out += line + "\r\n";
        return out;
    }

    // The line of the ident in the first section of that name.
    bool FindLine(const AnsiString &section, const AnsiString &ident, size_t &line) const
    {
        size_t begin, end;
        if (!FindSection(section, 0, begin, end))
            return false;
        // A later section of the same name is never searched, and FindIdent returns end when the
        // ident is absent.
        line = FindIdent(begin, end, ident);
        return line != end;
    }

    bool Find(const AnsiString &section, const AnsiString &ident, AnsiString &value) const
    {
        size_t line;
        if (!FindLine(section, ident, line))
            return false;
        // The value is everything after the first "=", with blanks trimmed, so "Key = a=b " reads
        // as "a=b".
        value = TrimBlanks(Lines[line].substr(Lines[line].find('=') + 1));
        return true;
    }

    bool Write(const AnsiString &section, const AnsiString &ident, const AnsiString &value)
    {
        size_t begin, end;
        // A missing section is appended at the end of the file, holding just this one line.
        if (!FindSection(section, 0, begin, end)) {
            Lines.push_back("[" + section + "]");
            Lines.push_back(ident + "=" + value);
            return true;
        }
        const size_t line = FindIdent(begin, end, ident);
        if (line < end) {
            // The ident keeps the spelling it has in the file.
            const AnsiString &old = Lines[line];
            // The line is rebuilt with no blanks around "=": "Key = 1" written with "1" becomes
            // "Key=1", and that counts as a change.
            const AnsiString updated = TrimBlanks(old.substr(0, old.find('='))) + "=" + value;
            // Returning false for an unchanged line lets WriteUnderLock skip the write when no
            // change altered anything.
            if (updated == old)
                return false;
            Lines[line] = updated;
            return true;
        }
        // After the section's last line that is not blank, so blank separators stay in place.
        size_t at = end;
        // Example: if a section holds "a=1", "", "" before the next header, at moves back to just
        // after "a=1" and the new line goes there.
        while (at > begin && TrimBlanks(Lines[at - 1]).empty())
            --at;
        Lines.insert(Lines.begin() + std::ptrdiff_t(at), ident + "=" + value);
        return true;
    }

    bool Erase(const AnsiString &section)
    {
        bool erased = false;
        size_t begin, end;
        while (FindSection(section, 0, begin, end)) {
            Lines.erase(Lines.begin() + std::ptrdiff_t(begin - 1), Lines.begin() + std::ptrdiff_t(end));
            erased = true;
        }
        return erased;
    }

    bool Delete(const AnsiString &section, const AnsiString &ident)
    {
        size_t line;
        // Only the first matching line of the first section of that name is removed.
        if (!FindLine(section, ident, line))
            return false;
        Lines.erase(Lines.begin() + std::ptrdiff_t(line));
        return true;
    }

    void SectionNames(TStringList &names) const
    {
        names.Clear();
        AnsiString name;
        // Names come in order of first appearance, and a name repeated in any letter case is
        // listed once.
        for (const AnsiString &line : Lines)
            if (SectionName(line, name) && !Contains(names, name))
                names.Add(name);
    }

    bool HasSection(const AnsiString &section) const
    {
        size_t begin, end;
        return FindSection(section, 0, begin, end);
    }

    void Idents(const AnsiString &section, TStringList &idents) const
    {
        idents.Clear();
        size_t begin, end;
        // Only the first section of that name is listed; an ident repeated in any letter case
        // appears once.
        if (!FindSection(section, 0, begin, end))
            return;
        AnsiString ident;
        for (size_t i = begin; i < end; ++i)
            if (IdentOf(Lines[i], ident) && !Contains(idents, ident))
                idents.Add(ident);
    }

private:
    static bool Contains(const TStringList &list, const AnsiString &s)
    {
        return std::any_of(list.begin(), list.end(), [&](const AnsiString &item) { return SameText(item, s); });
    }

    static bool SectionName(const AnsiString &line, AnsiString &name)
    {
        // A trimmed line that starts with "[" and has a "]" anywhere is a header. The name is the
        // trimmed text up to the first "]" and anything after it is ignored, so "[ Main ] ;x"
        // names "Main".
        const AnsiString t = TrimBlanks(line);
        const size_t close = t.find(']');
        if (t.empty() || t[0] != '[' || close == AnsiString::npos)
            return false;
        name = TrimBlanks(t.substr(1, close - 1));
        return true;
    }

    // Comment lines (";") and lines without "=" hold no ident.
    static bool IdentOf(const AnsiString &line, AnsiString &ident)
    {
        const size_t eq = line.find('=');
        if (eq == AnsiString::npos)
            return false;
        ident = TrimBlanks(line.substr(0, eq));
        // A line such as " = 5" has an empty ident and is skipped as well.
        return !ident.empty() && ident[0] != ';';
    }

    // The lines of the first section of that name from line "from": [begin, end).
    bool FindSection(const AnsiString &section, size_t from, size_t &begin, size_t &end) const
    {
        AnsiString name;
        for (size_t i = from; i < Lines.size(); ++i) {
            if (!SectionName(Lines[i], name) || !SameText(name, section))
                continue;
            begin = i + 1;
            // The section ends at the next header line of any name or at the end of the file; the
            // empty loop body only advances end.
            for (end = begin; end < Lines.size() && !SectionName(Lines[end], name); ++end) {
            }
            return true;
        }
        return false;
    }

    size_t FindIdent(size_t begin, size_t end, const AnsiString &ident) const
    {
        AnsiString name;
        for (size_t i = begin; i < end; ++i)
            if (IdentOf(Lines[i], name) && SameText(name, ident))
                return i;
        // end doubles as the not-found result, and callers compare against it.
        return end;
    }

    std::vector<AnsiString> Lines;
};

using IniChange = std::function<bool(IniDocument &)>;

} // namespace

struct TIniFile::State
{
    explicit State(const AnsiString &path) : Path(path) {}

    AnsiString Path;
    IniDocument Doc;
    FileStamp Stamp;
    bool Loaded = false;
    int UpdateDepth = 0;
    std::vector<IniChange> Pending;   // gathered since BeginUpdate, not yet on disk
    AnsiString ReadError;             // why the last load could not read the file

    // False, with ReadError, when the file exists but cannot be read.
    bool Load()
    {
        // The stamp is taken before the read. A change made during the read then leaves an older
        // stamp, so the next Current reloads instead of keeping stale lines under a fresh stamp.
        Stamp = StampOfFile(Path);
        Loaded = true;
        AnsiString bytes;
        ReadError.clear();
        const FileReadResult read = ReadWholeFile(Path, bytes, ReadError);
        // Missing counts as success here; only Failed makes Load return false.
        if (read == FileReadResult::Failed)
            WarnOnStderr("cannot read the file \"" + Path + "\" (" + ReadError + ")");
        Doc.SetText(bytes);
        // Replaying Pending keeps the changes gathered in an update on top of whatever another
        // writer has put in the file.
        for (const IniChange &change : Pending)
            change(Doc);
        return read != FileReadResult::Failed;
    }

    const IniDocument &Current()
    {
        // A change by another writer or process is noticed through the stamp alone, without
        // reading the file.
        if (!Loaded || StampOfFile(Path) != Stamp)
            Load();
        return Doc;
    }

    void Change(const IniChange &change)
    {
        if (UpdateDepth > 0) {
            // Current runs before the change is queued: a reload there replays Pending, so queuing
            // first would apply this change twice.
            Current();
            Pending.push_back(change);
            change(Doc);
            return;
        }
        Commit({change});
    }

    // Applies the changes to the file's latest content under the lock, in one atomic write.
    void Commit(const std::vector<IniChange> &changes)
    {
        // Pending is emptied first because the Load inside WriteUnderLock replays it, while the
        // changes already arrive in the argument. Callers therefore pass a copy of Pending, not
        // Pending itself.
        Pending.clear();
        try {
            WriteUnderLock(changes);
        } catch (...) {
            Loaded = false;   // the document may hold changes the file lacks
            throw;
        }
    }

    void WriteUnderLock(const std::vector<IniChange> &changes)
    {
        const AnsiString folder = ExtractFilePath(Path);
        std::error_code made;
        // create_directories returns false without an error when the folder already exists; only a
        // set error code stops the write.
        if (!folder.empty() && !std::filesystem::create_directories(QFile::encodeName(ToQPath(folder)).toStdString(), made) &&
            made)
            throw EIniFileException("Unable to write to \"" + PathInMessage(Path) + "\": cannot create its folder: " + made.message());
        // The lock is held until the function returns, so the reload, the changes and the write
        // form one step against other writers.
        SettingsFileLock lock(Path);
        if (!lock.Locked())
            throw EIniFileException("Unable to write to \"" + PathInMessage(Path) + "\": " + lock.Error());
        // Reading again under the lock applies the changes to the newest content. A file that
        // exists but cannot be read is left as it is and is not overwritten.
        if (!Load())
            throw EIniFileException("Unable to write to \"" + PathInMessage(Path) + "\": the file cannot be read: " + ReadError);
        bool changed = false;
        for (const IniChange &change : changes)
            changed = change(Doc) || changed;
        // When no change altered a line nothing is written, so a Delete of an absent key does not
        // create a missing file.
        if (!changed)
            return;
        if (const FileWriteResult written = WriteFileAtomically(Path, Doc.Text()); !written.Ok())
            throw EIniFileException("Unable to write to \"" + PathInMessage(Path) + "\": " + written.ErrorText);
        // The new stamp matches the file just written, so the next Current does not read it again.
        Stamp = StampOfFile(Path);
    }
};

namespace {

// The trimmed name must be non-empty, on one line, free of the forbidden character, and must not
// start with ";" or "[", which would read back as a comment or a header. The message quotes the
// name as it was given.
void CheckName(const AnsiString &name, const char *forbidden, const AnsiString &what)
{
    const AnsiString t = TrimBlanks(name);
    if (t.empty() || HasLineBreak(t) || t.find_first_of(forbidden) != AnsiString::npos || t[0] == ';'
        || t[0] == '[')
        throw EIniFileException("Invalid " + what + " name \"" + name + "\"");
}

// A line break in a value would end its line: it becomes a blank.
AnsiString OneLine(const AnsiString &value)
{
    AnsiString line = value;
    // Example: "a\r\nb" becomes "a  b", with one blank for each break byte.
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

} // namespace

TIniFile::TIniFile(const AnsiString &fileName) : d(std::make_unique<State>(fileName)) {}

TIniFile::~TIniFile()
{
    // Changes still queued in an unfinished update are committed here. A destructor cannot let the
    // exception out, so its message goes to stderr.
    if (d->UpdateDepth > 0 && !d->Pending.empty()) {
        try {
            d->Commit(std::vector<IniChange>(d->Pending));
        } catch (const Exception &e) {
            WarnOnStderr(e.Message());
        }
    }
}

const AnsiString &TIniFile::FileName() const
{
    return d->Path;
}

AnsiString TIniFile::ReadString(const AnsiString &section, const AnsiString &ident, const AnsiString &defaultValue)
{
    AnsiString value;
    // Section and ident are looked up trimmed and without regard to letter case; the default is
    // returned when either one is missing.
    return d->Current().Find(TrimBlanks(section), TrimBlanks(ident), value) ? value : defaultValue;
}

void TIniFile::WriteString(const AnsiString &section, const AnsiString &ident, const AnsiString &value)
{
    // Names are checked before anything is queued, so an invalid name throws EIniFileException
    // without touching the file or the document.
    CheckName(section, "]", "section");
    CheckName(ident, "=", "ident");
    const AnsiString line = OneLine(value);
    const AnsiString s = TrimBlanks(section), i = TrimBlanks(ident);
    // The lambda holds copies of the names and value because reloads may replay it long after this
    // call.
    d->Change([s, i, line](IniDocument &doc) { return doc.Write(s, i, line); });
}

// Gives what ReadString returns for a written value: "  a\nb " is stored as "  a b " and read back
// as "a b".
AnsiString TIniFile::StoredValue(const AnsiString &value)
{
    return TrimBlanks(OneLine(value));
}

bool TIniFile::SectionExists(const AnsiString &section)
{
    return d->Current().HasSection(TrimBlanks(section));
}

bool TIniFile::ValueExists(const AnsiString &section, const AnsiString &ident)
{
    AnsiString value;
    return d->Current().Find(TrimBlanks(section), TrimBlanks(ident), value);
}

void TIniFile::ReadSections(TStringList &sections)
{
    d->Current().SectionNames(sections);
}

void TIniFile::ReadSection(const AnsiString &section, TStringList &idents)
{
    d->Current().Idents(TrimBlanks(section), idents);
}

void TIniFile::EraseSection(const AnsiString &section)
{
    const AnsiString s = TrimBlanks(section);
    // Inside an update the change is queued even when the section is absent now, because it is
    // replayed on whatever content the file has at commit.
    if (!d->Current().HasSection(s) && d->UpdateDepth == 0)
        return;   // nothing to erase: no lock, no file made
    d->Change([s](IniDocument &doc) { return doc.Erase(s); });
}

void TIniFile::DeleteKey(const AnsiString &section, const AnsiString &ident)
{
    const AnsiString s = TrimBlanks(section), i = TrimBlanks(ident);
    // Follows the same rule as EraseSection: outside an update an absent key takes no lock.
    if (!ValueExists(s, i) && d->UpdateDepth == 0)
        return;
    d->Change([s, i](IniDocument &doc) { return doc.Delete(s, i); });
}

void TIniFile::BeginUpdate()
{
    // Calls nest, and only the EndUpdate that matches the outermost call commits.
    ++d->UpdateDepth;
}

void TIniFile::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored, and an update that queued nothing takes no
    // lock.
    if (d->UpdateDepth == 0 || --d->UpdateDepth > 0 || d->Pending.empty())
        return;
    // When the write fails this throws; the queued changes are gone by then, and the next read
    // comes from disk.
    d->Commit(std::vector<IniChange>(d->Pending));
}

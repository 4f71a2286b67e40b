#include "platform/RegistryStore.h"

#include "platform/Exception.h"
#include "platform/Files.h"

#include <QDir>

#include <map>

namespace {

std::map<AnsiString, SettingsLinesPassedOver> &PassedOverByFile()
{
    static std::map<AnsiString, SettingsLinesPassedOver> reports;
    return reports;
}

// How a passed-over line is named in a message: its number and its text, cut short and with
// control bytes shown by their codes.
AnsiString LineForMessage(const RegistryLinePassedOver &line)
{
    constexpr size_t Shown = 80;
    AnsiString text;
    for (size_t i = 0; i < line.Text.size() && i < Shown; ++i) {
        const unsigned char c = (unsigned char)line.Text[i];
        if (c < 0x20 && c != '\t') {
            static const char Digits[] = "0123456789ABCDEF";
            text += AnsiString("\\x") + Digits[c >> 4] + Digits[c & 15];
        } else {
            text += char(c);
        }
    }
    if (line.Text.size() > Shown)
        text += "...";
    return "line " + IntToStr((long long)line.Number) + " (" + line.Why + "): \"" + text + "\"";
}

AnsiString LineNumbers(const std::vector<RegistryLinePassedOver> &lines)
{
    constexpr size_t Shown = 10;
    AnsiString numbers;
    for (size_t i = 0; i < lines.size() && i < Shown; ++i)
        numbers += (numbers.empty() ? "" : ", ") + IntToStr((long long)lines[i].Number);
    return lines.size() > Shown ? numbers + " ..." : numbers;
}

} // namespace

SettingsLinesPassedOver TakeLinesPassedOverInSettingsFile(const AnsiString &path)
{
    auto &reports = PassedOverByFile();
    const auto it = reports.find(path);
    if (it == reports.end())
        return {};
    SettingsLinesPassedOver report = std::move(it->second);
    reports.erase(it);
    return report;
}

AnsiString SettingsLinesPassedOverText(const AnsiString &path, const SettingsLinesPassedOver &report, size_t shown)
{
    const size_t count = report.Lines.size();
    AnsiString text = (count == 1 ? AnsiString("A line") : IntToStr((long long)count) + " lines") +
                      " of the settings file \"" + PathInMessage(path) + "\" cannot be read and " +
                      (count == 1 ? "was" : "were") + " passed over; every other setting was read:";
    for (size_t i = 0; i < report.Lines.size() && i < shown; ++i)
        text += "\r\n" + LineForMessage(report.Lines[i]);
    if (report.Lines.size() > shown)
        text += "\r\n... and " + IntToStr((long long)(report.Lines.size() - shown)) + " more lines.";
    if (!report.CopyPath.empty())
        text += "\r\nThe file as it was is kept in \"" + PathInMessage(report.CopyPath) + "\".";
    return text;
}

const RegistryKey &RegistryStore::Current()
{
    if (!Loaded || StampOfFile(FilePath) != Stamp) {
        Load();
        for (const Change &change : Pending)
            change(Tree);
    }
    return Tree;
}

bool RegistryStore::Modify(const Change &change)
{
    if (UpdateDepth == 0)
        return Commit({change});
    Current();
    Pending.push_back(change);
    return change(Tree);
}

void RegistryStore::BeginUpdate()
{
    ++UpdateDepth;
}

void RegistryStore::EndUpdate()
{
    if (UpdateDepth == 0 || --UpdateDepth > 0 || Pending.empty())
        return;
    const std::vector<Change> changes = std::move(Pending);
    Pending.clear();
    try {
        Commit(changes);
    } catch (...) {
        Loaded = false;   // the tree holds the batch's changes, the file does not
        throw;
    }
}

bool RegistryStore::Commit(const std::vector<Change> &changes)
{
    // The lock file lives beside the registry file, so its folder must exist first.
    const AnsiString folder = ExtractFilePath(FilePath);
    if (!folder.empty() && !QDir().mkpath(ToQPath(folder)))
        throw ERegistryException("Cannot create the folder \"" + PathInMessage(folder) + "\" of the registry file");
    SettingsFileLock lock(FilePath);
    if (!lock.Locked())
        throw ERegistryException("Cannot lock the registry file \"" + PathInMessage(FilePath) + "\": " + lock.Error());
    // Always read again under the lock: the stamp cannot tell two writes within one clock tick apart.
    if (Load() == LoadResult::Unreadable)
        throw ERegistryException("Cannot read the registry file \"" + PathInMessage(FilePath) + "\" (" + ReadError +
                                 "); it is left unchanged");
    bool changed = false;
    for (const Change &change : changes)
        changed = change(Tree) || changed;
    if (!changed)
        return false;
    // The lines passed over would be gone with this write: only where their copy is kept.
    if (HasLinesPassedOver && CopyPath.empty()) {
        Loaded = false;   // the tree holds a change the file lacks
        throw ERegistryException("Cannot write the registry file \"" + PathInMessage(FilePath) + "\": it holds lines that cannot be "
                                 "read, and no copy of it could be kept (" + CopyError + "); it is left unchanged");
    }
    if (const FileWriteResult written = WriteFileAtomically(FilePath, RegistryText(Tree)); !written.Ok()) {
        Loaded = false;   // the tree holds a change the file lacks
        throw ERegistryException("Cannot write the registry file \"" + PathInMessage(FilePath) + "\": " + written.ErrorText);
    }
    // Still under the lock, so this stamp belongs to exactly what was written.
    Stamp = StampOfFile(FilePath);
    HasLinesPassedOver = false;
    return true;
}

RegistryStore::LoadResult RegistryStore::Load()
{
    const FileStamp stamp = StampOfFile(FilePath);
    AnsiString bytes, error;
    const FileReadResult read = ReadWholeFile(FilePath, bytes, error);
    Loaded = true;
    Stamp = stamp;
    HasLinesPassedOver = false;
    if (read == FileReadResult::Failed) {
        ReadError = error;
        WarnOnStderrOnce("cannot read the settings file \"" + FilePath + "\" (" + error
                     + "); going on with default settings.");
        Tree = RegistryKey();
        return LoadResult::Unreadable;
    }
    std::vector<RegistryLinePassedOver> passedOver;
    Tree = ReadRegistryText(bytes, passedOver);
    if (!passedOver.empty())
        KeepCopyOfLinesPassedOver(bytes, stamp, std::move(passedOver));
    return LoadResult::Ok;
}

// Every value that could be read stays in use; the file as it is is copied before any write may
// leave the other lines out, and the start tells the user which lines and where the copy is.
void RegistryStore::KeepCopyOfLinesPassedOver(const AnsiString &bytes, const FileStamp &stamp,
                                              std::vector<RegistryLinePassedOver> passedOver)
{
    HasLinesPassedOver = true;
    if (CopyPath.empty() || stamp != CopiedStamp) {
        CopyError.clear();
        CopyPath = KeepCopyOfFile(FilePath, bytes, CopyError);
        CopiedStamp = stamp;
    }
    WarnOnStderrOnce("the settings file \"" + FilePath + "\" holds lines that cannot be read (lines " +
                     LineNumbers(passedOver) + "); they were passed over" +
                     (CopyPath.empty() ? AnsiString(", and no copy of the file could be kept (" + CopyError +
                                                    "): it is left unchanged.")
                                       : AnsiString(", and the file as it was is kept in \"" + CopyPath + "\".")));
    PassedOverByFile()[FilePath] = {std::move(passedOver), CopyPath, CopyError};
}

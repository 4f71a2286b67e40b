// The registry file on disk as one program sees it: read again whenever another program (or
// another registry object) changed it, and changed one step at a time under the writers' lock.
#pragma once

#include "platform/RegistryFile.h"
#include "platform/SettingsFile.h"

#include <functional>
#include <vector>

// The lines of the settings file that the reader passed over, and where the file as it was is
// kept, so that nothing of it is lost when the next write leaves those lines out.
struct SettingsLinesPassedOver
{
    std::vector<RegistryLinePassedOver> Lines;
    AnsiString CopyPath;    // the copy of the file as it was read; "" when none could be made
    AnsiString CopyError;   // why not, then
    bool Any() const { return !Lines.empty(); }
};

// What the last reading of the settings file at path passed over in this run (nothing when no
// reading passed over a line), forgotten once taken: the start tells the user once.
SettingsLinesPassedOver TakeLinesPassedOverInSettingsFile(const AnsiString &path);
// What the user is told of them: each line (at most shown of them) by its number, why, and its
// text; and where the copy is kept.
AnsiString SettingsLinesPassedOverText(const AnsiString &path, const SettingsLinesPassedOver &report, size_t shown = 10);

class RegistryStore
{
public:
    explicit RegistryStore(const AnsiString &path) : FilePath(path) {}

    const AnsiString &Path() const { return FilePath; }

    // The content as the file holds it now. A missing file is an empty store. Lines that cannot
    // be read are passed over (a warning on stderr) and a copy of the file as it is kept beside it
    // (path.bad, path.bad1 ...), so the next write may leave them out.
    const RegistryKey &Current();

    // Takes the lock, reads the file's latest content, applies the change and writes the result
    // atomically, so concurrent writers never lose each other's values. The change returns false
    // when it left the tree alone; nothing is written then. Raises ERegistryException when the
    // file cannot be locked, read or written, or when it holds lines that cannot be read and no
    // copy of it could be kept; the file on disk is then unchanged.
    // Between BeginUpdate and EndUpdate the changes are applied to the content at once (reads see
    // them) and gathered; EndUpdate writes them in one step, under the lock, onto the file's latest
    // content. Pairs nest; only the outermost EndUpdate writes, and it raises as Modify does.
    using Change = std::function<bool(RegistryKey &)>;
    bool Modify(const Change &change);
    void BeginUpdate();
    void EndUpdate();
    bool HasPendingChanges() const { return !Pending.empty(); }

private:
    bool Commit(const std::vector<Change> &changes);
    enum class LoadResult { Ok, Unreadable };
    LoadResult Load();
    void KeepCopyOfLinesPassedOver(const AnsiString &bytes, const FileStamp &stamp,
                                   std::vector<RegistryLinePassedOver> passedOver);

    AnsiString FilePath;
    RegistryKey Tree;
    FileStamp Stamp;
    bool Loaded = false;
    int UpdateDepth = 0;
    std::vector<Change> Pending;   // gathered since BeginUpdate, not yet on disk
    AnsiString ReadError;          // why the file could not be read, when it could not
    // The file as last read held lines that were passed over; a write must not drop them unless
    // the copy exists. The stamp of the file the copy was made of spares copying it again.
    bool HasLinesPassedOver = false;
    AnsiString CopyPath, CopyError;
    FileStamp CopiedStamp;
};

// A file written in place has no old copy to fall back on: before its first old byte is
// overwritten, the new content goes, synced, into a record of the program's own, so that a write
// cut short (a crash, a kill, a power cut) can be completed at the next start. The record also
// keeps a checksum of each block of the old content, so that the start can tell a file the write
// left half done (each block old or new) from one changed since by anyone else.
#pragma once

#include "platform/Files.h"
#include "platform/Text.h"

#include <string_view>
#include <sys/stat.h>
#include <vector>

// The program's state folder, where the records live: $QUILLET_STATE_DIR, else
// $XDG_STATE_HOME/Quillet, else ~/.local/state/Quillet.
AnsiString StateFolder();

// The record of one in-place write, held (locked against the start of another copy) while the
// write runs. Dropped when the write is done or never began; kept for the next start when the
// write stopped half way.
class WriteRecord
{
public:
    WriteRecord() = default;
    ~WriteRecord();
    WriteRecord(const WriteRecord &) = delete;
    WriteRecord &operator=(const WriteRecord &) = delete;

    // Writes the document's path, its state before the write (old, with the checksums of its
    // content) and the new bytes, synced. False, with the reason, when the record cannot be kept.
    bool Create(const AnsiString &path, const struct stat &old, std::string_view bytes, AnsiString &error);
    void Drop();
    // The write failed after it began: the record stays until the same file is written again in
    // this run, or until the next start completes it.
    void Keep();
    const AnsiString &FileName() const { return RecordFile; }
    // Where the new bytes differ from the old content (all of them when the old content could not
    // be read): the only parts the write has to write.
    const std::vector<ByteRange> &Changes() const { return Differences; }

private:
    AnsiString Document;
    AnsiString RecordFile;
    std::vector<ByteRange> Differences;
    int Handle = -1;
};

// What the start made of a record left behind.
struct InterruptedWrite
{
    enum class Outcome {
        Completed,        // the file holds the text that was being saved
        ChangedSince,     // someone else changed the file: left alone, the text put aside
        OldTextAgain,     // the file holds its old text again, written since: left alone, the text put aside
        NotFound,         // the file is no longer at its path nor in its folder: the text put aside
        Failed,           // the file could not be completed: the text put aside (or left in the record)
        RecordUnreadable, // the record itself cannot be read: set aside, told once
    };
    Outcome Result = Outcome::Completed;
    AnsiString Document;                 // the path the save went to
    std::vector<AnsiString> FoundAs;     // the file's names now, when it is no longer at that path
    AnsiString TextKeptIn;   // where the text being saved now is (where the record was set aside)
    AnsiString Record;       // the record that could not be read
    AnsiString Reason;       // the system's reason, for Failed and RecordUnreadable
};

// Goes through the records that no running write holds: each document still as the write left it
// gets the new bytes, in place (found by its device and inode in its folder when it was renamed);
// a document changed since is left alone and the text being saved is put in a file of its own in
// the state folder. Records that were never finished (their writer ended while writing them, before
// the document was touched) are removed; a record that cannot be read is set aside.
std::vector<InterruptedWrite> CompleteInterruptedWrites();

// The message that tells the user about one of them.
AnsiString InterruptedWriteMessage(const InterruptedWrite &write);

// The start-up step: completes what was cut short and tells the user about each file, once.
void CompleteInterruptedWritesAndTell();

#include "platform/WriteRecovery.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr const char *RecordTitle = "Quillet write record";
constexpr const char *RecordPattern = "write-*.recovery";
constexpr const char *HalfMadePattern = "write-*.part";
constexpr const char *RecordSuffix = ".recovery";
constexpr const char *SetAsideSuffix = ".unreadable";
// The old content is told apart a block at a time. A write killed half way stops at a page of the
// file, and pages are whole multiples of this.
constexpr int64_t BlockSize = 4096;
// File systems keep times coarser than the clock (some to two seconds): a document torn by the
// write may show a time a little before the one the record took.
constexpr int64_t TimeSlackNs = 2'000'000'000;

AnsiString SystemError(int error) { return std::strerror(error); }

int64_t Nanoseconds(const timespec &t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

int64_t Now()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return Nanoseconds(t);
}

// What the record holds besides the bytes. Records of earlier versions have no checksums.
struct RecordFacts
{
    AnsiString Document;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t OldSize = 0;
    int64_t OldModifiedNs = 0;
    int64_t NewSize = 0;
    int64_t BegunNs = 0;
    bool SumsKnown = false;
    int64_t Block = BlockSize;
    std::vector<uint64_t> OldSums;
};

// A checksum of a part of a file: enough to tell whether those bytes are still the same.
uint64_t Checksum(std::string_view bytes)
{
    constexpr uint64_t P1 = 0x9E3779B185EBCA87ull, P2 = 0xC2B2AE3D27D4EB4Full, P3 = 0x165667B19E3779F9ull;
    const auto round = [](uint64_t acc, uint64_t word) { return std::rotl(acc + word * P2, 31) * P1; };
    uint64_t lanes[4] = {P1 + P2, P2, 0, 0 - P1};
    const char *p = bytes.data();
    size_t n = bytes.size();
    for (; n >= 32; p += 32, n -= 32)
        for (int i = 0; i < 4; ++i) {
            uint64_t word;
            std::memcpy(&word, p + 8 * i, 8);
            lanes[i] = round(lanes[i], word);
        }
    uint64_t h = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) + std::rotl(lanes[3], 18);
    h += bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = std::rotl(h ^ round(0, word), 27) * P1 + P3;
    }
    for (; n > 0; ++p, --n) h = std::rotl(h ^ (uint64_t(uint8_t(*p)) * P3), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    return h ^ (h >> 32);
}

// Reads [0, size) of the open file a block at a time (blocks counted from the file's start) and
// hands each to visit. 0, or the error number (EIO when the file ends early).
int ReadBlocks(int fd, int64_t size, int64_t block, const std::function<void(int64_t at, std::string_view bytes)> &visit)
{
    std::string buffer(size_t(std::min<int64_t>(size, 256 * block)), '\0');
    for (int64_t at = 0; at < size;) {
        const size_t want = size_t(std::min<int64_t>(int64_t(buffer.size()), size - at));
        for (size_t got = 0; got < want;) {
            const ssize_t n = ::pread(fd, buffer.data() + got, want - got, off_t(at + int64_t(got)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            got += size_t(n);
        }
        const std::string_view read(buffer.data(), want);
        for (size_t b = 0; b < want; b += size_t(block)) visit(at + int64_t(b), read.substr(b, size_t(block)));
        at += int64_t(want);
    }
    return 0;
}

// The parts of a block the checks go by: cut at the old end and at the new one, so that each part
// lies wholly inside or outside the old content and the new.
template <typename Visit> void ForEachPart(int64_t at, std::string_view bytes, const RecordFacts &f, Visit visit)
{
    int64_t begin = at;
    const int64_t end = at + int64_t(bytes.size());
    for (const int64_t cut : {std::min(f.OldSize, f.NewSize), std::max(f.OldSize, f.NewSize), end}) {
        if (cut <= begin || cut > end) continue;
        visit(begin, bytes.substr(size_t(begin - at), size_t(cut - begin)));
        begin = cut;
    }
}

// Adds a range to the ranges to write, joining it to the last one where they meet.
void AddRange(std::vector<ByteRange> &ranges, int64_t begin, int64_t end)
{
    if (begin >= end) return;
    if (!ranges.empty() && ranges.back().End == begin) ranges.back().End = end;
    else ranges.push_back({begin, end});
}

// The checksums of the old content's parts and the ranges where the new bytes differ from it.
// False when the old content cannot be read: then every new byte is to be written.
bool ScanOldContent(const AnsiString &path, const struct stat &old, std::string_view bytes, RecordFacts &f,
                    std::vector<ByteRange> &changes)
{
    changes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    bool known = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == old.st_dev && st.st_ino == old.st_ino &&
                 st.st_size == old.st_size;
    if (known) {
        known = ReadBlocks(fd, f.OldSize, f.Block, [&](int64_t at, std::string_view block) {
                    ForEachPart(at, block, f, [&](int64_t begin, std::string_view part) {
                        const int64_t end = begin + int64_t(part.size());
                        f.OldSums.push_back(Checksum(part));
                        if (begin < f.NewSize && part != bytes.substr(size_t(begin), part.size()))
                            AddRange(changes, begin, end);
                    });
                }) == 0;
    }
    if (fd >= 0) ::close(fd);
    if (!known) {
        f.OldSums.clear();
        changes.clear();
        AddRange(changes, 0, f.NewSize);
        return false;
    }
    AddRange(changes, std::max(f.OldSize, int64_t(0)), f.NewSize);   // beyond the old end: all of it
    return true;
}

AnsiString Hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)value);
    return text;
}

AnsiString Header(const RecordFacts &f)
{
    AnsiString h = AnsiString(RecordTitle) + "\n";
    h += "path " + IntToStr((long long)f.Document.size()) + " " + f.Document + "\n";
    h += "device " + std::to_string(f.Device) + "\n";
    h += "inode " + std::to_string(f.Inode) + "\n";
    h += "old-size " + std::to_string(f.OldSize) + "\n";
    h += "old-modified " + std::to_string(f.OldModifiedNs) + "\n";
    h += "new-size " + std::to_string(f.NewSize) + "\n";
    h += "begun " + std::to_string(f.BegunNs) + "\n";
    if (f.SumsKnown) {
        h += "block-size " + std::to_string(f.Block) + "\n";
        h += "old-sums " + std::to_string(f.OldSums.size());
        h.reserve(h.size() + 17 * f.OldSums.size() + 3);
        for (const uint64_t sum : f.OldSums) h += " " + Hex(sum);
        h += "\n";
    }
    return h + "\n";
}

// Reads "name value\n" at pos into the number.
template <typename Number> bool ReadField(const AnsiString &text, size_t &pos, const char *name, Number &value)
{
    const AnsiString prefix = AnsiString(name) + " ";
    if (text.compare(pos, prefix.size(), prefix) != 0) return false;
    const char *begin = text.data() + pos + prefix.size();
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || at == end || *at != '\n') return false;
    pos = size_t(at - text.data()) + 1;
    return true;
}

// How many parts of the old content have a checksum: each of its blocks, and one more where the
// new end cuts a block in two.
size_t OldPartCount(const RecordFacts &f)
{
    size_t count = size_t((f.OldSize + f.Block - 1) / f.Block);
    if (f.NewSize > 0 && f.NewSize < f.OldSize && f.NewSize % f.Block != 0) ++count;
    return count;
}

// "block-size" and "old-sums" at pos, when the record has them.
bool ReadSums(const AnsiString &text, size_t &pos, RecordFacts &f)
{
    if (text.compare(pos, 11, "block-size ") != 0) return true;   // a record of an earlier version
    size_t count = 0;
    if (!ReadField(text, pos, "block-size", f.Block) || f.Block <= 0 || f.Block > (int64_t(1) << 30)) return false;
    if (text.compare(pos, 9, "old-sums ") != 0) return false;
    const auto [at, error] = std::from_chars(text.data() + pos + 9, text.data() + text.size(), count);
    if (error != std::errc()) return false;
    pos = size_t(at - text.data());
    if (f.OldSize < 0 || count != OldPartCount(f) || text.size() - pos < 17 * count + 1) return false;
    f.OldSums.resize(count);
    for (uint64_t &sum : f.OldSums) {
        const char *begin = text.data() + pos + 1;
        const auto [end, failed] = std::from_chars(begin, begin + 16, sum, 16);
        if (text[pos] != ' ' || failed != std::errc() || end != begin + 16) return false;
        pos += 17;
    }
    if (text[pos++] != '\n') return false;
    f.SumsKnown = true;
    return true;
}

// The facts and the bytes of a record; false when it is not one written whole.
bool ParseRecord(const AnsiString &text, RecordFacts &f, size_t &bytesAt)
{
    size_t pos = std::strlen(RecordTitle) + 1;
    if (text.compare(0, pos, AnsiString(RecordTitle) + "\n") != 0) return false;
    size_t pathLength = 0;
    if (text.compare(pos, 5, "path ") != 0) return false;
    const auto [at, error] = std::from_chars(text.data() + pos + 5, text.data() + text.size(), pathLength);
    pos = size_t(at - text.data());
    if (error != std::errc() || pos >= text.size() || text[pos] != ' ' || text.size() - pos - 1 < pathLength + 1)
        return false;
    f.Document = text.substr(pos + 1, pathLength);
    pos += 1 + pathLength;
    if (text[pos++] != '\n' || f.Document.empty()) return false;
    if (!ReadField(text, pos, "device", f.Device) || !ReadField(text, pos, "inode", f.Inode) ||
        !ReadField(text, pos, "old-size", f.OldSize) || !ReadField(text, pos, "old-modified", f.OldModifiedNs) ||
        !ReadField(text, pos, "new-size", f.NewSize) || !ReadField(text, pos, "begun", f.BegunNs) ||
        !ReadSums(text, pos, f))
        return false;
    if (pos >= text.size() || text[pos++] != '\n') return false;
    bytesAt = pos;
    return f.NewSize >= 0 && text.size() - pos == size_t(f.NewSize);
}

int WriteWhole(int fd, std::string_view bytes, off_t offset)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += size_t(n);
    }
    return 0;
}

// The folder and the ones above it; a new one is the user's alone (it holds documents' texts).
int MakeFolder(const AnsiString &folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const AnsiString parent = FolderOfFile(folder);
    if (parent != folder && !parent.empty())
        if (const int error = MakeFolder(parent)) return error;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

int SyncFolder(const AnsiString &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Records whose write failed half way, held (and locked) until the file is written again.
struct KeptRecord
{
    AnsiString Document;
    AnsiString RecordFile;
    int Handle;
};
std::vector<KeptRecord> &KeptRecords()
{
    static std::vector<KeptRecord> kept;
    return kept;
}

void DropKeptRecords(const AnsiString &document)
{
    auto &kept = KeptRecords();
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->Document != document) {
            ++it;
            continue;
        }
        ::unlink(it->RecordFile.c_str());
        ::close(it->Handle);
        it = kept.erase(it);
    }
}

} // namespace

AnsiString StateFolder()
{
    if (const char *own = std::getenv("QUILLET_STATE_DIR"); own && *own) return own;
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return AnsiString(state) + "/Quillet";
    return FromQPath(QDir::homePath()) + "/.local/state/Quillet";
}

// ---- WriteRecord ----

WriteRecord::~WriteRecord() { Drop(); }

bool WriteRecord::Create(const AnsiString &path, const struct stat &old, std::string_view bytes, AnsiString &error)
{
    const AnsiString folder = StateFolder();
    const auto fail = [&](int code) {
        error = "The text cannot be kept safe in \"" + PathInMessage(folder) +
                "\" while the file is written in place: " + SystemError(code);
        return false;
    };
    if (const int code = MakeFolder(folder)) return fail(code);
    RecordFacts facts;
    facts.Document = AbsolutePath(path);
    facts.Device = uint64_t(old.st_dev);
    facts.Inode = uint64_t(old.st_ino);
    facts.OldSize = int64_t(old.st_size);
    facts.OldModifiedNs = Nanoseconds(old.st_mtim);
    facts.NewSize = int64_t(bytes.size());
    // A file that cannot be read (write-only) gets a record without checksums, which the start
    // judges by size and time alone.
    facts.SumsKnown = ScanOldContent(path, old, bytes, facts, Differences);
    facts.BegunNs = Now();
    const AnsiString header = Header(facts);

    // Made and locked while the folder is held, so the start, which removes the records whose
    // writer is gone, never meets one that is not locked yet; under a name the start does not take
    // up until it is whole.
    const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0) return fail(errno);
    if (::flock(lock, LOCK_SH) != 0) {
        const int code = errno;
        ::close(lock);
        return fail(code);
    }
    AnsiString part = folder + "/write-XXXXXX.part";
    const int fd = ::mkostemps(part.data(), 5, O_CLOEXEC);
    int code = fd < 0 ? errno : ::flock(fd, LOCK_EX) == 0 ? 0 : errno;
    ::close(lock);   // lets the folder go
    if (fd < 0) return fail(code);
    if (code == 0) code = WriteWhole(fd, header, 0);
    long long length = (long long)bytes.size();
    if (code == 0) code = InjectedFileWriteError(FileWriteStep::Recovery, (long long)header.size(), length);
    if (code == 0) code = WriteWhole(fd, bytes, off_t(header.size()));
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    const AnsiString record = part.substr(0, part.size() - 5) + RecordSuffix;
    if (code == 0 && ::rename(part.c_str(), record.c_str()) != 0) code = errno;
    if (code == 0) code = SyncFolder(folder);
    if (code != 0) {
        ::unlink(part.c_str());
        ::unlink(record.c_str());
        ::close(fd);
        return fail(code);
    }
    DropKeptRecords(facts.Document);   // this write supersedes one that failed before
    Document = facts.Document;
    RecordFile = record;
    Handle = fd;
    return true;
}

void WriteRecord::Drop()
{
    if (Handle < 0) return;
    ::unlink(RecordFile.c_str());
    ::close(Handle);
    Handle = -1;
}

void WriteRecord::Keep()
{
    if (Handle < 0) return;
    KeptRecords().push_back({Document, RecordFile, Handle});
    Handle = -1;
}

// ---- the start ----

namespace {

struct LeftRecord
{
    AnsiString FileName;
    int Handle = -1;
    AnsiString Text;
    RecordFacts Facts;
    size_t BytesAt = 0;   // where the new bytes begin in the text
    bool Readable = false;
    AnsiString ReadError;
    std::string_view Bytes() const { return std::string_view(Text).substr(BytesAt); }
};

// What the file holds, against what the write found and what it was to leave.
enum class FileState {
    Changed,     // something neither the old content nor the new: someone else's
    Untouched,   // the old content, not written since the record was made
    OldAgain,    // the old content, but written since: by someone else, so it is theirs now
    New,         // the new content
    Torn,        // old parts and new ones, as the write left it
};

// Without checksums (a record of an earlier version, or of a file that could not be read): as
// the write found it, or of a size the write gives it and written since the write began.
FileState JudgeBySizeAndTime(const RecordFacts &f, const struct stat &now)
{
    const int64_t size = int64_t(now.st_size), modified = Nanoseconds(now.st_mtim);
    if (size == f.OldSize && modified == f.OldModifiedNs) return FileState::Untouched;
    const bool sizeOfTheWrite = size == f.NewSize || size == std::max(f.OldSize, f.NewSize);
    return sizeOfTheWrite && modified >= f.BegunNs - TimeSlackNs ? FileState::Torn : FileState::Changed;
}

// Reads the open file part by part: each part of the old content must be old (its checksum) or
// new (the bytes), and beyond the old end the new bytes may be followed only by the zeros of the
// room the write reserved. The ranges where the file differs from the new bytes are what is
// left to write. 0, or the error number of a failed read.
int Judge(int fd, const struct stat &now, const RecordFacts &f, std::string_view bytes, FileState &state,
          std::vector<ByteRange> &toWrite)
{
    toWrite.clear();
    if (!f.SumsKnown) {
        state = JudgeBySizeAndTime(f, now);
        AddRange(toWrite, 0, f.NewSize);
        return 0;
    }
    const int64_t size = int64_t(now.st_size);
    const bool sizeOfTheWrite = size == f.OldSize || size == f.NewSize || (size > f.OldSize && size < f.NewSize);
    if (!sizeOfTheWrite) {
        state = FileState::Changed;
        return 0;
    }
    bool someoneElses = false, allOld = true, allNew = size == f.NewSize;
    size_t sum = 0;
    const int error = ReadBlocks(fd, size, f.Block, [&](int64_t at, std::string_view block) {
        ForEachPart(at, block, f, [&](int64_t begin, std::string_view part) {
            const int64_t end = begin + int64_t(part.size());
            const std::string_view wanted = end <= f.NewSize ? bytes.substr(size_t(begin), part.size()) : std::string_view();
            const bool isNew = end <= f.NewSize && part == wanted;
            if (begin < f.OldSize) {
                const bool isOld = sum < f.OldSums.size() && Checksum(part) == f.OldSums[sum];
                ++sum;
                someoneElses |= !isOld && !isNew;
                allOld &= isOld;
                allNew &= isNew;
                if (!isNew && begin < f.NewSize) AddRange(toWrite, begin, end);
                return;
            }
            allOld = false;
            if (isNew) return;
            allNew = false;
            size_t same = 0;
            while (same < part.size() && same < wanted.size() && part[same] == wanted[same]) ++same;
            someoneElses |= part.find_first_not_of('\0', same) != std::string_view::npos;
            AddRange(toWrite, begin, end);
        });
    });
    if (error != 0) return error;
    AddRange(toWrite, size, f.NewSize);   // not reached yet
    if (someoneElses) state = FileState::Changed;
    else if (allNew) state = FileState::New;
    else if (allOld && size == f.OldSize)
        state = Nanoseconds(now.st_mtim) == f.OldModifiedNs ? FileState::Untouched : FileState::OldAgain;
    else state = FileState::Torn;
    return 0;
}

bool SameFile(const struct stat &st, const RecordFacts &f)
{
    return S_ISREG(st.st_mode) && uint64_t(st.st_dev) == f.Device && uint64_t(st.st_ino) == f.Inode;
}

// Where the file the record was written for is now: its path while it is there; else every name
// the same file (device and inode) has in that folder, as a rename or another link leaves it.
// Empty when it is in neither.
std::vector<AnsiString> Locate(const RecordFacts &f, bool &atItsPath)
{
    struct stat st;
    atItsPath = ::stat(f.Document.c_str(), &st) == 0 && SameFile(st, f);
    if (atItsPath) return {f.Document};
    std::vector<AnsiString> names;
    const AnsiString folder = FolderOfFile(f.Document);
    DIR *dir = ::opendir(folder.c_str());
    if (!dir) return names;
    // Each name is asked: some file systems give another number in the listing than in the file.
    while (const dirent *entry = ::readdir(dir)) {
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, f))
            names.push_back((folder == "/" ? AnsiString() : folder) + "/" + entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// A name in the state folder for the text, after the document's, that no file has yet (and that
// the start never takes for a record).
AnsiString FreeNameFor(const AnsiString &document)
{
    AnsiString name = ExtractFileName(document);
    if (name.rfind("write-", 0) == 0) name = "text-" + name;
    const AnsiString ext = ExtractFileExt(name);
    const AnsiString stem = name.substr(0, name.size() - ext.size());
    AnsiString candidate = StateFolder() + "/" + name;
    for (int n = 1; QFileInfo::exists(ToQPath(candidate)); ++n)
        candidate = StateFolder() + "/" + stem + "." + IntToStr(n) + ext;
    return candidate;
}

// The text being saved, in a file of its own. Its name, "" with the reason when it cannot be.
AnsiString PutTextAside(const LeftRecord &r, AnsiString &error)
{
    const AnsiString target = FreeNameFor(r.Facts.Document);
    const FileWriteResult written = WriteFileSafely(target, r.Bytes());
    if (written.Ok()) return target;
    error = written.ErrorText;
    return "";
}

// The file found, judged and, where it is as the write left it, completed in place. No record is
// made for this write: the one held is still there if it is cut short too.
void CompleteFile(const LeftRecord &r, const AnsiString &path, InterruptedWrite &w)
{
    using Outcome = InterruptedWrite::Outcome;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // A file its owner may write but not read is judged without reading it, where the record allows.
    if (fd < 0 && errno == EACCES && !r.Facts.SumsKnown) fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    struct stat now;
    int error = fd < 0 ? errno : ::fstat(fd, &now) == 0 ? 0 : errno;
    FileState state = FileState::Changed;
    std::vector<ByteRange> toWrite;
    if (error == 0 && !SameFile(now, r.Facts)) w.Result = Outcome::NotFound;   // replaced just now
    else if (error == 0) error = Judge(fd, now, r.Facts, r.Bytes(), state, toWrite);
    if (error != 0) {
        w.Result = Outcome::Failed;
        w.Reason = SystemError(error);
    } else if (w.Result != Outcome::NotFound) {
        if (state == FileState::Changed) w.Result = Outcome::ChangedSince;
        else if (state == FileState::OldAgain) w.Result = Outcome::OldTextAgain;
        else if (const FileWriteResult written = OverwriteOpenFile(fd, now.st_size, r.Bytes(), toWrite); !written.Ok()) {
            w.Result = Outcome::Failed;
            w.Reason = written.ErrorText;
        }
    }
    if (fd >= 0 && ::close(fd) != 0 && w.Result == Outcome::Completed) {
        w.Result = Outcome::Failed;
        w.Reason = SystemError(errno);
    }
}

// The record set aside under a name the start does not take up, so that it is told once; or,
// when it cannot be, kept where it is.
void SetAside(const LeftRecord &r, InterruptedWrite &w)
{
    w.Result = InterruptedWrite::Outcome::RecordUnreadable;
    w.Record = r.FileName;
    w.Reason = r.ReadError;
    AnsiString aside = r.FileName;
    aside.resize(aside.size() - std::strlen(RecordSuffix));
    aside += SetAsideSuffix;
    if (::rename(r.FileName.c_str(), aside.c_str()) == 0) w.TextKeptIn = aside;
    else w.Reason = WithReason(w.Reason, "It could not be set aside: " + SystemError(errno));
}

// What became of one record; handled is false when the record must stay for the next start.
InterruptedWrite Complete(const LeftRecord &r, bool &handled)
{
    InterruptedWrite w;
    handled = true;
    if (!r.Readable) {
        SetAside(r, w);
        handled = false;   // renamed, or kept where it is
        return w;
    }
    w.Document = r.Facts.Document;
    bool atItsPath = false;
    const std::vector<AnsiString> names = Locate(r.Facts, atItsPath);
    if (!atItsPath) w.FoundAs = names;
    if (names.empty()) w.Result = InterruptedWrite::Outcome::NotFound;
    else CompleteFile(r, names.front(), w);
    if (w.Result == InterruptedWrite::Outcome::Completed) return w;
    AnsiString error;
    w.TextKeptIn = PutTextAside(r, error);
    if (w.TextKeptIn.empty()) {   // the record itself keeps the text, and the next start tries again
        w.Result = InterruptedWrite::Outcome::Failed;
        w.Reason = WithReason(w.Reason, error);
        w.TextKeptIn = r.FileName;
        handled = false;
    }
    return w;
}

// The records a save began and never finished: nothing of the document was touched yet. Only
// those whose writer is gone go: a running save holds its record's lock from before the folder
// is let go, so with the folder held, a record nobody locks has no writer left.
void RemoveHalfMadeRecords(const AnsiString &folder)
{
    const int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0) return;   // no folder: nothing was ever kept
    // Failing to hold the folder only leaves the half-made records for a later start.
    if (::flock(lock, LOCK_EX) == 0) {
        const QStringList names = QDir(ToQPath(folder)).entryList({HalfMadePattern}, QDir::Files | QDir::Hidden);
        for (const QString &name : names) {
            const AnsiString part = folder + "/" + FromQPath(name);
            const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;   // finished meanwhile
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(part.c_str());
            ::close(fd);
        }
    }
    ::close(lock);
}

// The records no running write holds, oldest first, each locked by this program.
std::vector<LeftRecord> TakeLeftRecords()
{
    std::vector<LeftRecord> records;
    const AnsiString folder = StateFolder();
    RemoveHalfMadeRecords(folder);
    const QStringList names = QDir(ToQPath(folder)).entryList({RecordPattern}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        LeftRecord r;
        r.FileName = folder + "/" + FromQPath(name);
        r.Handle = ::open(r.FileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (r.Handle < 0) continue;   // taken by another start meanwhile
        struct stat st;
        if (::flock(r.Handle, LOCK_EX | LOCK_NB) != 0 || ::fstat(r.Handle, &st) != 0 || st.st_nlink == 0) {
            ::close(r.Handle);   // a write that is running, or a record already dealt with
            continue;
        }
        if (!ReadFileBytes(r.FileName, r.Text, r.ReadError)) {
            r.ReadError = WithReason("It cannot be read.", r.ReadError);
        } else if (!ParseRecord(r.Text, r.Facts, r.BytesAt)) {
            r.ReadError = "It is not a whole record of a save.";
        } else {
            r.Readable = true;
        }
        records.push_back(std::move(r));
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const LeftRecord &a, const LeftRecord &b) { return a.Facts.BegunNs < b.Facts.BegunNs; });
    return records;
}

// "a", "a" and "b", "a", "b" and "c".
AnsiString QuotedList(const std::vector<AnsiString> &paths)
{
    AnsiString list;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) list += i + 1 == paths.size() ? " and " : ", ";
        list += "\"" + PathInMessage(paths[i]) + "\"";
    }
    return list;
}

} // namespace

std::vector<InterruptedWrite> CompleteInterruptedWrites()
{
    std::vector<InterruptedWrite> done;
    for (LeftRecord &r : TakeLeftRecords()) {
        bool handled = false;
        done.push_back(Complete(r, handled));
        if (handled) ::unlink(r.FileName.c_str());
        ::close(r.Handle);
    }
    return done;
}

AnsiString InterruptedWriteMessage(const InterruptedWrite &w)
{
    using Outcome = InterruptedWrite::Outcome;
    if (w.Result == Outcome::RecordUnreadable) {
        const AnsiString record = "The record of a save that was cut short, \"" + PathInMessage(w.Record) + "\", cannot be read";
        if (w.TextKeptIn.empty()) return WithReason(record + " and was left as it is.", w.Reason);
        return WithReason(record + ": it was set aside as \"" + PathInMessage(w.TextKeptIn) + "\". Nothing was done with it.",
                          w.Reason);
    }
    const AnsiString saving = "The last save of \"" + PathInMessage(w.Document) + "\" was cut short";
    const AnsiString moved =
        w.FoundAs.empty() ? AnsiString() : ", and the file is no longer at that path: it was found as " + QuotedList(w.FoundAs);
    const AnsiString textIn = "The text that was being saved is in \"" + PathInMessage(w.TextKeptIn) + "\".";
    switch (w.Result) {
    case Outcome::Completed:
        return saving + moved + ". It has now been completed: the file holds the text that was being saved.";
    case Outcome::ChangedSince:
        return saving + (moved.empty() ? ", and the file has changed since" : moved + ", and it has changed since") +
               ": it was left as it is. " + textIn;
    case Outcome::OldTextAgain:
        return saving + (moved.empty() ? ", and the file holds its old text again" : moved + ", and it holds its old text again") +
               ": it was left as it is. " + textIn;
    case Outcome::NotFound:
        return saving + ", and the file is no longer at that path. A copy of it elsewhere (the file moved, or another "
                        "name of it) may be incomplete: the whole text that was being saved is in \"" +
               PathInMessage(w.TextKeptIn) + "\".";
    case Outcome::Failed:
    case Outcome::RecordUnreadable:
        break;
    }
    return WithReason(saving + (moved.empty() ? AnsiString(" and cannot be completed. ") : moved + ", and it cannot be completed. ") +
                          textIn,
                      w.Reason);
}

void CompleteInterruptedWritesAndTell()
{
    // One box for each thing to tell: two records of one save (a start cut short in its turn by
    // an earlier version) come to the same message.
    std::vector<AnsiString> told;
    for (const InterruptedWrite &w : CompleteInterruptedWrites()) {
        const AnsiString message = InterruptedWriteMessage(w);
        if (std::find(told.begin(), told.end(), message) != told.end()) continue;
        told.push_back(message);
        const unsigned icon =
            w.Result == InterruptedWrite::Outcome::Completed ? MB_ICONINFORMATION : MB_ICONWARNING;
        MessageBox(nullptr, message, "Quillet", MB_OK | icon);
    }
}

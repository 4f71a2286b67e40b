#include "platform/SettingsFile.h"
#include "platform/Files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write holds the lock for milliseconds; a lock this old belongs to a program that hangs.
constexpr int StaleLockMs = 15000;
constexpr int LockWaitMs = 20000;

AnsiString SystemError() { return std::strerror(errno); }

int64_t Nanoseconds(const timespec &t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

// The settings file may be written but its folder takes no new file (no lock file, no temporary).
bool FolderRefusesNewFiles(const AnsiString &path)
{
    const AnsiString folder = FromQPath(QFileInfo(ToQPath(path)).absolutePath());
    return faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0 &&
           faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

} // namespace

FileStamp StampOfFile(const AnsiString &path)
{
    FileStamp s;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s.Exists = true;
    s.Device = uint64_t(st.st_dev);
    s.Inode = uint64_t(st.st_ino);
    s.Size = int64_t(st.st_size);
    s.ModifiedNs = Nanoseconds(st.st_mtim);
    s.ChangedNs = Nanoseconds(st.st_ctim);
    return s;
}

FileReadResult ReadWholeFile(const AnsiString &path, AnsiString &bytes, AnsiString &error)
{
    if (ReadFileBytes(path, bytes, error)) return FileReadResult::Ok;
    // A settings file not there yet is no fault: the defaults hold.
    if (::access(path.c_str(), F_OK) == 0 || errno != ENOENT) return FileReadResult::Failed;
    error.clear();
    return FileReadResult::Missing;
}

bool CanWriteSettingsFile(const AnsiString &path, AnsiString &reason)
{
    // Settings grow by a value at a time; a disk without even this much room keeps none of them.
    constexpr long long GrowthRoom = 65536;
    const QString folder = QFileInfo(ToQPath(path)).absolutePath();
    if (!QDir().mkpath(folder)) {
        reason = "cannot create the folder \"" + FromQ(folder) + "\"";
        return false;
    }
    SettingsFileLock lock(path);
    if (!lock.Locked()) {
        reason = lock.Error();
        return false;
    }
    return CanWriteFile(path, StampOfFile(path).Size + GrowthRoom, reason);
}

namespace {

// The whole of the bytes and synced; false with errno set when not.
bool WriteAllTo(int fd, const AnsiString &bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        long long length = (long long)(bytes.size() - done);
        if (const int error = InjectedFileWriteError(FileWriteStep::Write, (long long)done, length)) {
            errno = error;
            return false;
        }
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    long long length = (long long)bytes.size();
    if (const int error = InjectedFileWriteError(FileWriteStep::Sync, 0, length)) {
        errno = error;
        return false;
    }
    return ::fsync(fd) == 0;
}

// An existing copy named target that holds exactly the bytes.
bool HoldsBytes(const AnsiString &target, const FileStamp &stamp, const AnsiString &bytes)
{
    if (stamp.Size != int64_t(bytes.size()))
        return false;
    AnsiString held, error;
    return ReadWholeFile(target, held, error) == FileReadResult::Ok && held == bytes;
}

} // namespace

AnsiString KeepCopyOfFile(const AnsiString &path, const AnsiString &bytes, AnsiString &error)
{
    // Another program may take a name between the look and the creation: then look again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        AnsiString target = path + ".bad";
        for (int n = 1;; ++n) {
            const FileStamp stamp = StampOfFile(target);
            if (!stamp.Exists)
                break;
            if (HoldsBytes(target, stamp, bytes))
                return target;
            target = path + ".bad" + IntToStr(n);
        }
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error = SystemError();
            return "";
        }
        const bool written = WriteAllTo(fd, bytes);
        const AnsiString writeError = SystemError();
        if (::close(fd) == 0 && written)
            return target;
        error = written ? SystemError() : writeError;
        ::unlink(target.c_str());
        return "";
    }
    error = "every name for it was taken by another program meanwhile";
    return "";
}

SettingsFileLock::SettingsFileLock(const AnsiString &path) : Lock(ToQPath(path + ".lock"))
{
    Lock.setStaleLockTime(StaleLockMs);
    // QLockFile's own waiting sleeps 100 ms and more between tries; writes are short, so poll
    // briefly instead to keep concurrent writers quick.
    QDeadlineTimer deadline(LockWaitMs);
    int pauseMs = 1;
    for (;;) {
        IsLocked = Lock.tryLock(0);
        if (IsLocked)
            return;
        if (Lock.error() == QLockFile::PermissionError && FolderRefusesNewFiles(path)) {
            // No program can lock the file there, so there is no other writer to wait for; the
            // write goes on, in place.
            IsLocked = true;
            return;
        }
        if (Lock.error() != QLockFile::LockFailedError) {
            ErrorText = Lock.error() == QLockFile::PermissionError
                            ? "no permission to create the lock file \"" + PathInMessage(path) + ".lock\""
                            : "cannot create the lock file \"" + PathInMessage(path) + ".lock\"";
            return;
        }
        if (deadline.hasExpired()) {
            ErrorText = "the lock file \"" + PathInMessage(path) + ".lock\" is held by another program";
            return;
        }
        QThread::msleep(unsigned(pauseMs));
        pauseMs = std::min(pauseMs * 2, 20);
    }
}

SettingsFileLock::~SettingsFileLock()
{
    if (IsLocked && Lock.isLocked())
        Lock.unlock();
}

AnsiString TrimBlanks(const AnsiString &s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

void WarnOnStderr(const AnsiString &message)
{
    std::fprintf(stderr, "Quillet: %s\n", message.c_str());
    std::fflush(stderr);
}

void WarnOnStderrOnce(const AnsiString &message)
{
    static std::set<AnsiString> told;
    if (told.insert(message).second) WarnOnStderr(message);
}

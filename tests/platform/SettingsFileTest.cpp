// The settings file is written like a document: replaced whole where its folder allows it, in
// place where the folder takes no new file (no lock file, no temporary) but the file may be written.
#include "platform/Files.h"
#include "platform/SettingsFile.h"
#include "shell/DocumentTestSupport.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Entries(const QString &dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

TEST(SettingsFileWrite, AFolderThatRefusesNewFilesGetsTheWriteInPlace)
{
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7755));
    const QString folder = dir.filePath("cfg");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString writable = folder + "/registry.reg";
    const QString readOnly = folder + "/other.reg";
    WriteAll(writable, "old");
    WriteAll(readOnly, "old");
    QFile::setPermissions(writable, QFile::Permissions(0x6666));
    QFile::setPermissions(readOnly, QFile::Permissions(0x4444));
    QFile::setPermissions(folder, QFile::Permissions(0x5555));

    bool lockedWritable = false, lockedReadOnly = true, wroteWritable = false, wroteReadOnly = true;
    {
        UnprivilegedScope user;
        if (!user.Active()) GTEST_SKIP() << "no ordinary user to act as";
        {
            SettingsFileLock lock(FromQPath(writable));
            lockedWritable = lock.Locked();
            wroteWritable = WriteFileAtomically(FromQPath(writable), "new settings").Ok();
        }
        {
            SettingsFileLock lock(FromQPath(readOnly));
            lockedReadOnly = lock.Locked();
            wroteReadOnly = WriteFileAtomically(FromQPath(readOnly), "new settings").Ok();
        }
    }
    QFile::setPermissions(folder, QFile::Permissions(0x7755));
    EXPECT_TRUE(lockedWritable);
    EXPECT_TRUE(wroteWritable);
    EXPECT_EQ(ReadAll(writable), "new settings");
    EXPECT_FALSE(lockedReadOnly);
    EXPECT_FALSE(wroteReadOnly);
    EXPECT_EQ(ReadAll(readOnly), "old");
    EXPECT_EQ(Entries(folder), (QStringList{"other.reg", "registry.reg"}));
}

TEST(SettingsFileWrite, ASettingsFileWithAnotherNameKeepsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("registry.reg");
    const QString other = dir.filePath("linked.reg");
    WriteAll(path, "old");
    ASSERT_EQ(::link(path.toLocal8Bit().constData(), other.toLocal8Bit().constData()), 0);
    const FileWriteResult written = WriteFileAtomically(FromQPath(path), "new");
    ASSERT_TRUE(written.Ok()) << written.ErrorText;
    EXPECT_EQ(ReadAll(other), "new");
}

} // namespace

namespace {

// The reasons the user is shown name the folder and the file as their paths show: "dé" as the
// file system spells it is "d" and "é" in the message.
TEST(SettingsFileWrite, ReasonsNameThePathsAsTheyShow)
{
    QTemporaryDir dir;
    const AnsiString root = FromQPath(dir.path());
    WriteAll(ToQPath(root + "/d\xC3\xA9"), "a file where a folder should be");
    const AnsiString file = root + "/d\xC3\xA9/cfg/registry.reg";
    const AnsiString folderShown = "\"" + root + "/d\xE9/cfg\"";
    AnsiString reason;
    EXPECT_FALSE(CanWriteSettingsFile(file, reason));
    EXPECT_EQ(reason, "cannot create the folder " + folderShown);
    const SettingsFileLock lock(file);
    EXPECT_FALSE(lock.Locked());
    EXPECT_EQ(lock.Error(), "cannot create the lock file \"" + root + "/d\xE9/cfg/registry.reg.lock\"");
}

} // namespace

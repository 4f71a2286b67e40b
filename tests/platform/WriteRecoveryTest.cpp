// A file written in place and cut short (the program killed half way) is completed at the next
// start from the record kept before the first old byte was overwritten; a file changed since is
// left alone and the text that was being saved is put where the user is told.
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/SettingsFile.h"
#include "platform/TRegistry.h"
#include "platform/WriteRecovery.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Interrupted = 77;   // exit code of a child that was cut off at the fault

AnsiString Lines(const char *word, size_t length)
{
    AnsiString s;
    for (int i = 0; s.size() < length; ++i) s += AnsiString(word) + " line " + IntToStr(i) + "\r\n";
    s.resize(length);
    return s;
}

// Where a write is cut off, as a kill or a power cut would cut it.
enum class CutAt { WhileTheRecordIsWritten, BeforeTheRoomIsReserved, HalfWayThroughTheText, BeforeTheSync };

constexpr long long Page = 4096;

FileWriteFault CutOff(CutAt at)
{
    auto writes = std::make_shared<int>(0);
    return [at, writes](FileWriteStep step, long long offset, long long &length) {
        switch (at) {
        case CutAt::WhileTheRecordIsWritten:
            if (step == FileWriteStep::Recovery) _exit(Interrupted);
            break;
        case CutAt::BeforeTheRoomIsReserved:
            if (step == FileWriteStep::Reserve) _exit(Interrupted);
            break;
        case CutAt::HalfWayThroughTheText:
            // A kill stops a write at a page of the file: about half of the first piece written
            // gets there, up to a page boundary, and nothing after it.
            if (step == FileWriteStep::Write) {
                const long long end = (offset + length / 2) / Page * Page;
                if (++*writes > 1 || end <= offset) _exit(Interrupted);
                length = end - offset;
            }
            break;
        case CutAt::BeforeTheSync:
            if (step == FileWriteStep::Sync) _exit(Interrupted);
            break;
        }
        return 0;
    };
}

// Runs the write in a child process that ends at the fault, with no chance to clean up.
void RunCutShort(const std::function<void()> &write, CutAt at)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
        SetFileWriteFault(CutOff(at));
        write();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), Interrupted) << "the write was not cut off";
}

class WriteRecovery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(State.isValid() && Docs.isValid());
        if (const char *old = std::getenv("QUILLET_STATE_DIR")) OldState = old;
        setenv("QUILLET_STATE_DIR", State.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        SetFileWriteFault({});
        setenv("QUILLET_STATE_DIR", OldState.c_str(), 1);
    }

    // A document with a second name, so that it is written in place.
    AnsiString LinkedFile(const char *name, const AnsiString &bytes)
    {
        const QString path = Docs.filePath(name);
        WriteAll(path, bytes);
        EXPECT_EQ(::link(path.toLocal8Bit().constData(), (path + ".link").toLocal8Bit().constData()), 0);
        return FromQPath(path);
    }

    QStringList Records() const { return QDir(State.path()).entryList({"write-*"}, QDir::Files); }

    // The start-up step as the program runs it; the boxes it shows.
    std::vector<MessageBoxCall> Start()
    {
        MessageBoxRecorder boxes;
        CompleteInterruptedWritesAndTell();
        return boxes.Calls;
    }

    static AnsiString CompletedText(const AnsiString &path)
    {
        return "The last save of \"" + path +
               "\" was cut short. It has now been completed: the file holds the text that was being saved.";
    }

    QTemporaryDir State, Docs;
    AnsiString OldState;
};

TEST_F(WriteRecovery, ADocumentCutShortIsCompletedAtTheNextStart)
{
    const struct
    {
        const char *Name;
        CutAt At;
        size_t NewLength;
    } cases[] = {
        {"before the room is reserved", CutAt::BeforeTheRoomIsReserved, 300000},
        {"half way through a longer text", CutAt::HalfWayThroughTheText, 300000},
        {"half way through a shorter text", CutAt::HalfWayThroughTheText, 50000},
        {"before the sync", CutAt::BeforeTheSync, 300000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString path = LinkedFile((AnsiString(c.Name) + ".kas").c_str(), Lines("old", 100000));
        const AnsiString bytes = Lines("new", c.NewLength);
        RunCutShort([&] { WriteFileSafely(path, bytes); }, c.At);
        ASSERT_EQ(Records().size(), 1u);

        const std::vector<MessageBoxCall> boxes = Start();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, CompletedText(path));
        EXPECT_EQ(boxes[0].Caption, "Quillet");
        EXPECT_EQ(boxes[0].Flags, unsigned(MB_OK | MB_ICONINFORMATION));
        EXPECT_TRUE(ReadAll(ToQPath(path)) == bytes);
        EXPECT_TRUE(ReadAll(ToQPath(path + ".link")) == bytes);
        EXPECT_TRUE(Records().isEmpty()) << Records().join(", ").toStdString();
        EXPECT_TRUE(Start().empty()) << "told twice";
    }
}

// The settings file goes in place where it has other names or its folder takes no new file.
TEST_F(WriteRecovery, ASettingsFileCutShortIsCompletedBeforeTheSettingsAreRead)
{
    const AnsiString settings = LinkedFile("registry.reg", "REGEDIT4\r\n");
    const char *oldRegistry = std::getenv("QUILLET_REGISTRY");
    const AnsiString keepRegistry = oldRegistry ? oldRegistry : "";
    setenv("QUILLET_REGISTRY", settings.c_str(), 1);
    RunCutShort(
        [] {
            TRegistry reg;   // one write of the file: the key and its value
            reg.BeginUpdate();
            if (reg.OpenKey("\\SOFTWARE\\Pellanor\\Quillet", true)) reg.WriteString("Warning1Text", "kept");
            reg.EndUpdate();
        },
        CutAt::HalfWayThroughTheText);
    ASSERT_EQ(Records().size(), 1u);
    const std::vector<MessageBoxCall> boxes = Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, CompletedText(settings));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\Pellanor\\Quillet", false));
    EXPECT_EQ(ReadStringOr(reg, "Warning1Text", "<missing>"), "kept");
    EXPECT_TRUE(Records().isEmpty());
    if (oldRegistry) setenv("QUILLET_REGISTRY", keepRegistry.c_str(), 1);
    else unsetenv("QUILLET_REGISTRY");
}

TEST_F(WriteRecovery, ADocumentChangedSinceIsLeftAloneAndTheTextIsPutAside)
{
    const AnsiString path = LinkedFile("a.kas", Lines("old", 100000));
    const AnsiString bytes = Lines("new", 200000);
    RunCutShort([&] { WriteFileSafely(path, bytes); }, CutAt::HalfWayThroughTheText);
    WriteAll(ToQPath(path), "edited by another program\r\n");

    const std::vector<MessageBoxCall> boxes = Start();
    ASSERT_EQ(boxes.size(), 1u);
    const AnsiString aside = FromQPath(State.filePath("a.kas"));
    EXPECT_EQ(boxes[0].Text, "The last save of \"" + path +
                                 "\" was cut short, and the file has changed since: it was left as it is. The "
                                 "text that was being saved is in \"" + aside + "\".");
    EXPECT_EQ(boxes[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(ReadAll(ToQPath(path)), "edited by another program\r\n");
    EXPECT_TRUE(ReadAll(ToQPath(aside)) == bytes);
    EXPECT_EQ(Records(), QStringList());

    // A second text put aside for the same name does not replace the first.
    RunCutShort([&] { WriteFileSafely(path, "newer\r\n"); }, CutAt::BeforeTheSync);
    WriteAll(ToQPath(path), "changed again\r\n");
    ASSERT_EQ(Start().size(), 1u);
    EXPECT_TRUE(ReadAll(ToQPath(aside)) == bytes);
    EXPECT_EQ(ReadAll(State.filePath("a.1.kas")), "newer\r\n");
}

// A record that is not whole (a damaged disk) is not acted on; the user learns where it is, once.
TEST_F(WriteRecovery, ADamagedRecordIsToldOnceAndSetAside)
{
    const AnsiString path = LinkedFile("a.kas", Lines("old", 1000));
    RunCutShort([&] { WriteFileSafely(path, Lines("new", 2000)); }, CutAt::BeforeTheSync);
    ASSERT_EQ(Records().size(), 1u);
    const QString record = State.filePath(Records()[0]);
    ASSERT_EQ(::truncate(record.toLocal8Bit().constData(), 1500), 0);
    const QString aside = record.chopped(int(strlen(".recovery"))) + ".unreadable";
    const std::vector<MessageBoxCall> boxes = Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "The record of a save that was cut short, \"" + FromQPath(record) +
                                 "\", cannot be read: it was set aside as \"" + FromQPath(aside) +
                                 "\". Nothing was done with it.\r\nIt is not a whole record of a save.");
    EXPECT_EQ(boxes[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(ReadAll(aside).size(), 1500u);
    EXPECT_TRUE(Records() == QStringList{QFileInfo(aside).fileName()}) << Records().join(", ").toStdString();
    EXPECT_TRUE(Start().empty()) << "told again";
}

// Another copy of the program starting while a write runs does not take that write for one cut short.
TEST_F(WriteRecovery, ARecordOfAWriteThatRunsIsNotTaken)
{
    const AnsiString path = LinkedFile("a.kas", "old\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    AnsiString error;
    {
        WriteRecord running;
        ASSERT_TRUE(running.Create(path, st, "new\r\n", error)) << error;
        EXPECT_TRUE(CompleteInterruptedWrites().empty());
        EXPECT_EQ(Records().size(), 1u);
        EXPECT_EQ(ReadAll(ToQPath(path)), "old\r\n");
    }
    EXPECT_TRUE(Records().isEmpty());
}

// Without a record there is no in-place write: the file is not touched and the user learns why.
TEST_F(WriteRecovery, AnInPlaceWriteWhoseTextCannotBeKeptDoesNotBegin)
{
    const AnsiString path = LinkedFile("a.kas", "old\r\n");
    SetFileWriteFault([](FileWriteStep step, long long, long long &) { return step == FileWriteStep::Recovery ? ENOSPC : 0; });
    const FileWriteResult r = WriteFileSafely(path, "new\r\n");
    SetFileWriteFault({});
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.ErrorText, "The text cannot be kept safe in \"" + FromQPath(State.path()) +
                               "\" while the file is written in place: " + std::strerror(ENOSPC));
    EXPECT_EQ(ReadAll(ToQPath(path)), "old\r\n");
    EXPECT_TRUE(Records().isEmpty());
}

// A write that fails half way (an I/O error) leaves its record for the next start, unless the same
// file is written again meanwhile: the later text must not be replaced by the earlier one.
TEST_F(WriteRecovery, AWriteThatFailedHalfWayIsCompletedLaterUnlessSavedAgain)
{
    const FileWriteFault failingSync = [](FileWriteStep step, long long, long long &) {
        return step == FileWriteStep::Sync ? EIO : 0;
    };
    {
        SCOPED_TRACE("saved again in the same run");
        const AnsiString path = LinkedFile("again.kas", "old\r\n");
        SetFileWriteFault(failingSync);
        const FileWriteResult failed = WriteFileSafely(path, "first\r\n");
        SetFileWriteFault({});
        ASSERT_FALSE(failed.Ok());
        ASSERT_EQ(Records().size(), 1u);
        EXPECT_NE(failed.ErrorText.find("\r\nThe text being saved is kept in \"" + FromQPath(State.path()) + "/write-"),
                  AnsiString::npos)
            << failed.ErrorText;
        EXPECT_TRUE(CompleteInterruptedWrites().empty()) << "taken while this run still holds it";
        ASSERT_TRUE(WriteFileSafely(path, "second\r\n").Ok());
        EXPECT_TRUE(Records().isEmpty());
        EXPECT_TRUE(Start().empty());
        EXPECT_EQ(ReadAll(ToQPath(path)), "second\r\n");
    }
    {
        SCOPED_TRACE("the run ended after the failure");
        const AnsiString path = LinkedFile("once.kas", "old\r\n");
        RunCutShort(
            [&] {
                SetFileWriteFault(failingSync);
                if (!WriteFileSafely(path, "first\r\n").Ok()) _exit(Interrupted);
            },
            CutAt::BeforeTheSync);
        ASSERT_EQ(Records().size(), 1u);
        const std::vector<MessageBoxCall> boxes = Start();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, CompletedText(path));
        EXPECT_EQ(ReadAll(ToQPath(path)), "first\r\n");
    }
}

// A file renamed, removed or replaced after the cut is found by its device and inode among the
// names in its folder: completed there, and so under every name it has.
TEST_F(WriteRecovery, ADocumentRenamedAfterTheCutIsFoundInItsFolderAndCompleted)
{
    const auto docs = [this](const char *name) { return FromQPath(Docs.filePath(name)); };
    const struct
    {
        const char *Name;
        std::function<void(const AnsiString &path)> Change;
        std::vector<AnsiString> FoundAs;
    } cases[] = {
        {"renamed", [&](const AnsiString &p) { ASSERT_EQ(::rename(p.c_str(), docs("renamed-moved.kas").c_str()), 0); },
         {docs("renamed-moved.kas"), docs("renamed.kas.link")}},
        {"removed", [](const AnsiString &p) { ASSERT_EQ(::unlink(p.c_str()), 0); }, {docs("removed.kas.link")}},
        {"replaced",
         [&](const AnsiString &p) {
             WriteAll(Docs.filePath("fresh"), "another file\r\n");
             ASSERT_EQ(::rename(docs("fresh").c_str(), p.c_str()), 0);
         },
         {docs("replaced.kas.link")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString path = LinkedFile((AnsiString(c.Name) + ".kas").c_str(), Lines("old", 100000));
        const AnsiString bytes = Lines("new", 300000);
        RunCutShort([&] { WriteFileSafely(path, bytes); }, CutAt::HalfWayThroughTheText);
        c.Change(path);

        const std::vector<MessageBoxCall> boxes = Start();
        ASSERT_EQ(boxes.size(), 1u);
        AnsiString names = "\"" + c.FoundAs[0] + "\"";
        if (c.FoundAs.size() > 1) names += " and \"" + c.FoundAs[1] + "\"";
        EXPECT_EQ(boxes[0].Text, "The last save of \"" + path +
                                     "\" was cut short, and the file is no longer at that path: it was found as " +
                                     names + ". It has now been completed: the file holds the text that was being saved.");
        EXPECT_EQ(boxes[0].Flags, unsigned(MB_OK | MB_ICONINFORMATION));
        for (const AnsiString &name : c.FoundAs) EXPECT_TRUE(ReadAll(ToQPath(name)) == bytes) << name;
        if (QFile::exists(ToQPath(path))) {
            EXPECT_EQ(ReadAll(ToQPath(path)), "another file\r\n");
        }
        EXPECT_TRUE(Records().isEmpty()) << Records().join(", ").toStdString();
        EXPECT_TRUE(Start().empty()) << "told twice";
    }
}

// Moved out of its folder with all its names, the file cannot be found: the user learns that a
// copy of it may be incomplete, and where the whole text is.
TEST_F(WriteRecovery, ADocumentMovedAwayAfterTheCutIsToldAboutWithTheWholeText)
{
    const AnsiString path = LinkedFile("a.kas", Lines("old", 100000));
    const AnsiString bytes = Lines("new", 300000);
    RunCutShort([&] { WriteFileSafely(path, bytes); }, CutAt::HalfWayThroughTheText);
    ASSERT_TRUE(QDir(Docs.path()).mkdir("elsewhere"));
    const QString moved = Docs.filePath("elsewhere/a.kas");
    ASSERT_TRUE(QFile::rename(ToQPath(path), moved));
    ASSERT_TRUE(QFile::rename(ToQPath(path + ".link"), moved + ".link"));
    const AnsiString torn = ReadAll(moved);

    const std::vector<MessageBoxCall> boxes = Start();
    ASSERT_EQ(boxes.size(), 1u);
    const AnsiString aside = FromQPath(State.filePath("a.kas"));
    EXPECT_EQ(boxes[0].Text, "The last save of \"" + path +
                                 "\" was cut short, and the file is no longer at that path. A copy of it elsewhere "
                                 "(the file moved, or another name of it) may be incomplete: the whole text that was "
                                 "being saved is in \"" + aside + "\".");
    EXPECT_EQ(boxes[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_TRUE(ReadAll(ToQPath(aside)) == bytes);
    EXPECT_TRUE(ReadAll(moved) == torn);
    EXPECT_EQ(Records(), QStringList());
}

// Only a file each of whose blocks is old or new is the write's own: one whose old text was put
// back, or that anyone else wrote, keeps what it holds, whatever its size and time.
TEST_F(WriteRecovery, AFileTheWriteCannotHaveLeftSoIsLeftAlone)
{
    const AnsiString old = Lines("old", 100000), other = Lines("other", 50000);
    const struct
    {
        const char *Name;
        std::function<void(const AnsiString &path)> Change;
        AnsiString Kept;
        const char *Why;
    } cases[] = {
        {"old text put back", [&](const AnsiString &p) { WriteAll(ToQPath(p), old); }, old,
         "the file holds its old text again"},
        {"another text of the new size", [&](const AnsiString &p) { WriteAll(ToQPath(p), other); }, other,
         "the file has changed since"},
        {"one byte of the old part changed",
         [](const AnsiString &p) {
             QFile f(ToQPath(p));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.seek(80000) && f.write("X", 1) == 1);
         },
         "", "the file has changed since"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString path = LinkedFile((AnsiString(c.Name) + ".kas").c_str(), old);
        const AnsiString bytes = Lines("new", 50000);
        RunCutShort([&] { WriteFileSafely(path, bytes); }, CutAt::HalfWayThroughTheText);
        c.Change(path);
        const AnsiString before = ReadAll(ToQPath(path));
        if (!c.Kept.empty()) {
            EXPECT_TRUE(before == c.Kept);
        }

        const std::vector<MessageBoxCall> boxes = Start();
        ASSERT_EQ(boxes.size(), 1u);
        const AnsiString aside = FromQPath(State.filePath(QString(c.Name) + ".kas"));
        EXPECT_EQ(boxes[0].Text, "The last save of \"" + path + "\" was cut short, and " + c.Why +
                                     ": it was left as it is. The text that was being saved is in \"" + aside + "\".");
        EXPECT_EQ(boxes[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
        EXPECT_TRUE(ReadAll(ToQPath(path)) == before);
        EXPECT_TRUE(ReadAll(ToQPath(aside)) == bytes);
        EXPECT_EQ(Records(), QStringList());
    }
}

// A save killed while it writes its record has not touched the document: the half-made record
// goes at the next start, but not the one of a save another copy of the program is making now.
TEST_F(WriteRecovery, ARecordLeftHalfMadeIsRemovedUnlessItsSaveStillRuns)
{
    const AnsiString old = Lines("old", 10000);
    const AnsiString path = LinkedFile("a.kas", old);
    RunCutShort([&] { WriteFileSafely(path, Lines("new", 20000)); }, CutAt::WhileTheRecordIsWritten);
    ASSERT_EQ(Records().size(), 1u);
    const QString halfMade = Records()[0];
    EXPECT_TRUE(halfMade.endsWith(".part")) << halfMade.toStdString();

    const AnsiString running = LinkedFile("b.kas", old);
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {   // a save that waits, half way through its record, until it is let go
        SetFileWriteFault([&](FileWriteStep step, long long, long long &) {
            char c = 0;
            if (step == FileWriteStep::Recovery && (::write(toParent[1], &c, 1) != 1 || ::read(toChild[0], &c, 1) != 1))
                _exit(2);
            return 0;
        });
        _exit(WriteFileSafely(running, Lines("newer", 20000)).Ok() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(toParent[0], &c, 1), 1);
    EXPECT_TRUE(Start().empty());
    const QStringList left = Records();
    EXPECT_EQ(left.size(), 1);
    EXPECT_FALSE(left.contains(halfMade));
    EXPECT_TRUE(ReadAll(ToQPath(path)) == old);

    ASSERT_EQ(::write(toChild[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(ReadAll(ToQPath(running)) == Lines("newer", 20000));
    EXPECT_TRUE(Records().isEmpty()) << Records().join(", ").toStdString();
    for (const int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
}

// The start completes a file without a record of its own: cut short in its turn, the next start
// finds the one record again and tells of the file once.
TEST_F(WriteRecovery, AStartCutShortInItsTurnTellsOnce)
{
    const AnsiString path = LinkedFile("a.kas", Lines("old", 100000));
    const AnsiString bytes = Lines("new", 300000);
    RunCutShort([&] { WriteFileSafely(path, bytes); }, CutAt::HalfWayThroughTheText);
    RunCutShort([] { CompleteInterruptedWrites(); }, CutAt::HalfWayThroughTheText);
    EXPECT_EQ(Records().size(), 1u);

    const std::vector<MessageBoxCall> boxes = Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, CompletedText(path));
    EXPECT_TRUE(ReadAll(ToQPath(path)) == bytes);
    EXPECT_TRUE(ReadAll(ToQPath(path + ".link")) == bytes);
    EXPECT_TRUE(Records().isEmpty()) << Records().join(", ").toStdString();
}

// A folder named "dé" reads "dé" in every message, not its UTF-8 bytes one by one.
TEST_F(WriteRecovery, PathsInTheMessagesKeepTheirLetters)
{
    const AnsiString utf8 = "d\xC3\xA9";
    const auto shown = [&](AnsiString path) {
        for (size_t at; (at = path.find(utf8)) != AnsiString::npos;) path.replace(at, utf8.size(), "d\xE9");
        return path;
    };
    ASSERT_TRUE(QDir(Docs.path()).mkdir(ToQPath(utf8)) && QDir(State.path()).mkdir(ToQPath(utf8)));
    const AnsiString state = FromQPath(State.path()) + "/" + utf8;
    setenv("QUILLET_STATE_DIR", state.c_str(), 1);

    const AnsiString done = LinkedFile((utf8 + "/a.kas").c_str(), Lines("old", 1000));
    const AnsiString changed = LinkedFile((utf8 + "/b.kas").c_str(), Lines("old", 1000));
    for (const AnsiString &path : {done, changed})
        RunCutShort([&] { WriteFileSafely(path, Lines("new", 2000)); }, CutAt::BeforeTheSync);
    WriteAll(ToQPath(changed), "edited by another program\r\n");
    std::vector<MessageBoxCall> boxes = Start();
    ASSERT_EQ(boxes.size(), 2u);
    std::sort(boxes.begin(), boxes.end(), [](const MessageBoxCall &a, const MessageBoxCall &b) { return a.Text < b.Text; });
    EXPECT_EQ(boxes[0].Text, CompletedText(shown(done)));
    EXPECT_EQ(boxes[1].Text, "The last save of \"" + shown(changed) +
                                 "\" was cut short, and the file has changed since: it was left as it is. The text "
                                 "that was being saved is in \"" + shown(state) + "/b.kas\".");

    const AnsiString noFolder = changed + "/state";   // under a file: no folder can be made there
    setenv("QUILLET_STATE_DIR", noFolder.c_str(), 1);
    const FileWriteResult r = WriteFileSafely(done, "newer\r\n");
    EXPECT_EQ(r.ErrorText, "The text cannot be kept safe in \"" + shown(noFolder) +
                               "\" while the file is written in place: " + std::strerror(ENOTDIR));
}

// A record written by the earlier version, without checksums, is judged as that version did: a
// file of the new size, written since the save began, is completed.
TEST_F(WriteRecovery, ARecordOfTheEarlierVersionIsStillCompleted)
{
    const AnsiString path = LinkedFile("a.kas", "old\r\n");
    const AnsiString bytes = "the new text\r\n";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const AnsiString modified = std::to_string((long long)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec);
    WriteAll(State.filePath("write-earlier.recovery"),
             "Quillet write record\npath " + IntToStr((long long)path.size()) + " " + path + "\ndevice " +
                 std::to_string(st.st_dev) + "\ninode " + std::to_string(st.st_ino) + "\nold-size 5\nold-modified " +
                 modified + "\nnew-size " + IntToStr((long long)bytes.size()) + "\nbegun " + modified + "\n\n" + bytes);
    WriteAll(ToQPath(path), AnsiString("the new", 7) + AnsiString(7, '\0'));

    const std::vector<MessageBoxCall> boxes = Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, CompletedText(path));
    EXPECT_EQ(ReadAll(ToQPath(path)), bytes);
    EXPECT_TRUE(Records().isEmpty());
}

} // namespace
